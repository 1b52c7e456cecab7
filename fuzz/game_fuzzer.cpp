#include "arena/arena.hpp"
#include "console/console.hpp"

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

// Throws the game's output away (but still lets it be flushed).
class Sink : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryInput keyboard(data, size);
    Sink screen;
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
