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
// Arguments are taken in order and the first one decides; an option that only changes how
// the game is played (--versus-computer) decides nothing and is put in options.
struct GameOptions {
    // The computer answers the bonus questions of every fight's second hero.
    bool versusComputer = false;
};
std::optional<int> readCommandLine(std::span<char* const> arguments, std::ostream& out,
                                   std::string& refusal, GameOptions& options);

// The same for main's own arguments.
std::optional<int> readCommandLine(int argc, char* const* argv, std::ostream& out,
                                   std::string& refusal, GameOptions& options);
