#include "console/fd_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <istream>
#include <ostream>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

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
            readEnd = -1;
        }
    }
    void closeWrite() {
        if (writeEnd >= 0) {
            ::close(writeEnd);
            writeEnd = -1;
        }
    }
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
        EXPECT_EQ(::read(pipe.readEnd, &probe, 1), -1); // nothing written yet
        out.flush();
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
    std::thread reader([&] { got = pipe.readAll(); });
    {
        FdOutputBuffer screen(pipe.writeEnd);
        std::ostream out(&screen);
        out << "head ";
        out.write(expected.data(), static_cast<std::streamsize>(expected.size()));
        out << 'x';
        out.flush();
        out << "tail"; // written when the buffer goes away
    }
    pipe.closeWrite();
    reader.join();
    EXPECT_EQ(got, "head " + expected + "xtail");
}

TEST(FdOutputBuffer, AFailedWriteIsReported) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    pipe.closeRead();
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    {
        FdOutputBuffer screen(pipe.writeEnd);
        std::ostream out(&screen);
        out << "lost";
        out.flush();
        EXPECT_TRUE(out.bad());
    }
    ::signal(SIGPIPE, previous);
}

TEST(FdInputBuffer, ReadsEverythingThenEnds) {
    Pipe pipe;
    ASSERT_GE(pipe.readEnd, 0);
    std::string typed;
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
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writer.join();
    EXPECT_EQ(got, typed);
}

} // namespace
