#include "arena/arena.hpp"
#include "console/console.hpp"
#include "console/fd_streams.hpp"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// A descriptor that failed ends the game with status 2 and one line on standard error, in
// the form of the system's own tools. The failure that came first is the one named: a read
// that failed is followed by the line end that every end of input writes, which may fail too.
int reportFailure(const FdInputBuffer& keyboard, const FdOutputBuffer& screen, int status) {
    const char* what = nullptr;
    int error = 0;
    if (keyboard.error() != 0) {
        what = "read standard input";
        error = keyboard.error();
    } else if (screen.error() != 0) {
        what = "write standard output";
        error = screen.error();
    } else {
        return status;
    }
    std::fprintf(stderr, "arena: cannot %s: %s\n", what, std::strerror(error));
    return 2;
}

} // namespace

int main() {
    FdInputBuffer keyboard(0);
    FdOutputBuffer screen(1);
    std::istream input(&keyboard);
    std::ostream output(&screen);
    Console console(input, output);
    Arena arena(console);
    const int status = arena.mainLoop();
    return reportFailure(keyboard, screen, status);
}
