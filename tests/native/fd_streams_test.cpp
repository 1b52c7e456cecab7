// What the fd buffers do on every platform, on the platform's own pipe (pipe_posix.cpp,
// pipe_windows.cpp). Each platform's own cases are in fd_streams_posix_test.cpp and
// fd_streams_windows_test.cpp.
#include "native/fd_streams.hpp"
#include "pipe.hpp"

#include <gtest/gtest.h>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>

namespace {

// Line ends of both systems, Ctrl-Z, NUL and bytes above 127, then more than a buffer holds:
// any byte translated, dropped or added, and any part lost, shows.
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

// A flushed line, a text larger than the buffer after a pending one, a character on its own,
// and what is left when the buffer goes away.
TEST(FdOutputBuffer, BytesArriveUnchangedAndWhole) {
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
        out << "head ";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out << 'x';
        out.flush();
        out << "tail\n"; // written when the buffer goes away
    }
    pipe.closeWrite();
    reader.join();
    EXPECT_EQ(sameBytes(got, "Player 1 Health is= 60\nhead " + text + "xtail\n"), "same");
}

// After a failed write nothing is written any more, even where the descriptor would take it.
TEST(FdOutputBuffer, AFailedWriteIsReportedAndFinal) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    pipe.loseReader();
    Pipe later;
    ASSERT_GE(later.readEnd, 0);
    {
        FdOutputBuffer screen(pipe.writeEnd);
        std::ostream out(&screen);
        out << "lost";
        out.flush();
        EXPECT_TRUE(out.bad());
        const int error = screen.error();
        EXPECT_TRUE(isLostReaderError(error)) << "error " << error;
        // The buffer's descriptor now leads to a pipe with a reader.
        ASSERT_TRUE(redirect(later.writeEnd, pipe.writeEnd));
        out.clear();
        out << "more";
        out.flush();
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(screen.error(), error);
        out.clear();
        out << "tail"; // left when the buffer goes away
    }
    pipe.closeWrite();
    later.closeWrite();
    EXPECT_EQ(later.readAll(), "");
}

// More than two blocks, then the end of file. (Ctrl-Z in a pipe is data, not the end.)
TEST(FdInputBuffer, BytesArriveUnchangedThenTheEnd) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    const std::string typed = awkwardBytes();
    ASSERT_GT(typed.size(), 2 * FdInputBuffer::blockSize);
    std::thread writer([&] {
        pipe.writeAll(typed);
        pipe.closeWrite();
    });
    FdInputBuffer keyboard(pipe.readEnd);
    std::istream in(&keyboard);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pipe.loseReader(); // a reader that stopped early must not leave the writer waiting
    writer.join();
    EXPECT_EQ(sameBytes(got, typed), "same");
    EXPECT_EQ(keyboard.error(), 0);
}

} // namespace
