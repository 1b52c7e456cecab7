/*
 * Wraps the two descriptors of a POSIX pipe, where -1 means closed or never opened, so that each
 * end is closed once, by hand or by the destructor.
 */
#include "pipe.hpp"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <unistd.h>

namespace {

// SIGPIPE's handler before the first loseReader(), put back when that pipe goes away.
void (*handlerBeforeLoss)(int) = SIG_DFL;

} // namespace

Pipe::Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
        readEnd = fds[0];
        writeEnd = fds[1];
    }
}

Pipe::~Pipe() {
    closeRead();
    closeWrite();
    if (readerLost) {
        std::signal(SIGPIPE, handlerBeforeLoss);
    }
}

void Pipe::closeRead() {
    if (readEnd >= 0) {
        ::close(readEnd);
        // Otherwise the destructor would close a number the system may have given out again.
        readEnd = -1;
    }
}

void Pipe::closeWrite() {
    if (writeEnd >= 0) {
        ::close(writeEnd);
        writeEnd = -1;
    }
}

void Pipe::loseReader() {
    // A second call would save SIG_IGN as the handler to put back.
    if (!readerLost) {
        handlerBeforeLoss = std::signal(SIGPIPE, SIG_IGN);
        readerLost = true;
    }
    closeRead();
}

std::string Pipe::readAll() {
    std::string got;
    char chunk[4096];
    ssize_t n = 0;
    // The end of file comes only once every write end is closed; until then a blocking read waits.
    while ((n = ::read(readEnd, chunk, sizeof chunk)) > 0) {
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

void Pipe::writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(writeEnd, text.data() + done, text.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

bool redirect(int from, int onto) {
    return ::dup2(from, onto) == onto;
}

bool isLostReaderError(int error) {
    return error == EPIPE;
}
