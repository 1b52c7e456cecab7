#include "arena/arena.hpp"
#include "console/console.hpp"

#include <iostream>

int main() {
    Console console(std::cin, std::cout);
    Arena arena(console);
    return arena.mainLoop();
}
