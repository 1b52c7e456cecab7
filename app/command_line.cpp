#include "app/command_line.hpp"

#include <cstddef>
#include <string_view>

namespace {

constexpr std::string_view usage =
    "Usage: arena [--versus-computer]\n"
    "       arena --help | --version\n"
    "A console game: fill an arena of ten slots with heroes, let two of them fight.\n"
    "\n"
    "Answer every question with a number and Enter. Add builds a hero from a race\n"
    "and a class; you type its Streinght and Agility, and its Magic is what is left\n"
    "of 20. Start the fight, then Fight 2 Heroes, and name two slots. Each turn has\n"
    "a direct, a special and a magic exchange; in each, a hero of the class that it\n"
    "asks for answers 4 for an attack bonus or any other number for a defence bonus.\n"
    "The first hero to fall loses; after ten turns nobody wins.\n"
    "\n"
    "Options:\n"
    "      --versus-computer  the computer answers the bonus questions of the\n"
    "                         second hero of every fight; you answer the rest\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status: 0 after Exit, 1 at end of input, 2 when standard input cannot be\n"
    "read or standard output cannot be written, when memory runs out, or when the\n"
    "command line is wrong.\n"
    "\n"
    "See arena(6) for the full rules.\n";

constexpr std::string_view version = "arena " ARENA_VERSION "\n";

// How many bytes of well-formed UTF-8 text begin the text, 0 when it does not begin with
// one: a lead byte and the continuation bytes it asks for, with no overlong form, surrogate or
// code point beyond U+10FFFF.
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80; // the range of the second byte
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t at = 2; at < length; ++at) {
        if (byte(at) < 0x80 || byte(at) > 0xbf) {
            return 0;
        }
    }
    return length;
}

// How many bytes of the text, from its start, are one character that may be shown as it is;
// 0 when its first byte must be an escape. U+0080 to U+009F are controls too: some terminals
// obey them.
std::size_t printableLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    }
    const std::size_t length = utf8Length(text);
    const bool c1Control =
        length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0;
    return c1Control ? 0 : length;
}

// The escape of one byte in $'...': the shell's name for it where it has one, else three
// octal digits (three always, so that a digit after it is not taken in).
void appendEscape(std::string& out, unsigned char byte) {
    constexpr std::string_view named = "abtnvfr"; // \a for 0x07 to \r for 0x0d
    out += '\\';
    if (byte >= 0x07 && byte <= 0x0d) {
        out += named[byte - 0x07u];
    } else if (byte == 0x1b) {
        out += 'e';
    } else {
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
}

// An argument as the message shows it, in a form the shell reads back as the argument: in
// single quotes when it is printable UTF-8 text (a quote in it closing them, escaped, and
// opening them again: 'it'\''s'), or else in the shell's $'...' form, where every control
// character and every byte that is no part of UTF-8 text is an escape (and so are the
// backslash and the quote). Either way it is one line that cannot act on a terminal.
std::string quoted(std::string_view argument) {
    std::string escaped;
    bool anyEscape = false;
    for (std::size_t at = 0; at < argument.size();) {
        const std::size_t length = printableLength(argument.substr(at));
        const char first = argument[at];
        if (length == 0) {
            appendEscape(escaped, static_cast<unsigned char>(first));
            anyEscape = true;
            ++at;
            continue;
        }
        if (first == '\\' || first == '\'') {
            escaped += '\\';
        }
        escaped.append(argument.substr(at, length));
        at += length;
    }
    if (anyEscape) {
        std::string out = "$'";
        out += escaped;
        out += '\'';
        return out;
    }
    std::string out = "'";
    for (const char c : argument) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

int refuse(std::string_view what, std::string_view argument, std::string& refusal) {
    refusal = "arena: ";
    refusal += what;
    refusal += ' ';
    refusal += quoted(argument);
    refusal += "\nTry 'arena --help'.\n";
    return 2;
}

} // namespace

std::optional<int> readCommandLine(std::span<char* const> arguments, std::ostream& out,
                                   std::string& refusal, GameOptions& options) {
    for (const char* const given : arguments) {
        const std::string_view argument(given);
        if (argument == "--versus-computer") {
            options.versusComputer = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            out << usage;
            return 0;
        }
        if (argument == "--version") {
            out << version;
            return 0;
        }
        if (argument.size() > 1 && argument.front() == '-') {
            return refuse("unknown option", argument, refusal);
        }
        return refuse("unexpected argument", argument, refusal);
    }
    return std::nullopt;
}

std::optional<int> readCommandLine(int argc, char* const* argv, std::ostream& out,
                                   std::string& refusal, GameOptions& options) {
    if (argc <= 1) {
        return std::nullopt;
    }
    return readCommandLine(std::span(argv + 1, static_cast<std::size_t>(argc - 1)), out, refusal,
                           options);
}
