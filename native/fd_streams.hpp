#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

// Stream buffers straight on file descriptors, for the real standard input and output.
// Input is read in large blocks (a read returns as soon as anything is there, so a terminal
// still answers line by line). Output is held until a flush and then written in one call,
// so the program makes exactly one write at each point where text must become visible.
// Both keep their blocks on the heap, so the game runs on a small stack, and both remember
// the system's error number when a call fails, for the program to report.

class FdInputBuffer : public std::streambuf {
public:
    static constexpr std::size_t blockSize = 64 * 1024;

    explicit FdInputBuffer(int fd);

    // The error of the read that failed, 0 when none has.
    int error() const { return readError; }

protected:
    int_type underflow() override;

private:
    int descriptor;
    // The first end of file is final, as for any program reading a terminal: once a read
    // has returned it (or failed), the descriptor is not read again.
    bool ended = false;
    int readError = 0;
    std::unique_ptr<char[]> block;
};

class FdOutputBuffer : public std::streambuf {
public:
    static constexpr std::size_t bufferSize = 64 * 1024;

    explicit FdOutputBuffer(int fd);
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;
    ~FdOutputBuffer() override;

    // The error of the write that failed, 0 when none has; nothing is written after it.
    int error() const { return writeError; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes out everything pending past its first alreadyWritten characters, then empties
    // the buffer; false once a write has failed.
    [[gnu::noinline]] bool drain(std::size_t alreadyWritten = 0);
    // A text larger than the room left: written out in buffer-sized parts.
    [[gnu::noinline]] std::streamsize putInParts(const char* text, std::streamsize count);
    void empty() { setp(buffer.get(), buffer.get() + bufferSize); }

    int descriptor;
    int writeError = 0;
    std::unique_ptr<char[]> buffer;
};
