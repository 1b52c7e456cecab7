// The fd buffers' cases of POSIX alone: non-blocking descriptors, terminals, a descriptor that
// cannot be read. The shared ones are in fd_streams_test.cpp.
#include "native/fd_streams.hpp"
#include "pipe.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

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
        EXPECT_EQ(screen.error(), 0);
    }
    toScreen.closeWrite();
    slowReader.join();
    EXPECT_EQ(arrived, text);

    Pipe fromKeyboard;
    ASSERT_GE(fromKeyboard.readEnd, 0);
    ::fcntl(fromKeyboard.readEnd, F_SETFL, O_NONBLOCK);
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
    const int directory = ::open("/", O_RDONLY);
    ASSERT_GE(directory, 0);
    {
        FdInputBuffer keyboard(directory);
        EXPECT_EQ(keyboard.sgetc(), std::char_traits<char>::eof());
        EXPECT_EQ(keyboard.error(), EISDIR);
    }
    ::close(directory);
}

} // namespace
