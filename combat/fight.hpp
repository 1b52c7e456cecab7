#pragma once

#include "combat/computer_player.hpp"
#include "combat/game_events.hpp"
#include "console/console.hpp"
#include "hero/hero.hpp"

#include <cstdint>
#include <optional>
#include <span>

// A slot cell of the arena: a hero, or none.
using HeroSlot = std::optional<Hero>;

// A slot is empty unless it holds a living hero.
inline bool holdsLivingHero(const HeroSlot& slot) {
    return slot && slot->isAlive();
}

// The turns a fight lasts at most; after the last one it ends with no winner.
inline constexpr std::int32_t maxTurns = 10;

// Lets the heroes in slots[first] and slots[second] (0-based indices) fight for at most
// maxTurns turns. Refuses, with a message and -1, an index outside the slots, a slot without a
// living hero, or the same slot twice. Otherwise both heroes get their health back at the end and
// the result is the winner's slot number (index + 1), or -1 when nobody won. An accepted fight
// is told to events, when there are any, from its beginning to the restored Health; a refused
// one as refused.
//
// Each hero's bonus questions are read from the console, or answered by its player when it
// has one (the computer, say).
struct FightPlayers {
    BonusPlayer* first = nullptr;
    BonusPlayer* second = nullptr;
};
std::int32_t fight(Console& console, std::span<HeroSlot> slots, std::int32_t first,
                   std::int32_t second, GameEvents* events = nullptr, FightPlayers players = {});
