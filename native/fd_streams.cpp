/*
 * Carries characters between the standard stream interface and raw descriptors through one heap
 * block per direction. Input refills its block only once the get area is used up. Output gathers
 * in the put area until a flush, a full buffer or destruction passes it to fdio. The first failed
 * write is remembered, and from then on later text is dropped instead of written.
 */
#include "native/fd_streams.hpp"

#include "native/fd_io.hpp"

#include <cstring>

FdInputBuffer::FdInputBuffer(int fd) : descriptor(fd), block(std::make_unique<char[]>(blockSize)) {
    fdio::prepare(fd);
}

FdInputBuffer::int_type FdInputBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (ended) {
        return traits_type::eof();
    }
    const fdio::Result got = fdio::readSome(descriptor, block.get(), blockSize);
    // Both outcomes end the input, but an end of file carries error 0, so error() tells it from a
    // failed read.
    if (got.count <= 0) {
        ended = true;
        readError = got.error;
        return traits_type::eof();
    }
    setg(block.get(), block.get(), block.get() + got.count);
    return traits_type::to_int_type(*gptr());
}

FdOutputBuffer::FdOutputBuffer(int fd)
    : descriptor(fd), buffer(std::make_unique<char[]>(bufferSize)) {
    fdio::prepare(fd);
    empty();
}

FdOutputBuffer::~FdOutputBuffer() {
    // The result is dropped here; a caller who wants the error must flush and ask error() before
    // destruction.
    drain();
}

// With 10 characters pending and 4 already written, writing resumes at the fifth. The buffer is
// emptied even after a failure, so unwritten text is never retried.
bool FdOutputBuffer::drain(std::size_t alreadyWritten) {
    const char* next = pbase() + alreadyWritten;
    const char* const end = pptr();
    while (writeError == 0 && next < end) {
        const fdio::Result wrote =
            fdio::writeSome(descriptor, next, static_cast<std::size_t>(end - next));
        if (wrote.count < 0) {
            writeError = wrote.error;
            break;
        }
        next += wrote.count;
    }
    empty();
    return writeError == 0;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    // An end-of-file argument asks only for the drain; not_eof then turns it into a value that
    // means success.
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
        // The cast cannot overflow, since count is at most the 65536 characters of the buffer.
        pbump(static_cast<int>(count));
        return count;
    }
    return putInParts(text, count);
}

std::streamsize FdOutputBuffer::putInParts(const char* text, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        // Draining waits until the buffer is full: 30 characters with room for 10 go in as 10, a
        // drain, then 20. A failure returns the short count.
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
    if (writeError != 0 || size == 0) {
        return writeError != 0 ? -1 : 0;
    }
    // The usual case: all that is pending goes out in one call. After a partial write the
    // rest goes out the careful way.
    const fdio::Result wrote = fdio::writeSome(descriptor, pbase(), static_cast<std::size_t>(size));
    if (wrote.count == size) {
        empty();
        return 0;
    }
    if (wrote.count < 0) {
        writeError = wrote.error;
        empty();
        return -1;
    }
    return drain(static_cast<std::size_t>(wrote.count)) ? 0 : -1;
}
