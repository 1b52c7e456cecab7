#pragma once

#include "console/console.hpp"

#include <sstream>
#include <string>
#include <utility>

// A console on string streams: what the user types goes in, what the game writes comes out.
struct ScriptedConsole {
    std::istringstream input;
    std::ostringstream output;
    Console console{input, output};

    explicit ScriptedConsole(std::string typed = {}) : input(std::move(typed)) {}

    // What the game has written, made visible first.
    std::string written() {
        console.flush();
        return output.str();
    }
    // What is left unread of the typed text.
    std::string unread() {
        std::string rest;
        std::getline(input, rest, '\0');
        return rest;
    }
};
