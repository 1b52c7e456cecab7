/*
 * Runs the descriptor-backed stream buffers against real pipes, a pseudo-terminal and a directory,
 * checking that bytes arrive whole and in order and that failures keep their error number. Output
 * tests write through a std::ostream and read the pipe's other end; input tests feed the pipe and
 * read through the buffer. Where the text may exceed what a pipe holds, the far end runs in a
 * thread, and it must be joined before its result is compared. Closing the write end is what lets
 * a reader finish.
 */
#include "native/fd_streams.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <istream>
#include <ostream>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Owns both descriptors, with -1 meaning closed or not opened. If pipe() fails both stay -1, which
// the tests catch with ASSERT_GE before going on.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) {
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
            ::close(readEnd);
            // Forgetting the number keeps the destructor from closing it a second time, when it
            // might already belong to another open file.
            readEnd = -1;
        }
    }
    void closeWrite() {
        if (writeEnd >= 0) {
            ::close(writeEnd);
            writeEnd = -1;
        }
    }
    // Blocks until the write end is closed, so on a blocking pipe closeWrite must happen before
    // anyone waits for this to return. A read error ends the loop just like the end of the data.
    std::string readAll() {
        std::string got;
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::read(readEnd, chunk, sizeof chunk)) > 0) {
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }
};

TEST(FdOutputBuffer, NothingReachesTheDescriptorBeforeTheFlush) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    ::fcntl(pipe.readEnd, F_SETFL, O_NONBLOCK);
    {
        FdOutputBuffer screen(pipe.writeEnd);
        std::ostream out(&screen);
        out << "action:";
        char probe = 0;
        // The read end is non-blocking and the write end is still open, so an empty pipe gives -1
        // instead of waiting or returning 0.
        EXPECT_EQ(::read(pipe.readEnd, &probe, 1), -1); // nothing written yet
        out.flush();
        // Larger than the expected 7 bytes, so anything written beyond "action:" would show in the
        // count.
        char got[16] = {};
        EXPECT_EQ(::read(pipe.readEnd, got, sizeof got), 7);
        EXPECT_EQ(std::string(got, 7), "action:");
        out.flush(); // nothing pending: no write at all
        EXPECT_EQ(::read(pipe.readEnd, &probe, 1), -1);
    }
}

TEST(FdOutputBuffer, TextsLargerThanTheBufferArriveWhole) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    std::string expected;
    for (int i = 0; expected.size() < 3 * FdOutputBuffer::bufferSize; ++i) {
        expected += std::to_string(i) + ' ';
    }
    std::string got;
    // A pipe holds a limited amount; with nobody reading, a write beyond that would block for
    // good.
    std::thread reader([&] { got = pipe.readAll(); });
    {
        FdOutputBuffer screen(pipe.writeEnd);
        std::ostream out(&screen);
        // Leaves the buffer partly filled when the large write arrives, so these bytes must go out
        // ahead of it.
        out << "head ";
        out.write(expected.data(), static_cast<std::streamsize>(expected.size()));
        out << 'x';
        out.flush();
        out << "tail"; // written when the buffer goes away
    }
    // Comes after the inner scope, because the buffer's destructor still writes "tail" to this
    // descriptor, and before the join, because the reader waits for the end.
    pipe.closeWrite();
    reader.join();
    EXPECT_EQ(got, "head " + expected + "xtail");
}

TEST(FdOutputBuffer, AFailedWriteIsReported) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    pipe.closeRead();
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process;
    // ignored, the write returns EPIPE instead. The previous handler is put back at the end for
    // the other tests.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    {
        FdOutputBuffer screen(pipe.writeEnd);
        std::ostream out(&screen);
        out << "lost";
        out.flush();
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(screen.error(), EPIPE);
        // Resets only the stream's state. The buffer keeps its own error, so the next flush must
        // set bad again.
        out.clear();
        out << "more";
        out.flush(); // nothing is tried after a failure
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(screen.error(), EPIPE);
    }
    ::signal(SIGPIPE, previous);
}

TEST(FdInputBuffer, ReadsEverythingThenEnds) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    std::string typed;
    // The extra 100 bytes make the input longer than two whole blocks, and the counting numbers
    // make a lost or repeated part visible.
    for (int i = 0; typed.size() < 2 * FdInputBuffer::blockSize + 100; ++i) {
        typed += std::to_string(i) + '\n';
    }
    std::thread writer([&] {
        ASSERT_EQ(::write(pipe.writeEnd, typed.data(), typed.size()),
                  static_cast<ssize_t>(typed.size()));
        pipe.closeWrite();
    });
    FdInputBuffer keyboard(pipe.readEnd);
    std::istream in(&keyboard);
    // Stream buffer iterators take each character as it is, whereas formatted reading with >>
    // would skip the newlines.
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writer.join();
    EXPECT_EQ(got, typed);
}

