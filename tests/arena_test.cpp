/*
 * Runs the arena against a scripted console, which supplies the typed input and collects what is
 * written. The roster tests put heroes into slots and check the slots, the selected number or the
 * listing; the last test plays whole sessions. Slot numbers count from 1 and the array from 0, so
 * hero 3 is slots[2].
 */
#include "arena/arena.hpp"
#include "hero/hero.hpp"
#include "hero/weapon.hpp"
#include "scripted_console.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// Only streinght varies, so it serves as a tag showing which hero a slot holds; health 50 makes
// the hero count as living.
Hero living(std::int32_t streinght) {
    return Hero(streinght, 1, 1, 50, Weapon("Kama", 3), 2);
}

std::string missing(int n) {
    return std::to_string(n) + " Hero on the arena is: \nmissing\n";
}

TEST(ArenaRoster, StartsWithTenEmptySlots) {
    ScriptedConsole s;
    Arena arena(s.console);
    EXPECT_EQ(arena.selectedSlot, 0);
    for (const HeroSlot& slot : arena.slots) {
        // An empty slot still holds a hero, one that is not alive, so the tests may dereference it
        // without a further check.
        ASSERT_TRUE(slot.has_value());
        EXPECT_FALSE(slot->isAlive());
        EXPECT_EQ(slot->weapon.name, "none");
    }
    EXPECT_EQ(s.written(), "");
    arena.seeHeroes();
    std::string listing;
    for (int n = 1; n <= 10; ++n) {
        listing += missing(n);
    }
    EXPECT_EQ(s.written(), listing);
}

TEST(ArenaRoster, SetHeroAcceptsOnlySlotNumbersOneToTen) {
    ScriptedConsole s;
    Arena arena(s.console);
    // Besides the neighbours 0 and 11, the list takes both ends of the 32-bit range; the lowest is
    // written as a subtraction because 2147483648 does not fit an int.
    for (const std::int32_t n : {0, -3, 11, 2147483647, -2147483647 - 1}) {
        arena.setHero(living(n), n);
    }
    for (const HeroSlot& slot : arena.slots) {
        EXPECT_FALSE(slot->isAlive());
    }
    arena.setHero(living(1), 1);
    arena.setHero(living(10), 10);
    EXPECT_EQ(arena.slots[0]->streinght, 1);
    EXPECT_EQ(arena.slots[9]->streinght, 10);
}

TEST(ArenaRoster, ReplacingAHeroLeavesTheOthers) {
    ScriptedConsole s;
    Arena arena(s.console);
    arena.setHero(living(5), 3);
    arena.setHero(living(6), 4);
    arena.setHero(living(7), 3);
    EXPECT_EQ(arena.slots[2]->streinght, 7);
    EXPECT_EQ(arena.slots[3]->streinght, 6);
}

TEST(ArenaRoster, FirstEmptySlotIsTheLowestFreeNumber) {
    ScriptedConsole s;
    Arena arena(s.console);
    arena.selectFirstEmptySlot();
    EXPECT_EQ(arena.selectedSlot, 1);
    arena.setHero(living(1), 1);
    arena.setHero(living(3), 3);
    arena.selectFirstEmptySlot();
    EXPECT_EQ(arena.selectedSlot, 2);
    // A hero that fell (never the case after a fight) makes its slot empty again.
    arena.slots[0]->takeDamage(50);
    // The damage equals the full 50 health. Slots 1 and 2 are now both free, and the lower must
    // win.
    arena.selectFirstEmptySlot();
    EXPECT_EQ(arena.selectedSlot, 1);
}

TEST(ArenaRoster, FullArenaSelectsNoSlot) {
    ScriptedConsole s;
    Arena arena(s.console);
    for (std::int32_t n = 1; n <= 10; ++n) {
        arena.setHero(living(n), n);
    }
    // Starting from 4 proves that the call itself resets the selection to 0 and does not merely
    // leave it alone.
    arena.selectedSlot = 4;
    arena.selectFirstEmptySlot();
    EXPECT_EQ(arena.selectedSlot, 0);
}

TEST(ArenaRoster, ListingShowsLivingHeroesAndMissingOnes) {
    ScriptedConsole s;
    Arena arena(s.console);
    arena.setHero(Hero(7, 5, 8, 50, Weapon("Wong Sword", 6), 5), 2);
    arena.seeHeroes();
    std::string expected = missing(1);
    expected += "2 Hero on the arena is: \n"
                " Streinght : 7\n Agility : 5\n Magic : 8\n Health : 50\n"
                " Weapon : Wong Sword +6\n Armor : Plate +5\n\n";
    for (int n = 3; n <= 10; ++n) {
        expected += missing(n);
    }
    EXPECT_EQ(s.written(), expected);
}

TEST(ArenaGame, InProcessSessionEndsWithTheConsolesStatus) {
    struct Case {
        std::string typed;
        int status;
    };
    // In the third script x is no number and the input then runs out, which gives 1 as empty input
    // does. The scripts that finish with 4 leave normally with 0.
    for (const Case& c :
         {Case{"4", 0}, Case{"", 1}, Case{"3 3 1 x", 1}, Case{"2 4 1 1 5 5 4", 0}}) {
        ScriptedConsole s(c.typed);
        Arena arena(s.console);
        EXPECT_EQ(arena.mainLoop(), c.status) << c.typed;
    }
}

} // namespace
