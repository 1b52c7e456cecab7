#include "arena/arena.hpp"
#include "console/memory_streams.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InMemoryConsole game({reinterpret_cast<const char*>(data), size});
    Arena arena(game.console);
    const int status = arena.mainLoop();
    // Exit (0) or end of input (1): nothing else may end a game on a working screen.
    if (status != 0 && status != 1) {
        std::abort();
    }
    return 0;
}
