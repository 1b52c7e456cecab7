#include "app/command_line.hpp"
#include "arena/arena.hpp"
#include "console/console.hpp"
#include "native/fd_io.hpp"
#include "native/fd_streams.hpp"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <istream>
#include <ostream>

namespace {

// A descriptor that failed ends the program with status 2 and one line on standard error, in
// the form of the system's own tools. The failure that came first is the one named: a read
// that failed is followed by the line end that every end of input writes, which may fail too.
int reportFailure(int readError, int writeError, int status) {
    const char* const what = readError != 0 ? "read standard input" : "write standard output";
    const int error = readError != 0 ? readError : writeError;
    if (error == 0) {
        return status;
    }
    std::fprintf(stderr, "arena: cannot %s: %s\n", what, std::strerror(error));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Standard error too passes its bytes untranslated, so its lines end as on every system.
    fdio::prepare(2);
    FdOutputBuffer screen(1);
    std::ostream output(&screen);
    if (const auto status = readCommandLine(argc, argv, output, std::cerr)) {
        output.flush();
        return reportFailure(0, screen.error(), *status);
    }
    FdInputBuffer keyboard(0);
    std::istream input(&keyboard);
    Console console(input, output);
    Arena arena(console);
    const int status = arena.mainLoop();
    return reportFailure(keyboard.error(), screen.error(), status);
}
