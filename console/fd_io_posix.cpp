#include "console/fd_io.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace fdio {

namespace {

// A non-blocking descriptor has nothing to give or no room: wait until it has. Poll reports
// hang-ups and errors as readiness too, so the retried call then returns them.
int waitUntilReady(int fd, short events) {
    pollfd watched{fd, events, 0};
    while (::poll(&watched, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

bool mustWait(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

void prepare(int) {}

Result readSome(int fd, char* data, std::size_t size) {
    while (true) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0) {
            return {got, 0};
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (!mustWait(error)) {
            return {-1, error};
        }
        if (const int pollError = waitUntilReady(fd, POLLIN)) {
            return {-1, pollError};
        }
    }
}

Result writeSome(int fd, const char* data, std::size_t size) {
    while (true) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote > 0) {
            return {wrote, 0};
        }
        // A write that takes nothing of a non-empty text can only repeat itself.
        const int error = wrote == 0 ? EIO : errno;
        if (error == EINTR) {
            continue;
        }
        if (!mustWait(error)) {
            return {-1, error};
        }
        if (const int pollError = waitUntilReady(fd, POLLOUT)) {
            return {-1, pollError};
        }
    }
}

} // namespace fdio
