/*
 * Fills, searches and lists the slots, and hands fights to the free fight function. Slot numbers
 * start at 1 here, except in fight, which takes indices from 0.
 */
#include "arena/arena.hpp"

#include "hero/weapon.hpp"

#include <utility>

Arena::Arena(Console& gameConsole, GameEvents* gameEvents)
    : console(gameConsole), events(gameEvents) {
    selectedSlot = 0;
    for (std::int32_t n = 1; n <= slotCount; ++n) {
        const Weapon a1("none", 0);
        setHero(Hero(0, 0, 0, 0, a1, 0), n);
    }
    if (events != nullptr) {
        events->arenaOpened(slotCount);
    }
}

void Arena::setHero(Hero&& hero, std::int32_t n) {
    if (n >= 1 && n <= slotCount) {
        slots[static_cast<std::size_t>(n - 1)] = std::move(hero);
    }
}

void Arena::selectFirstEmptySlot() {
    for (std::int32_t n = 1; n <= slotCount; ++n) {
        // A dead hero's slot counts as free: with 1 and 2 alive and 3 dead, selectedSlot becomes
        // 3.
        if (!holdsLivingHero(slots[static_cast<std::size_t>(n - 1)])) {
            selectedSlot = n;
            return;
        }
    }
    selectedSlot = 0;
}

void Arena::seeHeroes() {
    for (std::int32_t n = 1; n <= slotCount; ++n) {
        const HeroSlot& slot = slots[static_cast<std::size_t>(n - 1)];
        console.write(n);
        console.write(" Hero on the arena is: \n");
        if (holdsLivingHero(slot)) {
            slot->printStats(console);
        } else {
            console.write("missing");
        }
        console.endLine();
    }
}

std::int32_t Arena::fight(std::int32_t first, std::int32_t second) {
    // Without the ::, the name would find this member instead of the free function. The nullptr
    // leaves the first hero's bonus questions to the keyboard.
    return ::fight(console, slots, first, second, events, {nullptr, secondHeroPlayer});
}
