#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// The game's one way to the keyboard and the screen. Every read of a number in the
// program goes through readNumber, so one rule covers them all:
//  - tokens are separated by blanks (space, tab, CR, VT, FF, newline); only newline ends a line;
//  - a token is a number when it is an optional sign and decimal digits within 32 bits;
//  - any other token is dropped with the rest of its line, the read's prompt is written again
//    and the read starts over;
//  - at end of input one line end is written and the console closes.
// Once closed (input ended, or output could not be written) the console writes nothing more
// and every read answers "no number" at once, so the game unwinds to its caller.
class Console {
public:
    enum class State { open, inputEnded, outputFailed };

    // A read's default `ask`: nobody is told what the read asks.
    struct Untold {
        constexpr void operator()() const {}
    };

    Console(std::istream& input, std::ostream& output);

    // Text is gathered here and handed to the output stream at the next flush, in one piece.
    void write(std::string_view text) {
        if (text.size() <= pendingCapacity - pendingSize && isOpen()) {
            // char_traits copies nothing for an empty text, whose data() may be null.
            std::char_traits<char>::copy(pending.get() + pendingSize, text.data(), text.size());
            pendingSize += text.size();
        } else {
            writeLong(text);
        }
    }
    void write(std::int32_t number);
    // A line end: newline, then flush.
    void endLine() {
        write("\n");
        flush();
    }
    // Makes everything written so far visible.
    void flush();

    // Writes the prompt, flushes and reads one number; std::nullopt once the console is closed.
    // `ask` is called before each prompt is written, again when a dropped token starts the read
    // over: there the layer making the read tells a front end what it asks. By default nobody
    // is told, at no cost.
    template <class Ask = Untold>
    std::optional<std::int32_t> readNumber(std::string_view prompt = {}, const Ask& ask = {}) {
        return readAfter([&] {
            ask();
            write(prompt);
        });
    }
    // The same, for a prompt made of a text, a number and a text.
    template <class Ask = Untold>
    std::optional<std::int32_t> readNumber(std::string_view opening, std::int32_t number,
                                           std::string_view closing, const Ask& ask = {}) {
        return readAfter([&] {
            ask();
            write(opening);
            write(number);
            write(closing);
        });
    }

    // The menus' choice prompt: "action:", a number, a line end, until the number is in range
    // (each prompt asked anew).
    template <class Ask = Untold>
    std::optional<std::int32_t> readChoice(std::int32_t first, std::int32_t last,
                                           const Ask& ask = {}) {
        while (true) {
            const auto choice = readNumber("action:", ask);
            endLine();
            if (!choice || (*choice >= first && *choice <= last)) {
                return choice;
            }
        }
    }

    bool isOpen() const { return state == State::open; }
    State currentState() const { return state; }
    // 0 while open, 1 after end of input, 2 after a failed write or flush.
    int exitStatus() const;

private:
    enum class Token { number, bad, end };

    // The read itself; writePrompt writes this read's prompt, again after a dropped token.
    template <class WritePrompt>
    std::optional<std::int32_t> readAfter(const WritePrompt& writePrompt) {
        while (isOpen()) {
            writePrompt();
            flush();
            if (!isOpen()) {
                break;
            }
            std::int32_t value = 0;
            switch (nextToken(value)) {
            case Token::number:
                return value;
            case Token::end:
                endOfInput();
                return std::nullopt;
            case Token::bad:
                break;
            }
        }
        return std::nullopt;
    }

    Token nextToken(std::int32_t& value);
    void dropRestOfLine(int lastChar);
    // One line end, then the console closes.
    void endOfInput();
    void writeLong(std::string_view text);
    void handOverPending();
    // Gives the text to the output stream (not yet a flush); nothing once closed.
    void handOver(std::string_view text);

    std::streambuf* in;
    std::streambuf* out;
    State state = State::open;
    // On the heap, like the stream buffers' blocks, so that the game needs little stack.
    static constexpr std::size_t pendingCapacity = 4096;
    std::unique_ptr<char[]> pending;
    std::size_t pendingSize = 0;
};
