#pragma once

#include "hero/hero.hpp"
#include "questions/exchange_kind.hpp"

#include <cstdint>

// What the player of a hero sees when the game asks for the hero's bonus: the exchange and the
// turn (1 to 10), the hero asked and the other one, each with its values and Health, and
// whether the hero asked was named first in the fight (the first hero to fall loses, even when
// both fall in one exchange). The other player's answer in the same exchange is not part of it.
struct BonusSituation {
    ExchangeKind exchange;
    std::int32_t turn;
    const Hero& hero;
    const Hero& other;
    bool heroIsFirst;
};

// Answers a hero's bonus questions in place of the keyboard: the answer is written after the
// prompt as a typed answer shows on a terminal, and nothing is read.
class BonusPlayer {
public:
    virtual ~BonusPlayer() = default;
    virtual std::int32_t answer(const BonusSituation& situation) = 0;
};

// The chances of winning the fight from here and of ten turns passing with both standing.
struct FightChances {
    double win = 0;
    double draw = 0;
};

// The computer's answer and what decided it: its chances attacking and defending here, the rest
// of the fight played out exchange by exchange with the computer choosing as well in each,
// against a player who may answer either way, each as likely.
struct ComputerChoice {
    std::int32_t answer;
    FightChances attacking;
    FightChances defending;
};

// The computer's answer, attackAnswer or defenceAnswer (combat/exchange_rules.hpp): the one
// with the better chance of winning the fight from here. Between two equal chances, the better
// chance of not losing; between equal ones again, the attack.
ComputerChoice computerChoice(const BonusSituation& situation);

inline std::int32_t computerAnswer(const BonusSituation& situation) {
    return computerChoice(situation).answer;
}

class ComputerPlayer : public BonusPlayer {
public:
    std::int32_t answer(const BonusSituation& situation) override {
        return computerAnswer(situation);
    }
};
