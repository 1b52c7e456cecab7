// The fd buffers' cases of POSIX alone: non-blocking descriptors, terminals, a descriptor that
// cannot be read. The shared ones are in fd_streams_test.cpp.
#include "native/fd_streams.hpp"
#include "pipe.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <istream>
#include <iterator>
#include <ostream>
#include <pthread.h>
#include <string>
#include <sys/time.h>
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

// Real signals at the calls: SIGALRM every half millisecond, caught without SA_RESTART, so that
// a read, write or poll that waits fails with EINTR at each one, as a terminal's resize
// (SIGWINCH) or a job control signal makes it do where the program catches one.
class Interruptions {
public:
    static inline std::atomic<int> count{0};

    Interruptions() {
        struct sigaction action {};
        action.sa_handler = [](int) { count.fetch_add(1); };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(SIGALRM, &action, &previous);
        const itimerval every{{0, 500}, {0, 500}};
        ::setitimer(ITIMER_REAL, &every, nullptr);
    }
    Interruptions(const Interruptions&) = delete;
    Interruptions& operator=(const Interruptions&) = delete;
    ~Interruptions() {
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        ::sigaction(SIGALRM, &previous, nullptr);
    }

    // For the helper thread: it takes no signal itself, and lets the test's call wait through
    // several before it answers it.
    static void letSeveralCome() {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        const int start = count.load();
        while (count.load() < start + 20) {
            std::this_thread::yield();
        }
    }

private:
    struct sigaction previous {};
};

// Fills the pipe, so that the next write waits for the reader.
std::size_t fill(const Pipe& pipe) {
    const int flags = ::fcntl(pipe.writeEnd, F_GETFL);
    ::fcntl(pipe.writeEnd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'f');
    std::size_t filled = 0;
    for (ssize_t wrote = 0; (wrote = ::write(pipe.writeEnd, block.data(), block.size())) > 0;) {
        filled += static_cast<std::size_t>(wrote);
    }
    ::fcntl(pipe.writeEnd, F_SETFL, flags);
    return filled;
}

struct InterruptedCase {
    const char* name;
    bool writing;
    // A non-blocking descriptor waits in poll, a blocking one in the read or write itself.
    bool nonBlocking;
};

TEST(FdStreams, CallsInterruptedBySignalsAreMadeAgain) {
    const InterruptedCase cases[] = {
        {"a read that waits", false, false},
        {"a poll that waits to read", false, true},
        {"a write that waits", true, false},
        {"a poll that waits to write", true, true},
    };
    for (const InterruptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe;
        ASSERT_GE(pipe.readEnd, 0);
        Interruptions interruptions;
        if (!c.writing) {
            if (c.nonBlocking) {
                ::fcntl(pipe.readEnd, F_SETFL, O_NONBLOCK);
            }
            std::thread player([&] {
                Interruptions::letSeveralCome();
                ASSERT_EQ(::write(pipe.writeEnd, "42\n", 3), 3);
            });
            FdInputBuffer keyboard(pipe.readEnd);
            EXPECT_EQ(keyboard.sbumpc(), '4');
            player.join();
            EXPECT_EQ(keyboard.sbumpc(), '2');
            EXPECT_EQ(keyboard.error(), 0);
            continue;
        }
        const std::size_t filled = fill(pipe);
        if (c.nonBlocking) {
            ::fcntl(pipe.writeEnd, F_SETFL, O_NONBLOCK);
        }
        std::string arrived;
        std::thread terminal([&] {
            Interruptions::letSeveralCome();
            arrived = pipe.readAll();
        });
        {
            FdOutputBuffer screen(pipe.writeEnd);
            std::ostream out(&screen);
            out << "action:";
            out.flush();
            EXPECT_FALSE(out.bad());
            EXPECT_EQ(screen.error(), 0);
        }
        pipe.closeWrite();
        terminal.join();
        EXPECT_EQ(arrived.size(), filled + 7);
        EXPECT_TRUE(arrived.ends_with("action:"));
    }
}

} // namespace
