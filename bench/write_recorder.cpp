// Preloaded into the game by the benchmark: records the size of every write call on standard
// output, so that the floor program can make exactly the same calls, and counts the read
// calls on standard input with the smallest size asked for. When the program ends the sizes
// go, as 32-bit unsigned integers, to the file named by ARENA_WRITE_SIZES, and the line
// "reads R smallest S writes W" to the file named by ARENA_CALLS.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using ReadFunction = ssize_t (*)(int, void*, size_t);

struct Recorder {
    std::vector<std::uint32_t> sizes;
    unsigned long reads = 0;
    size_t smallestRead = 0;
    WriteFunction realWrite = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    ReadFunction realRead = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));

    ~Recorder() {
        if (const char* path = std::getenv("ARENA_WRITE_SIZES")) {
            if (std::FILE* file = std::fopen(path, "wb")) {
                std::fwrite(sizes.data(), sizeof sizes[0], sizes.size(), file);
                std::fclose(file);
            }
        }
        if (const char* path = std::getenv("ARENA_CALLS")) {
            if (std::FILE* file = std::fopen(path, "w")) {
                std::fprintf(file, "reads %lu smallest %zu writes %zu\n", reads, smallestRead,
                             sizes.size());
                std::fclose(file);
            }
        }
    }
};

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    Recorder& r = recorder();
    const ssize_t wrote = r.realWrite(fd, buffer, count);
    if (fd == 1 && wrote >= 0) {
        r.sizes.push_back(static_cast<std::uint32_t>(wrote));
    }
    return wrote;
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    Recorder& r = recorder();
    if (fd == 0) {
        r.smallestRead = r.reads == 0 || count < r.smallestRead ? count : r.smallestRead;
        ++r.reads;
    }
    return r.realRead(fd, buffer, count);
}
