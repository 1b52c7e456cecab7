#pragma once

#include <string>

// One of the platform's own pipes, for the tests of the fd buffers: the buffer under test gets
// one end, the test keeps the other and moves raw bytes through it. Each platform has its own
// source file (pipe_posix.cpp, pipe_windows.cpp).
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    bool readerLost = false;

    Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe();

    void closeRead();
    void closeWrite();
    // Closes the read end so that every write fails, as when the reader has gone. On POSIX,
    // SIGPIPE is ignored until the pipe goes away, so that the write fails instead of ending
    // the test program.
    void loseReader();
    // Everything that arrives at the read end, until the end of file.
    std::string readAll();
    // The whole text into the write end, or as much as a reader takes before it goes.
    void writeAll(const std::string& text);
};

// Whether error is what a write gives when the pipe's reader has gone.
bool isLostReaderError(int error);

// Makes descriptor onto another name for from's file (dup2): a buffer that holds onto then
// writes to from's pipe.
bool redirect(int from, int onto);
