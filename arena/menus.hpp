#pragma once

#include "console/console.hpp"
#include "questions/questions.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The game's menus, as it writes them: a heading, then one line per answer, "N.text\n", the
// answers numbered from 1. The game writes its menus from here, and a front end takes the
// words of the answers it offers from here too.
struct Menu {
    QuestionKind question;
    std::string_view heading;
    std::span<const std::string_view> lines;

    std::int32_t answers() const { return static_cast<std::int32_t>(lines.size()); }
};

// A menu line's answer text: the line without its "N." and its line end.
constexpr std::string_view answerText(std::string_view line) {
    line.remove_prefix(line.find('.') + 1);
    line.remove_suffix(1);
    return line;
}

namespace menu_lines {
inline constexpr std::string_view main[] = {"1.Add Hero to the Arena.\n", "2.Change Hero\n",
                                            "3.Start the fight\n", "4.Exit\n"};
inline constexpr std::string_view fight[] = {"1.See Heroes\n", "2.Fight 2 Heroes\n", "3.Back\n"};
// In the order of Race.
inline constexpr std::string_view race[] = {"1.Human: +1 to Power , +1 to Armor\n",
                                            "2.Elf: +1 to Agility,+1 to Magic\n",
                                            "3.Ogre: +3 to Power,+10 to Defence\n"};
// In the order of HeroClass.
inline constexpr std::string_view heroClass[] = {
    "1.Warior:Weapon(Wong Sword +5),Armor+4,DirectAtt or Deff +4 ,Special -+2 ,no Magic\n",
    "2.Murderer:Weapon(Kama +3),Armor+2,SpecialAtt or Deff +4 ,Front -+1 ,no Magic\n",
    "3.Wizard:Weapon(Kama +1),Armor+1,Magic Att or Deff +4 ,Special -+2 ,no Front\n"};
} // namespace menu_lines

// The answers of the menus that choose what the game does next, as the game takes them; the
// main menu's any other answer is Exit.
namespace main_menu_answers {
inline constexpr std::int32_t add = 1;
inline constexpr std::int32_t change = 2;
inline constexpr std::int32_t fight = 3;
inline constexpr std::int32_t exit = 4;
} // namespace main_menu_answers
namespace fight_menu_answers {
inline constexpr std::int32_t see = 1;
inline constexpr std::int32_t fight = 2;
inline constexpr std::int32_t back = 3;
} // namespace fight_menu_answers

inline constexpr Menu mainMenu{QuestionKind::mainMenu, "Choose action\n", menu_lines::main};
inline constexpr Menu fightMenu{QuestionKind::fightMenu, "Choose action :\n", menu_lines::fight};
inline constexpr Menu raceMenu{QuestionKind::race, "Enter 1 to 3 for a Race \n", menu_lines::race};
inline constexpr Menu classMenu{QuestionKind::heroClass, "Enter 1 to 3 for a Class \n",
                                menu_lines::heroClass};

// The menu whose answer a question asks for, or nullptr (a question answered by a number).
constexpr const Menu* menuOf(QuestionKind question) {
    for (const Menu* menu : {&mainMenu, &fightMenu, &raceMenu, &classMenu}) {
        if (menu->question == question) {
            return menu;
        }
    }
    return nullptr;
}

// Writes the menu and reads its answer with the choice prompt until it is one of the menu's,
// each read named to events (when there are any); std::nullopt once the console is closed.
// The main loop and the hero creation dialogue both ask through it.
std::optional<std::int32_t> choose(Console& console, QuestionEvents* events, const Menu& menu);
