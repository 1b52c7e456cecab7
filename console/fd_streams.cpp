/*
 * Moves characters between the standard stream buffer interface and a POSIX file descriptor,
 * through one fixed block in each direction. Reading refills its block only once that is used up.
 * Writing gathers text until a sync, a full buffer or destruction pushes it out. The first failed
 * write sets a lasting flag, after which pending text is dropped and sync reports -1.
 */
#include "console/fd_streams.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

FdInputBuffer::FdInputBuffer(int fd) : descriptor(fd) {}

FdInputBuffer::int_type FdInputBuffer::underflow() {
    // Unread characters must stay: a new read would overwrite the block they lie in.
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    ssize_t got = 0;
    do {
        got = ::read(descriptor, block.data(), block.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // End of input, or input that can no longer be read: both end the game's input.
        return traits_type::eof();
    }
    setg(block.data(), block.data(), block.data() + got);
    return traits_type::to_int_type(*gptr());
}

FdOutputBuffer::FdOutputBuffer(int fd) : descriptor(fd) {
    setp(buffer.data(), buffer.data() + buffer.size());
}

FdOutputBuffer::~FdOutputBuffer() {
    // No caller can learn of a failure here, and the descriptor itself stays open.
    drain();
}

bool FdOutputBuffer::drain(std::size_t alreadyWritten) {
    const char* next = pbase() + alreadyWritten;
    const char* const end = pptr();
    while (!failed && next < end) {
        const ssize_t wrote = ::write(descriptor, next, static_cast<std::size_t>(end - next));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            failed = true;
            break;
        }
        next += wrote;
    }
    // Done after a failure too, so the buffer has room again and unwritten text is discarded.
    setp(buffer.data(), buffer.data() + buffer.size());
    return !failed;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    // An eof argument asks only for the drain; any other character finds room in the buffer just
    // emptied.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FdOutputBuffer::xsputn(const char* text, std::streamsize count) {
    if (count <= 0) {
        return 0;
    }
    if (count <= epptr() - pptr()) {
        // The usual case, kept apart from the rare one so that it stays cheap.
        std::memcpy(pptr(), text, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    return putInParts(text, count);
}

std::streamsize FdOutputBuffer::putInParts(const char* text, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        // With 536 places free and a text of 1000, 536 characters fill the buffer, drain empties
        // it and the last 464 stay pending.
        if (pptr() == epptr() && !drain()) {
            break;
        }
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = count - done < room ? count - done : room;
        std::memcpy(pptr(), text + done, static_cast<std::size_t>(part));
        pbump(static_cast<int>(part));
        done += part;
    }
    return done;
}

int FdOutputBuffer::sync() {
    const auto size = pptr() - pbase();
    if (failed || size == 0) {
        return failed ? -1 : 0;
    }
    // The usual case: all that is pending goes out in one call. After a partial write or an
    // interrupted one, the rest goes out the careful way.
    const ssize_t wrote = ::write(descriptor, pbase(), static_cast<std::size_t>(size));
    if (wrote == size) {
        setp(buffer.data(), buffer.data() + buffer.size());
        return 0;
    }
    if (wrote < 0 && errno != EINTR) {
        failed = true;
        setp(buffer.data(), buffer.data() + buffer.size());
        return -1;
    }
    // If 60 of 100 pending characters went out, drain starts at the 61st; after an interrupted
    // call it starts at the first.
    return drain(wrote > 0 ? static_cast<std::size_t>(wrote) : 0) ? 0 : -1;
}
