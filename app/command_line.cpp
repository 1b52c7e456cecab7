#include "app/command_line.hpp"

#include <string_view>

namespace {

constexpr std::string_view usage =
    "Usage: arena [--help | --version]\n"
    "A console game: fill an arena of ten slots with heroes, let two of them fight.\n"
    "\n"
    "Answer every question with a number and Enter. Add builds a hero from a race\n"
    "and a class; you type its Streinght and Agility, and its Magic is what is left\n"
    "of 20. Start the fight, then Fight 2 Heroes, and name two slots. Each turn has\n"
    "a direct, a special and a magic exchange; in each, a hero of the class that it\n"
    "asks for answers 4 for an attack bonus or any other number for a defence bonus.\n"
    "The first hero to fall loses; after ten turns nobody wins.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after Exit, 1 at end of input, 2 when standard input cannot be\n"
    "read or standard output cannot be written, or the command line is wrong.\n"
    "\n"
    "See arena(6) for the full rules.\n";

constexpr std::string_view version = "arena " ARENA_VERSION "\n";

int refuse(std::string_view what, std::string_view argument, std::ostream& err) {
    err << "arena: " << what << " '" << argument << "'\nTry 'arena --help'.\n";
    return 2;
}

} // namespace

std::optional<int> readCommandLine(std::span<char* const> arguments, std::ostream& out,
                                   std::ostream& err) {
    for (const char* const given : arguments) {
        const std::string_view argument(given);
        if (argument == "--help" || argument == "-h") {
            out << usage;
            return 0;
        }
        if (argument == "--version") {
            out << version;
            return 0;
        }
        if (argument.size() > 1 && argument.front() == '-') {
            return refuse("unknown option", argument, err);
        }
        return refuse("unexpected argument", argument, err);
    }
    return std::nullopt;
}

std::optional<int> readCommandLine(int argc, char* const* argv, std::ostream& out,
                                   std::ostream& err) {
    if (argc <= 1) {
        return std::nullopt;
    }
    return readCommandLine(std::span(argv + 1, static_cast<std::size_t>(argc - 1)), out, err);
}
