#include "console/console.hpp"
#include "scripted_console.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TokenCase {
    std::string token;
    std::optional<std::int32_t> number; // nullopt: not a number, so dropped and asked again
};

void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << "token[";
    for (const char ch : c.token) {
        if (ch >= '!' && ch <= '~') {
            *os << ch;
        } else {
            *os << "\\x" << std::hex << (static_cast<unsigned>(ch) & 0xffU) << std::dec;
        }
    }
    *os << ']';
}

class TokenRule : public testing::TestWithParam<TokenCase> {};

// Each token is followed by 42 on the next line: a number is read as is, anything else is
// dropped with its line, the prompt comes again, and 42 is read.
TEST_P(TokenRule, NumberOrDroppedAndAskedAgain) {
    const TokenCase& c = GetParam();
    ScriptedConsole s(c.token + "\n42\n");
    const auto first = s.console.readNumber("p:");
    if (c.number) {
        EXPECT_EQ(first, c.number);
        EXPECT_EQ(s.written(), "p:");
    } else {
        EXPECT_EQ(first, 42);
        EXPECT_EQ(s.written(), "p:p:");
    }
    EXPECT_TRUE(s.console.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenRule,
    testing::Values(
        TokenCase{"0", 0}, TokenCase{"7", 7}, TokenCase{"007", 7}, TokenCase{"-0", 0},
        TokenCase{"+5", 5}, TokenCase{"-12", -12}, TokenCase{"2147483647", 2147483647},
        TokenCase{"-2147483648", -2147483647 - 1}, TokenCase{"0000000000002147483647", 2147483647},
        TokenCase{"2147483648", std::nullopt}, TokenCase{"-2147483649", std::nullopt},
        TokenCase{"-02147483648", -2147483647 - 1}, TokenCase{"-21474836480", std::nullopt},
        TokenCase{":", std::nullopt}, TokenCase{"9:", std::nullopt}, TokenCase{"1/", std::nullopt},
        TokenCase{"-000000000002147483649", std::nullopt}, TokenCase{"4294967296", std::nullopt},
        TokenCase{"99999999999999999999999999", std::nullopt}, TokenCase{"abc", std::nullopt},
        TokenCase{"5abc", std::nullopt}, TokenCase{"1.5", std::nullopt},
        TokenCase{"+", std::nullopt}, TokenCase{"-", std::nullopt}, TokenCase{"--5", std::nullopt},
        TokenCase{"+-5", std::nullopt}, TokenCase{"5-", std::nullopt},
        TokenCase{"1e3", std::nullopt}, TokenCase{"0x10", std::nullopt},
        TokenCase{std::string("4\0", 2), std::nullopt}, TokenCase{"\xff\xfe", std::nullopt},
        TokenCase{"\xc3\x28", std::nullopt}));

TEST(ConsoleRead, BadTokenDropsTheRestOfItsLineOnly) {
    ScriptedConsole s("abc 5 6\n7 8\n");
    EXPECT_EQ(s.console.readNumber("p:"), 7);
    EXPECT_EQ(s.console.readNumber("q:"), 8);
    EXPECT_EQ(s.written(), "p:p:q:");
}

TEST(ConsoleRead, NumbersTypedAheadAreTakenOneByOneAcrossAllBlanks) {
    ScriptedConsole s("1 2\t3\r\n4\v5\f6\r\n\n   7");
    std::vector<std::int32_t> got;
    for (int i = 0; i < 7; ++i) {
        got.push_back(s.console.readNumber().value_or(-99));
    }
    EXPECT_EQ(got, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ConsoleRead, CarriageReturnDoesNotEndALine) {
    // "abc 5\r6\n": the CR is a blank, so 5 and 6 are on the dropped line.
    ScriptedConsole s("abc 5\r6\n9\r\n");
    EXPECT_EQ(s.console.readNumber("p:"), 9);
}

TEST(ConsoleRead, ReadTakesOnlyItsTokenAndOneBlank) {
    ScriptedConsole s("12 rest");
    EXPECT_EQ(s.console.readNumber(), 12);
    EXPECT_EQ(s.unread(), "rest");
}

TEST(ConsoleEnd, EndOfInputWritesOneLineEndAndClosesTheConsole) {
    ScriptedConsole s("  \n\t");
    s.console.write("before ");
    EXPECT_EQ(s.console.readNumber("p:"), std::nullopt);
    EXPECT_EQ(s.console.currentState(), Console::State::inputEnded);
    EXPECT_EQ(s.console.exitStatus(), 1);
    // Closed: nothing more is written and every read answers at once.
    s.console.write("after");
    s.console.write(5);
    s.console.endLine();
    EXPECT_EQ(s.console.readNumber("p:"), std::nullopt);
    EXPECT_EQ(s.console.readChoice(1, 4), std::nullopt);
    EXPECT_EQ(s.written(), "before p:\n");
}

TEST(ConsoleEnd, BadTokenAtEndOfInputAsksAgainThenEnds) {
    ScriptedConsole s("abc");
    EXPECT_EQ(s.console.readNumber("p:"), std::nullopt);
    EXPECT_EQ(s.written(), "p:p:\n");
}

TEST(ConsoleChoice, AsksAgainWithOnlyThePromptUntilInRange) {
    ScriptedConsole s("0 5 -1 x\n2");
    EXPECT_EQ(s.console.readChoice(1, 4), 2);
    EXPECT_EQ(s.written(), "action:\naction:\naction:\naction:action:\n");
}

TEST(ConsoleChoice, EndOfInputGivesOneLineEnd) {
    ScriptedConsole s("9");
    EXPECT_EQ(s.console.readChoice(1, 3), std::nullopt);
    EXPECT_EQ(s.written(), "action:\naction:\n");
}

TEST(ConsoleWrite, NumbersInPlainDecimal) {
    ScriptedConsole s;
    for (const std::int32_t n : {0, 7, -5, 2147483647, -2147483647 - 1}) {
        s.console.write(n);
        s.console.write("|");
    }
    EXPECT_EQ(s.written(), "0|7|-5|2147483647|-2147483648|");
}

TEST(ConsoleWrite, TextsOfAnyLengthArriveWholeAndInOrder) {
    ScriptedConsole s;
    const std::string a(3000, 'a');
    const std::string b(3000, 'b');
    const std::string c(10000, 'c');
    s.console.write(a);
    s.console.write(b);
    s.console.write(7);
    s.console.write(c);
    s.console.write("!");
    EXPECT_EQ(s.written(), a + b + "7" + c + "!");
    // A number that would not fit what is left of the pending text.
    const std::string nearlyFull(4090, 'x');
    s.console.write(nearlyFull);
    s.console.write(-2147483647 - 1);
    s.console.write(-5);
    EXPECT_EQ(s.written(), a + b + "7" + c + "!" + nearlyFull + "-2147483648-5");
}

// A screen that keeps what it is handed and the largest piece handed at once.
class PieceScreen : public std::stringbuf {
public:
    std::streamsize largest = 0;

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        largest = std::max(largest, count);
        return std::stringbuf::xsputn(text, count);
    }
};

// The smallest number, the longest that is written, at every place up to the end of the
// pending text (4096 characters): whole, after what came before it and before what follows,
// and never past the pending text's room (which would hand the stream a larger piece).
TEST(ConsoleWrite, ANumberIntoANearlyFullBuffer) {
    constexpr std::size_t pendingRoom = 4096;
    for (std::size_t before = pendingRoom - 16; before <= pendingRoom; ++before) {
        SCOPED_TRACE(before);
        PieceScreen screen;
        std::ostream out(&screen);
        std::istringstream in;
        Console console(in, out);
        const std::string text(before, 'x');
        console.write(text);
        console.write(-2147483647 - 1);
        console.write(7);
        console.write("|");
        console.flush();
        EXPECT_EQ(screen.str(), text + "-2147483648" + "7|");
        EXPECT_LE(screen.largest, static_cast<std::streamsize>(pendingRoom));
    }
}

// Output that only becomes visible when flushed, and input that records what was visible
// each time the game had to wait for the keyboard.
class ScreenBuffer : public std::stringbuf {
public:
    std::string screen;

protected:
    int sync() override {
        screen += str();
        str("");
        return 0;
    }
};

class Keyboard : public std::streambuf {
public:
    Keyboard(std::vector<std::string> lines, const ScreenBuffer& shownOn)
        : typed(std::move(lines)), screen(shownOn) {}
    std::vector<std::string> screenAtEachWait;

protected:
    int_type underflow() override {
        screenAtEachWait.push_back(screen.screen);
        if (next == typed.size()) {
            return traits_type::eof();
        }
        current = typed[next++];
        setg(current.data(), current.data(), current.data() + current.size());
        return traits_type::to_int_type(current[0]);
    }

private:
    std::vector<std::string> typed;
    std::size_t next = 0;
    std::string current;
    const ScreenBuffer& screen;
};

TEST(ConsoleFlush, PromptIsOnScreenBeforeEveryWait) {
    ScreenBuffer screenBuffer;
    std::ostream out(&screenBuffer);
    Keyboard keyboard({"3\n", "x\n", "2\n"}, screenBuffer);
    std::istream in(&keyboard);
    Console console(in, out);

    console.write("Menu\n");
    EXPECT_EQ(console.readChoice(1, 4), 3);
    EXPECT_EQ(console.readNumber("Hero number1:"), 2);
    EXPECT_EQ(console.readNumber("never"), std::nullopt);
    EXPECT_EQ(keyboard.screenAtEachWait,
              (std::vector<std::string>{"Menu\naction:", "Menu\naction:\nHero number1:",
                                        "Menu\naction:\nHero number1:Hero number1:",
                                        "Menu\naction:\nHero number1:Hero number1:never"}));
    EXPECT_EQ(screenBuffer.screen, "Menu\naction:\nHero number1:Hero number1:never\n");
}

// A screen that refuses every write, like a closed pipe.
class BrokenScreen : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ConsoleWrite, FailedWriteClosesTheConsole) {
    BrokenScreen broken;
    std::ostream out(&broken);
    std::istringstream in("3 3 3 3");
    Console console(in, out);
    console.write("Choose action\n");
    EXPECT_TRUE(console.isOpen()); // held until the flush
    console.endLine();
    EXPECT_EQ(console.currentState(), Console::State::outputFailed);
    EXPECT_EQ(console.exitStatus(), 2);
    EXPECT_EQ(console.readChoice(1, 4), std::nullopt);
    EXPECT_EQ(in.rdbuf()->in_avail(), 7); // nothing was read
}

