#pragma once

#include "hero/hero.hpp"
#include "hero/hero_kinds.hpp"
#include "questions/exchange_kind.hpp"
#include "questions/questions.hpp"

#include <cstdint>
#include <string_view>

// One hero striking another in an exchange. Slot numbers are 1-based, as the player names
// them; the damage is what the struck hero lost (0 when the strike did no harm).
struct Strike {
    ExchangeKind exchange;
    std::int32_t striker;
    std::int32_t struck;
    std::int32_t attack;
    std::int32_t attackBonus;
    std::int32_t defence;
    std::int32_t defenceBonus;
    std::int32_t damage;
    std::int32_t healthAfter;
};

// Why a choice of two heroes was refused, in the order the fight tests it: a number that names
// no slot, then a slot without a living hero (each the first number before the second), then
// the same slot twice. `slot` is the number at fault, as typed.
struct Refusal {
    enum class Reason { noSlot, noHero, sameSlot };
    Reason reason;
    std::int32_t slot;
};

constexpr std::string_view nameOf(Refusal::Reason reason) {
    switch (reason) {
    case Refusal::Reason::noSlot:
        return "noSlot";
    case Refusal::Reason::noHero:
        return "noHero";
    case Refusal::Reason::sameSlot:
        break;
    }
    return "sameSlot";
}

// What happens in a game, told where the game decides it, for a front end that draws the
// arena and the fight. The game's text says little of this (no strike is ever written), and a
// front end must never have to read it back out of the text. Nobody listens by default (the
// game is given no GameEvents at all), and the game then writes and reads exactly what it would
// without events, at no more cost than a test of a pointer. What the game asks at each read is
// told through asked() (see QuestionEvents).
class GameEvents : public QuestionEvents {
public:
    // The arena at start-up: its number of slots, all of them empty.
    virtual void arenaOpened(std::int32_t /*slots*/) {}
    // The race and class chosen for a new hero, before its Streinght and Agility are asked:
    // `values` is what the kind gives the hero on top of what is typed.
    virtual void kindChosen(Race /*race*/, HeroClass /*heroClass*/, const KindValues& /*values*/) {}
    // A new hero in slot number `slot`, replacing the slot's previous hero.
    virtual void heroPlaced(std::int32_t /*slot*/, Race /*race*/, HeroClass /*heroClass*/,
                            const Hero& /*hero*/) {}
    // A fight between two slot numbers whose choice was accepted.
    virtual void fightBegun(std::int32_t /*first*/, std::int32_t /*second*/) {}
    // A choice of two heroes refused ("You have chosen incorect Heroes"): the numbers as typed,
    // which need not name slots, and why. No fight begins.
    virtual void fightRefused(std::int32_t /*first*/, std::int32_t /*second*/,
                              const Refusal& /*why*/) {}
    // Turn 1 to 10 of the running fight, as its Health report is written.
    virtual void turnBegun(std::int32_t /*turn*/) {}
    // Only heroes that may strike in an exchange strike; the first hero strikes first.
    virtual void struck(const Strike& /*strike*/) {}
    // The winner's slot number, or 0 when ten turns passed without one.
    virtual void fightEnded(std::int32_t /*winner*/) {}
    // After the end of a fight, the first fighter's and then the second's.
    virtual void healthRestored(std::int32_t /*slot*/, const Hero& /*hero*/) {}
};
