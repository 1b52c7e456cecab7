#include "app/command_line.hpp"
#include "arena/arena.hpp"
#include "console/console.hpp"
#include "console/fd_streams.hpp"

#include <istream>
#include <ostream>

int main(int argc, char** argv) {
    if (const auto status = readCommandLine(argc, argv)) {
        return *status;
    }
    FdInputBuffer keyboard(0);
    FdOutputBuffer screen(1);
    std::istream input(&keyboard);
    std::ostream output(&screen);
    Console console(input, output);
    Arena arena(console);
    return arena.mainLoop();
}