// Input that must never be read: a keyboard whose player has typed nothing yet and may never.
class IdleKeyboard : public std::streambuf {
public:
    int waits = 0;

protected:
    int_type underflow() override {
        ++waits;
        return traits_type::eof();
    }
};

// A screen that takes the text but cannot show it: every flush fails, as a descriptor's would.
class UnflushableScreen : public std::stringbuf {
protected:
    int sync() override { return -1; }
};

// Output that fails while the input stays open and idle: the game ends at once, it does not
// wait for a line it could never answer. The first prompt's flush is where it learns, whether
// the text or only its flush failed.
TEST(ConsoleWrite, FailedOutputEndsTheGameWithoutWaitingForInput) {
    BrokenScreen broken;
    UnflushableScreen unflushable;
    for (std::streambuf* const screen :
         {static_cast<std::streambuf*>(&broken), static_cast<std::streambuf*>(&unflushable)}) {
        std::ostream out(screen);
        IdleKeyboard keyboard;
        std::istream in(&keyboard);
        Console console(in, out);
        console.write("Choose action\n");
        EXPECT_EQ(console.readChoice(1, 4), std::nullopt);
        EXPECT_EQ(console.readNumber("Hero number1:"), std::nullopt);
        EXPECT_EQ(keyboard.waits, 0);
        EXPECT_EQ(console.exitStatus(), 2);
    }
}

// A screen that shows the first flush's text and fails every flush after it.
class ScreenThatFailsLater : public std::stringbuf {
protected:
    int sync() override { return ++flushes == 1 ? 0 : -1; }

private:
    int flushes = 0;
};

// The end of input writes a line end; when that fails too, the failed output is what the
// status says (2), not the end of input (1).
TEST(ConsoleEnd, ALineEndThatCannotBeWrittenAtTheEndOfInputIsAFailedOutput) {
    ScreenThatFailsLater screen;
    std::ostream out(&screen);
    std::istringstream in("");
    Console console(in, out);
    EXPECT_EQ(console.readNumber("p:"), std::nullopt);
    EXPECT_EQ(console.currentState(), Console::State::outputFailed);
    EXPECT_EQ(console.exitStatus(), 2);
}

} // namespace
