#pragma once

#include "console/console.hpp"

#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string_view>

// Stream buffers for running the game in-process: a keyboard that types a text held in
// memory, and a screen that throws everything away.

class MemoryInput : public std::streambuf {
public:
    // The text must outlive the buffer; it is read in place, never copied.
    MemoryInput(const char* text, std::size_t size) {
        char* begin = const_cast<char*>(text); // the get area is only ever read
        setg(begin, begin, begin + size);
    }
};

class DiscardBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// A console that types a text held in memory (which must outlive it) and throws its output
// away: the whole game at full speed, for the fuzzer and the benchmarks.
struct InMemoryConsole {
    MemoryInput keyboard;
    DiscardBuffer screen;
    std::istream input{&keyboard};
    std::ostream output{&screen};
    Console console{input, output};

    explicit InMemoryConsole(std::string_view text) : keyboard(text.data(), text.size()) {}
};
