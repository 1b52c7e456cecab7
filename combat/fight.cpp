/*
 * Runs one fight between two slots of the arena, from checking the choice to restoring both
 * heroes' Health. A refused pair changes no hero and ends at once with -1. An accepted pair goes
 * through turns made of a Health report and the direct, special and magic exchanges, cut short by
 * the first exchange that names a winner. Winners travel as 0-based indices inside and become slot
 * numbers only on the way out.
 */
#include "combat/fight.hpp"

#include "combat/exchanges.hpp"
#include "hero/wrapping.hpp"

#include <optional>

namespace {

bool namesSlot(std::span<HeroSlot> slots, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < slots.size();
}

// Why the pair cannot fight, or nothing when it can; an index outside the slots is never used
// to read one.
std::optional<Refusal> refusalOf(std::span<HeroSlot> slots, std::int32_t first,
                                 std::int32_t second) {
    for (const std::int32_t index : {first, second}) {
        if (!namesSlot(slots, index)) {
            return Refusal{Refusal::Reason::noSlot, wrappingAdd(index, 1)};
        }
    }
    // A second pass, so that slots are read only once both indices are known to be in range: with
    // 5 slots, indices 0 (empty) and 9 give noSlot 10, not noHero 1.
    for (const std::int32_t index : {first, second}) {
        if (!holdsLivingHero(slots[static_cast<std::size_t>(index)])) {
            return Refusal{Refusal::Reason::noHero, index + 1};
        }
    }
    if (first == second) {
        return Refusal{Refusal::Reason::sameSlot, first + 1};
    }
    return std::nullopt;
}

void reportHealth(Console& console, const Fighter& fighter) {
    console.write("Player ");
    console.write(wrappingAdd(fighter.index, 1));
    console.write(" Health is= ");
    console.write(fighter.hero.health);
    console.endLine();
}

std::int32_t runTurns(Console& console, GameEvents* events, Fighter first, Fighter second) {
    for (std::int32_t turn = 0; turn < maxTurns; ++turn) {
        if (events != nullptr) {
            events->turnBegun(turn + 1);
        }
        reportHealth(console, first);
        reportHealth(console, second);
        std::int32_t winner = directExchange(console, first, second, events, turn + 1);
        if (winner == -1) {
            winner = specialExchange(console, first, second, events, turn + 1);
        }
        if (winner == -1) {
            winner = magicExchange(console, first, second, events, turn + 1);
        }
        // Index 0 is a real winner, so only -1 means that both still stand.
        if (winner != -1) {
            return winner;
        }
    }
    return -1;
}

} // namespace

std::int32_t fight(Console& console, std::span<HeroSlot> slots, std::int32_t first,
                   std::int32_t second, GameEvents* events, FightPlayers players) {
    if (const auto refusal = refusalOf(slots, first, second)) {
        console.write("You have chosen incorect Heroes\n\n");
        if (events != nullptr) {
            // The numbers as typed: the caller took one from each.
            events->fightRefused(wrappingAdd(first, 1), wrappingAdd(second, 1), *refusal);
        }
        return -1;
    }
    // Both indices name slots here, so their slot numbers cannot overflow.
    Hero* const firstHero = &*slots[static_cast<std::size_t>(first)];
    Hero* const secondHero = &*slots[static_cast<std::size_t>(second)];
    if (events != nullptr) {
        events->fightBegun(first + 1, second + 1);
    }
    // Each Fighter refers to the hero inside its slot, so damage carries over from exchange to
    // exchange and stays in the slot until restoreHealth.
    const std::int32_t winner = runTurns(console, events, {*firstHero, first, players.first},
                                         {*secondHero, second, players.second});
    // -1 must skip the + 1, or a fight without a winner would return 0; a winner at index 2
    // returns 3.
    const std::int32_t winnerSlot = winner == -1 ? -1 : winner + 1;
    firstHero->restoreHealth();
    secondHero->restoreHealth();
    if (events != nullptr) {
        events->fightEnded(winner == -1 ? 0 : winnerSlot);
        events->healthRestored(first + 1, *firstHero);
        events->healthRestored(second + 1, *secondHero);
    }
    return winnerSlot;
}
