#include "console/fd_io.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace fdio {

namespace {

// The C runtime counts in unsigned int; a larger request is served in parts, as a short
// read or write is anyway.
unsigned int clamped(std::size_t size) {
    return size < INT_MAX ? static_cast<unsigned int>(size) : static_cast<unsigned int>(INT_MAX);
}

// A console in binary mode hands Ctrl-Z on its own line over as the byte 26 (the C runtime
// takes it for the end of file only in text mode), so a console read that begins with it is
// the end of input. On a pipe or a file the byte 26 is plain data.
bool isConsoleEnd(int fd, const char* data, int got) {
    if (got <= 0 || data[0] != '\x1a') {
        return false;
    }
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

} // namespace

void prepare(int fd) {
    // Text mode would turn "\n" into "\r\n" on output and drop "\r" and Ctrl-Z on input.
    _setmode(fd, _O_BINARY);
}

// Descriptors of the C runtime are always blocking and never interrupted, so there is
// nothing to wait for or retry: a call either moves characters or fails.
Result readSome(int fd, char* data, std::size_t size) {
    const int got = _read(fd, data, clamped(size));
    if (got < 0) {
        return {-1, errno};
    }
    if (isConsoleEnd(fd, data, got)) {
        return {0, 0};
    }
    return {got, 0};
}

Result writeSome(int fd, const char* data, std::size_t size) {
    const int wrote = _write(fd, data, clamped(size));
    if (wrote > 0) {
        return {wrote, 0};
    }
    // A write that takes nothing of a non-empty text can only repeat itself.
    return {-1, wrote == 0 ? EIO : errno};
}

} // namespace fdio
