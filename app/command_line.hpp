#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

// The program's arguments, read before any game starts. std::nullopt means "play"; a number
// is the exit status to end with at once: 0 after --help or --version (written to out, which
// the caller flushes and checks), 2 after an argument that the program does not take (its
// two-line message is put in refusal, for the caller to write to standard error; the
// argument in it is quoted, so that the message is two lines whatever the argument holds).
// Arguments are taken in order and the first one decides.
std::optional<int> readCommandLine(std::span<char* const> arguments, std::ostream& out,
                                   std::string& refusal);

// The same for main's own arguments.
std::optional<int> readCommandLine(int argc, char* const* argv, std::ostream& out,
                                   std::string& refusal);
