// The output buffer on a descriptor that takes only a part of every write (fake_fd_io.cpp):
// each character written must arrive once, in order, whether it goes out on a flush, when the
// buffer fills, or when the buffer goes away.
#include "fake_fd_io.hpp"
#include "native/fd_streams.hpp"

#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

std::string numbered(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        text += std::to_string(i) + '\n';
    }
    text.resize(size);
    return text;
}

struct Case {
    const char* name;
    std::size_t perCall;
    std::size_t size;
};

TEST(FdOutputBuffer, APartialWriteIsContinuedNotRepeated) {
    const Case cases[] = {
        {"a line, one character a call", 1, 24},
        {"a line, three characters a call", 3, 24},
        {"a buffer and a half, almost a buffer a call", FdOutputBuffer::bufferSize - 1,
         FdOutputBuffer::bufferSize * 3 / 2},
        {"three buffers, 4000 characters a call", 4000, 3 * FdOutputBuffer::bufferSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakefd::Descriptor& fd = fakefd::descriptor();
        fd = fakefd::Descriptor{c.perCall, {}};
        const std::string text = numbered(c.size);
        const std::string prompt = "action:";
        {
            FdOutputBuffer screen(1);
            std::ostream out(&screen);
            out << prompt;
            out.flush(); // the pending text in one call, then the rest
            EXPECT_EQ(fd.written, prompt);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            EXPECT_FALSE(out.bad());
            EXPECT_EQ(fd.written.size(), prompt.size() + text.size());
            EXPECT_TRUE(fd.written == prompt + text) << "the bytes that arrived differ";
            out << "tail\n"; // written when the buffer goes away
        }
        EXPECT_TRUE(fd.written == prompt + text + "tail\n") << "the bytes that arrived differ";
    }
}

// A flush that the descriptor takes in part, then fails to take the rest of (a file reaching
// its size limit): the flush fails there, at once, with the write's error, and nothing is
// written after it. The game waiting on input that never comes learns it at the prompt.
TEST(FdOutputBuffer, AWriteCutShortThenFailingFailsTheFlush) {
    const std::string prompt = "Choose action\n1.Add Hero to the Arena.\naction:";
    for (const std::size_t perCall : {std::size_t{1}, std::size_t{10}, prompt.size()}) {
        SCOPED_TRACE(std::to_string(perCall) + " a call");
        fakefd::Descriptor& fd = fakefd::descriptor();
        fd = fakefd::Descriptor{perCall, {}};
        fd.room = 20;
        fd.failure = EFBIG;
        FdOutputBuffer screen(1);
        std::ostream out(&screen);
        out << prompt;
        out.flush();
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(screen.error(), EFBIG);
        EXPECT_EQ(fd.written, prompt.substr(0, 20));
        const std::size_t calls = fd.calls;
        out.clear();
        out << "more";
        out.flush();
        EXPECT_TRUE(out.bad());
        EXPECT_EQ(fd.calls, calls) << "a write after the failed one";
    }
}

// A character put into the buffer one at a time (sputc, as `out << 'x'` does) when the buffer
// is full, or nearly: the buffer goes out and the character after it, once.
TEST(FdOutputBuffer, ACharacterIntoAFullBufferArrivesAfterIt) {
    for (const std::size_t before : {FdOutputBuffer::bufferSize - 1, FdOutputBuffer::bufferSize,
                                     FdOutputBuffer::bufferSize + 1}) {
        for (const std::size_t perCall : {std::size_t{1000}, FdOutputBuffer::bufferSize}) {
            SCOPED_TRACE(std::to_string(before) + " before, " + std::to_string(perCall) +
                         " a call");
            fakefd::Descriptor& fd = fakefd::descriptor();
            fd = fakefd::Descriptor{perCall, {}};
            const std::string text = numbered(before);
            {
                FdOutputBuffer screen(1);
                std::ostream out(&screen);
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
                out.put('!');
                out.put('?');
                out.flush();
                EXPECT_FALSE(out.bad());
            }
            EXPECT_EQ(fd.written.size(), before + 2);
            EXPECT_TRUE(fd.written == text + "!?") << "the bytes that arrived differ";
        }
    }
}

// Text is held until a flush or until the buffer is full: a text larger than the room left
// fills the buffer and goes out in whole buffers, the rest at the flush, each in one write on
// a descriptor that takes all it is given.
TEST(FdOutputBuffer, ALongTextGoesOutInWholeBuffers) {
    constexpr std::size_t size = FdOutputBuffer::bufferSize;
    const std::string prompt = "action:";
    // Each row: the text's size after the prompt, then the writes until the flush and at it.
    const std::size_t rows[][3] = {
        {size - prompt.size(), 0, 1},
        {size - prompt.size() + 1, 1, 1},
        {size * 3 / 2, 1, 1},
        {size * 3, 3, 1},
    };
    for (const auto& [textSize, beforeFlush, atFlush] : rows) {
        SCOPED_TRACE(textSize);
        fakefd::Descriptor& fd = fakefd::descriptor();
        fd = fakefd::Descriptor{3 * size, {}};
        const std::string text = numbered(textSize);
        FdOutputBuffer screen(1);
        std::ostream out(&screen);
        out << prompt;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        EXPECT_EQ(fd.calls, beforeFlush);
        out.flush();
        EXPECT_EQ(fd.calls, beforeFlush + atFlush);
        EXPECT_TRUE(fd.written == prompt + text) << "the bytes that arrived differ";
    }
}

} // namespace
