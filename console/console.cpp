#include "console/console.hpp"

#include <charconv>

namespace {

using Traits = std::streambuf::traits_type;

// Space, tab, newline, vertical tab, form feed and carriage return, as bits of one mask:
// the reader tests every character it takes. End of input (-1) is no blank.
constexpr std::uint64_t blanks = (1ULL << ' ') | (1ULL << '\t') | (1ULL << '\n') | (1ULL << '\v') |
                                 (1ULL << '\f') | (1ULL << '\r');

bool isBlank(int c) {
    return static_cast<unsigned>(c) <= ' ' && ((blanks >> c) & 1U) != 0;
}

// Largest magnitude a 32-bit number can have (that of -2147483648).
constexpr std::uint64_t maxMagnitude = 2147483648U;

} // namespace

Console::Console(std::istream& input, std::ostream& output)
    : in(input.rdbuf()), out(output.rdbuf()), pending(std::make_unique<char[]>(pendingCapacity)) {
    if (out == nullptr) {
        state = State::outputFailed;
    }
}

void Console::write(std::int32_t number) {
    constexpr std::size_t longest = 11; // "-2147483648"
    if (pendingCapacity - pendingSize < longest) {
        handOverPending();
    }
    if (!isOpen()) {
        return;
    }
    char* const at = pending.get() + pendingSize;
    const auto result = std::to_chars(at, at + longest, number);
    pendingSize += static_cast<std::size_t>(result.ptr - at);
}

// A text that does not fit what is left of the pending buffer: the buffer and the text go to
// the output stream, still without a flush.
void Console::writeLong(std::string_view text) {
    handOverPending();
    handOver(text);
}

void Console::handOverPending() {
    handOver(std::string_view(pending.get(), pendingSize));
    pendingSize = 0;
}

void Console::handOver(std::string_view text) {
    const auto size = static_cast<std::streamsize>(text.size());
    if (isOpen() && size > 0 && out->sputn(text.data(), size) != size) {
        state = State::outputFailed;
    }
}

void Console::flush() {
    handOverPending();
    if (isOpen() && out->pubsync() == -1) {
        state = State::outputFailed;
    }
}

int Console::exitStatus() const {
    switch (state) {
    case State::open:
        return 0;
    case State::inputEnded:
        return 1;
    case State::outputFailed:
        return 2;
    }
    return 2;
}

void Console::endOfInput() {
    endLine();
    if (isOpen()) {
        state = State::inputEnded;
    }
}

// Reads one token. The token is scanned as it streams by, so neither a very long token nor
// a very long line is ever held in memory.
Console::Token Console::nextToken(std::int32_t& value) {
    if (in == nullptr) {
        return Token::end;
    }
    std::streambuf& input = *in;
    int c = input.sbumpc();
    while (isBlank(c)) {
        c = input.sbumpc();
    }
    if (c == Traits::eof()) {
        return Token::end;
    }

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = input.sbumpc();
    }
    bool wellFormed = true;
    bool anyDigit = false;
    std::uint64_t magnitude = 0;
    for (; c != Traits::eof() && !isBlank(c); c = input.sbumpc()) {
        const auto digit = static_cast<unsigned>(c) - unsigned{'0'};
        if (digit > 9) {
            wellFormed = false;
            continue;
        }
        anyDigit = true;
        if (magnitude <= maxMagnitude) {
            magnitude = magnitude * 10 + digit;
        }
    }

    const std::uint64_t limit = negative ? maxMagnitude : maxMagnitude - 1;
    if (!wellFormed || !anyDigit || magnitude > limit) {
        dropRestOfLine(c);
        return Token::bad;
    }
    const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
    return Token::number;
}

// Drops everything up to and including the newline that ends the current line; lastChar is
// the character that ended the token.
void Console::dropRestOfLine(int lastChar) {
    int c = lastChar;
    while (c != '\n' && c != Traits::eof()) {
        c = in->sbumpc();
    }
}
