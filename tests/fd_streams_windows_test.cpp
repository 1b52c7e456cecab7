#include "native/fd_streams.hpp"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <istream>
#include <ostream>
#include <string>
#include <thread>

namespace {

// A pipe of the C runtime, both ends opened in text mode: the mode that would add a CR before
// each LF written and drop CRs and Ctrl-Z read, unless the buffers set binary mode.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int fds[2];
        if (_pipe(fds, 4096, _O_TEXT) == 0) {
            readEnd = fds[0];
            writeEnd = fds[1];
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (readEnd >= 0) {
            _close(readEnd);
            readEnd = -1;
        }
    }
    void closeWrite() {
        if (writeEnd >= 0) {
            _close(writeEnd);
            writeEnd = -1;
        }
    }
    // The test's own ends read and write raw bytes.
    std::string readAll() {
        _setmode(readEnd, _O_BINARY);
        std::string got;
        char chunk[4096];
        int n = 0;
        while ((n = _read(readEnd, chunk, sizeof chunk)) > 0) {
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }
    void writeAll(const std::string& text) {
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
};

// Line ends of both systems, Ctrl-Z, NUL and bytes above 127, then more than a buffer holds.
std::string awkwardBytes() {
    std::string text("action:\n\r\n\r\x1a\n", 14);
    text += std::string("\0\x7f\x80\xff\n", 5);
    for (int i = 0; text.size() < 3 * FdOutputBuffer::bufferSize; ++i) {
        text += std::to_string(i) + (i % 2 == 0 ? "\n" : "\r\n");
    }
    return text;
}

// Where two texts first differ: a whole megabyte of both helps nobody.
std::string sameBytes(const std::string& got, const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
        ++at;
    }
    if (at == got.size() && at == expected.size()) {
        return "same";
    }
    return std::to_string(got.size()) + " bytes, expected " + std::to_string(expected.size()) +
           "; they differ from byte " + std::to_string(at);
}

TEST(FdOutputBufferWindows, BytesArriveUnchangedWithNoCrAdded) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    const std::string text = awkwardBytes();
    std::string got;
    std::thread reader([&] { got = pipe.readAll(); });
    {
        FdOutputBuffer screen(pipe.writeEnd);
        std::ostream out(&screen);
        out << "Player 1 Health is= 60\n";
        out.flush();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out << "tail\n"; // written when the buffer goes away
    }
    pipe.closeWrite();
    reader.join();
    EXPECT_EQ(sameBytes(got, "Player 1 Health is= 60\n" + text + "tail\n"), "same");
}

TEST(FdOutputBufferWindows, AFailedWriteIsReported) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    pipe.closeRead();
    FdOutputBuffer screen(pipe.writeEnd);
    std::ostream out(&screen);
    out << "lost";
    out.flush();
    EXPECT_TRUE(out.bad());
    EXPECT_NE(screen.error(), 0);
}

TEST(FdInputBufferWindows, BytesArriveUnchangedThenTheEnd) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    const std::string typed = awkwardBytes();
    std::thread writer([&] {
        pipe.writeAll(typed);
        pipe.closeWrite();
    });
    FdInputBuffer keyboard(pipe.readEnd);
    std::istream in(&keyboard);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pipe.closeRead(); // a reader that stopped early must not leave the writer waiting
    writer.join();
    EXPECT_EQ(sameBytes(got, typed), "same"); // Ctrl-Z in a pipe is data, not the end
    EXPECT_EQ(keyboard.error(), 0);
}

TEST(FdInputBufferWindows, AFailedReadIsReportedNotTakenForTheEnd) {
    Pipe pipe;
    ASSERT_GE(pipe.writeEnd, 0);
    FdInputBuffer keyboard(pipe.writeEnd); // a pipe's write end cannot be read
    std::istream in(&keyboard);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_NE(keyboard.error(), 0);
}

} // namespace
