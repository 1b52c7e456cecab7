#pragma once

#include <cstddef>

// The few calls on a raw descriptor that the fd stream buffers make. Each platform has its
// own source file for them (fd_io_posix.cpp, fd_io_windows.cpp), chosen by the build; nothing
// else in the program calls the system.
namespace fdio {

// What a call did: count > 0 characters moved; count 0 the end of file (reads only);
// count -1 failure, with the system's error number (an errno value) in error.
struct Result {
    std::ptrdiff_t count = 0;
    int error = 0;
};

// Sets the descriptor up for the buffers (and standard error): on Windows binary mode, so
// that no byte is translated; nothing elsewhere.
void prepare(int fd);

// Reads what is there, up to size characters, waiting until something is. An interrupted call
// is retried, and a non-blocking descriptor with nothing to give is waited on, not failed.
Result readSome(int fd, char* data, std::size_t size);

// Writes a part of the text, at least one character, waiting while the descriptor takes none
// (interrupted or non-blocking and full), as readSome does.
Result writeSome(int fd, const char* data, std::size_t size);

} // namespace fdio
