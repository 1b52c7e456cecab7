#include "bench/tournament.hpp"

#include <cstdio>
#include <cstdlib>

// tournament_script FIGHTS [SEED]: writes the script of a tournament to standard output.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: tournament_script FIGHTS [SEED]\n", stderr);
        return 2;
    }
    const auto fights = static_cast<std::int32_t>(std::strtol(argv[1], nullptr, 10));
    const auto seed =
        argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1U;
    const std::string script = tournamentScript(fights, seed);
    return std::fwrite(script.data(), 1, script.size(), stdout) == script.size() ? 0 : 1;
}
