// The floor the game is measured against: the same write calls, of the same sizes, to the
// same standard output, and nothing else. write_floor SIZES: SIZES holds the sizes as 32-bit
// unsigned integers in this machine's byte order.
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_floor SIZES\n", stderr);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        return 2;
    }
    std::vector<std::uint32_t> sizes;
    std::uint32_t chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, sizeof chunk[0], 4096, file)) > 0) {
        sizes.insert(sizes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    std::uint32_t largest = 0;
    for (const std::uint32_t n : sizes) {
        largest = n > largest ? n : largest;
    }
    std::vector<char> text(largest, 'x');
    for (const std::uint32_t n : sizes) {
        if (::write(1, text.data(), n) != static_cast<ssize_t>(n)) {
            return 1;
        }
    }
    return 0;
}