// A reader or writer on the other end of a non-blocking pipe that keeps the buffer waiting:
// the buffer must wait for the descriptor, never take "try again" for an end or a failure.
TEST(FdStreams, NonBlockingDescriptorsAreWaitedOn) {
    std::string text;
    for (int i = 0; text.size() < 3 * FdOutputBuffer::bufferSize; ++i) {
        text += std::to_string(i) + '\n';
    }

    Pipe toScreen;
    ASSERT_GE(toScreen.readEnd, 0);
    ::fcntl(toScreen.writeEnd, F_SETFL, O_NONBLOCK);
    std::string arrived;
    // The pause gives the pipe time to fill, so that a write meets EAGAIN before any room is made.
    std::thread slowReader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        arrived = toScreen.readAll();
    });
    {
        FdOutputBuffer screen(toScreen.writeEnd);
        std::ostream out(&screen);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        EXPECT_FALSE(out.bad());
        // Waiting for room must leave no trace: EAGAIN is not to be kept as the buffer's error.
        EXPECT_EQ(screen.error(), 0);
    }
    toScreen.closeWrite();
    slowReader.join();
    EXPECT_EQ(arrived, text);

    Pipe fromKeyboard;
    ASSERT_GE(fromKeyboard.readEnd, 0);
    ::fcntl(fromKeyboard.readEnd, F_SETFL, O_NONBLOCK);
    // Sleeping before each part leaves the pipe empty, so reads meet EAGAIN at the start and
    // between parts; only the close after the last part is a real end.
    std::thread slowWriter([&] {
        for (std::size_t at = 0; at < text.size(); at += 50000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::size_t part = std::min<std::size_t>(50000, text.size() - at);
            ASSERT_EQ(::write(fromKeyboard.writeEnd, text.data() + at, part),
                      static_cast<ssize_t>(part));
        }
        fromKeyboard.closeWrite();
    });
    FdInputBuffer keyboard(fromKeyboard.readEnd);
    std::istream in(&keyboard);
    const std::string typed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    slowWriter.join();
    EXPECT_EQ(typed, text);
    EXPECT_EQ(keyboard.error(), 0);
}

// A terminal gives an end of file for each Ctrl-D and goes on after it; the buffer takes the
// first one as the end and never reads again.
TEST(FdInputBuffer, TheFirstEndOfFileIsFinal) {
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal. Bytes
    // written to this side arrive at keyboardEnd as if typed.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const int keyboardEnd = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(keyboardEnd, 0);
    // "12", Ctrl-D (ends the line without a newline), Ctrl-D (an end of file), then more.
    ASSERT_EQ(::write(terminal, "12\x04\x04", 4), 4);
    {
        FdInputBuffer keyboard(keyboardEnd);
        EXPECT_EQ(keyboard.sbumpc(), '1');
        EXPECT_EQ(keyboard.sbumpc(), '2');
        // The first Ctrl-D only hands over the pending "12"; the second, with nothing pending,
        // makes a read return 0, which is the end seen here.
        EXPECT_EQ(keyboard.sgetc(), std::char_traits<char>::eof());
        ASSERT_EQ(::write(terminal, "34\n", 3), 3);
        // Were the descriptor read again, "34" would come.
        EXPECT_EQ(keyboard.sgetc(), std::char_traits<char>::eof());
        EXPECT_EQ(keyboard.error(), 0);
    }
    ::close(keyboardEnd);
    ::close(terminal);
}

TEST(FdInputBuffer, AFailedReadEndsTheInputAndKeepsItsError) {
    // A directory can be opened for reading, but read() on it fails with EISDIR, which gives a
    // dependable failure without a broken device.
    const int directory = ::open("/", O_RDONLY);
    ASSERT_GE(directory, 0);
    {
        FdInputBuffer keyboard(directory);
        EXPECT_EQ(keyboard.sgetc(), std::char_traits<char>::eof());
        // The caller sees the same eof as at a normal end, so error() is what tells a failure from
        // the end of the input.
        EXPECT_EQ(keyboard.error(), EISDIR);
    }
    ::close(directory);
}

} // namespace
