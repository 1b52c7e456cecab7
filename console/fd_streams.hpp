#pragma once

#include <array>
#include <cstddef>
#include <streambuf>

// Stream buffers straight on file descriptors, for the real standard input and output.
// Input is read in large blocks (a read returns as soon as anything is there, so a terminal
// still answers line by line). Output is held until a flush and then written in one call,
// so the program makes exactly one write at each point where text must become visible.

class FdInputBuffer : public std::streambuf {
public:
    static constexpr std::size_t blockSize = 64 * 1024;

    explicit FdInputBuffer(int fd);

protected:
    int_type underflow() override;

private:
    int descriptor;
    std::array<char, blockSize> block{};
};

class FdOutputBuffer : public std::streambuf {
public:
    static constexpr std::size_t bufferSize = 64 * 1024;

    explicit FdOutputBuffer(int fd);
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;
    ~FdOutputBuffer() override;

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

    int descriptor;
    bool failed = false;
    std::array<char, bufferSize> buffer{};
};
