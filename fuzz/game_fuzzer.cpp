#include "arena/arena.hpp"
#include "console/console.hpp"
#include "console/memory_streams.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <streambuf>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryInput keyboard(reinterpret_cast<const char*>(data), size);
    DiscardBuffer screen;
    std::istream input(&keyboard);
    std::ostream output(&screen);
    Console console(input, output);
    Arena arena(console);
    const int status = arena.mainLoop();
    // Exit (0) or end of input (1): nothing else may end a game on a working screen.
    if (status != 0 && status != 1) {
        std::abort();
    }
    return 0;
}
