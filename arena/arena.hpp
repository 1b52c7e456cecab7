#pragma once

#include "combat/fight.hpp"
#include "combat/game_events.hpp"
#include "console/console.hpp"
#include "hero/hero.hpp"
#include "hero/hero_kinds.hpp"

#include <array>
#include <cstdint>

// The arena: ten numbered slots of heroes and the game played on them. Slot number n
// (1 to 10, as the user names it) is slots[n - 1]. A slot whose hero is not alive is empty.
class Arena {
public:
    static constexpr std::int32_t slotCount = 10;

    Console& console;
    // Told of every hero built into a slot and of every fight, for a front end to draw; none
    // by default.
    GameEvents* events;
    // Answers the bonus questions of every fight's second hero in place of the keyboard (the
    // computer, say); none by default.
    BonusPlayer* secondHeroPlayer = nullptr;
    std::array<HeroSlot, slotCount> slots;
    // The slot number chosen by the latest Add or Change; 0 when none was (or the arena was full).
    std::int32_t selectedSlot = 0;

    // Start-up: a placeholder hero, dead and so marking its slot empty, in every slot.
    explicit Arena(Console& gameConsole, GameEvents* gameEvents = nullptr);

    // Runs the menus until Exit or until the console closes; the result is the console's exit
    // status (0 after an Exit whose line end was written).
    int mainLoop();

    // Slot n takes the hero; a number that names no slot drops it.
    void setHero(Hero&& hero, std::int32_t n);
    // selectedSlot becomes the first empty slot number, or 0 when all ten are occupied.
    void selectFirstEmptySlot();
    void seeHeroes();
    // The dialogue behind Add and Change (main_menu_answers, the choice).
    void createHero(std::int32_t choice);
    // 0-based indices; the winner's slot number or -1.
    std::int32_t fight(std::int32_t first, std::int32_t second);

private:
    template <class Kind>
    void buildHero(Race race, HeroClass heroClass);
    void secondMenu();
    void fightDialogue();
};
