#pragma once

#include <streambuf>

// Output that goes nowhere, for runs of the game whose screen nobody reads.
class DiscardBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};
