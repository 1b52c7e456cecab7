#include "arena/arena.hpp"
#include "console/console.hpp"
#include "console/fd_streams.hpp"

#include <istream>
#include <ostream>

int main() {
    FdInputBuffer keyboard(0);
    FdOutputBuffer screen(1);
    std::istream input(&keyboard);
    std::ostream output(&screen);
    Console console(input, output);
    Arena arena(console);
    return arena.mainLoop();
}
