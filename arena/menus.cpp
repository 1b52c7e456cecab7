/*
 * Shows a menu and bounds the answer by its line count: mainMenu's four lines accept 1 to 4.
 */
#include "arena/menus.hpp"

std::optional<std::int32_t> choose(Console& console, QuestionEvents* events, const Menu& menu) {
    console.write(menu.heading);
    for (const std::string_view line : menu.lines) {
        console.write(line);
    }
    return console.readChoice(1, menu.answers(), askOf(events, {menu.question}));
}
