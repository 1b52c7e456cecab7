#pragma once

#include <array>
#include <cstddef>
#include <streambuf>
#include <string>

// Stream buffers between the game and the page's terminal. The page supplies three functions
// on the module object: arenaReadInput(capacity), a promise of the next typed bytes (at most
// capacity of them; none at end of input); arenaWriteOutput(bytes), which shows the bytes and
// returns true when the terminal is behind; and arenaAwaitOutput(), a promise that the
// terminal has caught up (the game waits on it after a write that returned true).

// The keyboard: underflow suspends the game (Asyncify) until the player sends a line.
class WebInputBuffer : public std::streambuf {
public:
    static constexpr std::size_t blockSize = 4096;

protected:
    int_type underflow() override;

private:
    // Set by the first end of input; from then on the page is never asked again, as with
    // a terminal's Ctrl-D.
    bool ended = false;
    std::array<char, blockSize> block{};
};

// The screen: text is held until a flush, then handed to the terminal in one call, so it
// appears at the same points as on a native terminal. A flush suspends the game while the
// terminal is behind: however much the game writes, it goes at the terminal's pace.
class WebOutputBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::string pending;
};
