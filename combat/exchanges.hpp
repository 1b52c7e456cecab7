#pragma once

#include "combat/computer_player.hpp"
#include "combat/game_events.hpp"
#include "console/console.hpp"
#include "hero/hero.hpp"
#include "questions/questions.hpp"

#include <cstdint>

// A hero in a fight, with the 0-based index of its slot: the prompts show index + 1 and an
// exchange names its winner by index. Its bonus questions are read from the console unless a
// player answers them.
struct Fighter {
    Hero& hero;
    std::int32_t index;
    BonusPlayer* player = nullptr;
};

// The bonus a player may give a hero in an exchange, and the answers its prompt names in its
// own words: 4 asks for the attack bonus, any other number for the defence bonus (0 is the one
// a front end offers). The exchanges read the bonus by this table.
inline constexpr std::int32_t chosenBonus = 4;
inline constexpr Answer bonusAnswers[] = {{4, "Atack"}, {0, "Defence"}};

// The three exchanges of a turn. Each may ask the user for a bonus, lets the heroes that may
// strike in it strike once (first on second, then second on first) and returns the winner's
// index, or -1 while both live. The first hero's death makes the second the winner, even
// when both fall. Each strike is told to events, when there are any. The turn (1 to 10) is
// for the players that answer in place of the keyboard.
std::int32_t directExchange(Console& console, Fighter first, Fighter second,
                            GameEvents* events = nullptr, std::int32_t turn = 1);
std::int32_t specialExchange(Console& console, Fighter first, Fighter second,
                             GameEvents* events = nullptr, std::int32_t turn = 1);
std::int32_t magicExchange(Console& console, Fighter first, Fighter second,
                           GameEvents* events = nullptr, std::int32_t turn = 1);
