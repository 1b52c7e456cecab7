#include "app/command_line.hpp"
#include "arena/arena.hpp"
#include "combat/computer_player.hpp"
#include "console/console.hpp"
#include "native/fd_io.hpp"
#include "native/fd_streams.hpp"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

namespace {

constexpr int standardError = 2;

// The program's one line on standard error goes out whole, through the calls that write the
// game's output: a non-blocking descriptor is waited on, an interrupted call retried. When
// standard error cannot be written either, there is nobody left to tell.
void writeErrorLine(std::string_view text) {
    while (!text.empty()) {
        const fdio::Result wrote = fdio::writeSome(standardError, text.data(), text.size());
        if (wrote.count < 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(wrote.count));
    }
}

// Memory that runs out ends the program like a failed descriptor, wherever it runs out. It is
// handled where the allocation fails rather than by a thrown std::bad_alloc, which needs
// memory of its own and which the streams would take for a failed read or write. Writing
// the line allocates nothing; text that the game has not flushed yet is lost.
[[noreturn]] void outOfMemory() {
    writeErrorLine("arena: out of memory\n");
    std::_Exit(2);
}

// A descriptor that failed ends the program with status 2 and one line on standard error, in
// the form of the system's own tools. The failure that came first is the one named: a read
// that failed is followed by the line end that every end of input writes, which may fail too.
int reportFailure(int readError, int writeError, int status) {
    const char* const what = readError != 0 ? "read standard input" : "write standard output";
    const int error = readError != 0 ? readError : writeError;
    if (error == 0) {
        return status;
    }
    std::string line = "arena: cannot ";
    line += what;
    line += ": ";
    line += std::strerror(error);
    line += '\n';
    writeErrorLine(line);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::set_new_handler(outOfMemory);
    // Standard error too passes its bytes untranslated, so its lines end as on every system.
    fdio::prepare(standardError);
    FdOutputBuffer screen(1);
    std::ostream output(&screen);
    std::string refusal;
    GameOptions options;
    if (const auto status = readCommandLine(argc, argv, output, refusal, options)) {
        output.flush();
        writeErrorLine(refusal);
        return reportFailure(0, screen.error(), *status);
    }
    FdInputBuffer keyboard(0);
    std::istream input(&keyboard);
    Console console(input, output);
    Arena arena(console);
    ComputerPlayer computer;
    if (options.versusComputer) {
        arena.secondHeroPlayer = &computer;
    }
    const int status = arena.mainLoop();
    return reportFailure(keyboard.error(), screen.error(), status);
}
