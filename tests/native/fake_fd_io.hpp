#pragma once

#include <cstddef>
#include <string>

// A descriptor of the test's own in place of the system's, linked instead of fd_io_posix.cpp or
// fd_io_windows.cpp: each write takes at most perCall characters, as a pipe or terminal that is
// nearly full does, and keeps what it took; past its room, a write fails. The buffers under test
// see a partial write on every call, which a real pipe gives only by chance.
namespace fakefd {

struct Descriptor {
    std::size_t perCall = 1;
    std::string written;
    // How many writes were made.
    std::size_t calls = 0;
    // Once this many characters are written, every write fails with failure (a file at its
    // size limit, a pipe whose reader went); none by default.
    std::size_t room = static_cast<std::size_t>(-1);
    int failure = 0;
};

// The one descriptor that every call goes to, whatever its number.
Descriptor& descriptor();

} // namespace fakefd
