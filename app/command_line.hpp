#pragma once

#include <optional>
#include <ostream>
#include <span>

// The program's arguments, read before any game starts. std::nullopt means "play"; a number
// is the exit status to end with at once: 0 after --help or --version (written to out, which
// the caller flushes and checks), 2 after an argument that the program does not take
// (reported on err). Arguments are taken in order and the first one decides.
std::optional<int> readCommandLine(std::span<char* const> arguments, std::ostream& out,
                                   std::ostream& err);

// The same for main's own arguments.
std::optional<int> readCommandLine(int argc, char* const* argv, std::ostream& out,
                                   std::ostream& err);
