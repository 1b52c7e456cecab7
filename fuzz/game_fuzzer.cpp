#include "arena/arena.hpp"
#include "console/console.hpp"
#include "console/discard_buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <streambuf>

namespace {

// Reads straight from the fuzz input, without a copy.
class MemoryInput : public std::streambuf {
public:
    MemoryInput(const std::uint8_t* data, std::size_t size) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryInput keyboard(data, size);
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
