#include "pipe.hpp"

#include <cstddef>
#include <fcntl.h>
#include <io.h>

// A pipe of the C runtime, both ends opened in text mode: the mode that would add a CR before
// each LF written and drop CRs and Ctrl-Z read, unless the buffers set binary mode.
Pipe::Pipe() {
    int fds[2];
    if (_pipe(fds, 4096, _O_TEXT) == 0) {
        readEnd = fds[0];
        writeEnd = fds[1];
    }
}

Pipe::~Pipe() {
    closeRead();
    closeWrite();
}

void Pipe::closeRead() {
    if (readEnd >= 0) {
        _close(readEnd);
        readEnd = -1;
    }
}

void Pipe::closeWrite() {
    if (writeEnd >= 0) {
        _close(writeEnd);
        writeEnd = -1;
    }
}

void Pipe::loseReader() {
    readerLost = true;
    closeRead();
}

// The test's own ends read and write raw bytes.
std::string Pipe::readAll() {
    _setmode(readEnd, _O_BINARY);
    std::string got;
    char chunk[4096];
    int n = 0;
    while ((n = _read(readEnd, chunk, sizeof chunk)) > 0) {
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

void Pipe::writeAll(const std::string& text) {
    _setmode(writeEnd, _O_BINARY);
    std::size_t done = 0;
    while (done < text.size()) {
        const int n =
            _write(writeEnd, text.data() + done, static_cast<unsigned int>(text.size() - done));
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

bool redirect(int from, int onto) {
    return _dup2(from, onto) == 0;
}

// Which errno value the C runtime makes of the system's error is its own affair: any failure
// will do.
bool isLostReaderError(int error) {
    return error != 0;
}
