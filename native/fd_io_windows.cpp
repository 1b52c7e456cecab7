#include "native/fd_io.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>

// Descriptors of the C runtime are always blocking and never interrupted, so there is nothing
// to wait for or retry: a call moves characters, finds the end of file, or fails. On a console,
// Windows itself answers a read of a line that begins with Ctrl-Z with no characters, so
// Ctrl-Z then Enter is the end of file here too.
namespace fdio {

namespace {

// The C runtime counts in unsigned int; a larger request is served in parts, as a short read
// or write is anyway.
unsigned int clamped(std::size_t size) {
    return size < INT_MAX ? static_cast<unsigned int>(size) : static_cast<unsigned int>(INT_MAX);
}

} // namespace

void prepare(int fd) {
    // Text mode would write "\r\n" for each "\n", and drop "\r" and take Ctrl-Z for the end
    // on input.
    _setmode(fd, _O_BINARY);
}

Result readSome(int fd, char* data, std::size_t size) {
    const int got = _read(fd, data, clamped(size));
    if (got < 0) {
        return {-1, errno};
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
