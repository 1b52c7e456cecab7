#include "native/fd_io.hpp"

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

// Makes the call (a read or a write) until it has a result that is no "try again".
template <class Call>
Result untilDone(int fd, short readiness, const Call& call) {
    while (true) {
        const ssize_t moved = call();
        if (moved >= 0) {
            return {moved, 0};
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            return {-1, error};
        }
        if (const int pollError = waitUntilReady(fd, readiness)) {
            return {-1, pollError};
        }
    }
}

} // namespace

void prepare(int) {}

Result readSome(int fd, char* data, std::size_t size) {
    return untilDone(fd, POLLIN, [&] { return ::read(fd, data, size); });
}

Result writeSome(int fd, const char* data, std::size_t size) {
    const Result wrote = untilDone(fd, POLLOUT, [&] { return ::write(fd, data, size); });
    // A write that takes nothing of a non-empty text would only do so again.
    return wrote.count == 0 ? Result{-1, EIO} : wrote;
}

} // namespace fdio
