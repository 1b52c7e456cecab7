/*
 * Weighs a hero's two bonus answers by searching the rest of the fight to its end, changing
 * neither hero. The exchange and turn become one step number, and a Duel is asked for the chances
 * at that step with each answer. Inside it, withAnswer averages over the other player's possible
 * answers, after applies both strikes, and best picks the computer's stronger answer at the next
 * step, calling withAnswer again until a hero falls or the steps run out. Both questions share the
 * Duel's memo, so positions met under the first answer are not searched again under the second.
 */
#include "combat/computer_player.hpp"

#include "combat/exchange_rules.hpp"
#include "hero/wrapping.hpp"

#include <array>
#include <cstddef>
#include <unordered_map>

namespace {

// Must stay equal to maxTurns in combat/fight.hpp, or the search ends at a different turn than the
// fight.
constexpr std::int32_t turns = 10;
// The position here is the step's remainder by 3; that 3 is written out in the step arithmetic
// below, so a longer list needs it changed too.
constexpr std::array<ExchangeKind, 3> turnOrder = {ExchangeKind::direct, ExchangeKind::special,
                                                   ExchangeKind::magic};
constexpr std::int32_t steps = turns * static_cast<std::int32_t>(turnOrder.size());

// Chances are sums of halves, exact in a double for a whole fight; the tolerance only guards
// the comparison.
constexpr double tolerance = 1e-12;

using Chances = FightChances;

// Strict: chances equal within the tolerance give false, so the caller's current choice stands.
bool better(Chances a, Chances b) {
    if (a.win > b.win + tolerance) {
        return true;
    }
    return a.win > b.win - tolerance && a.draw > b.draw + tolerance;
}

Chances average(Chances a, Chances b) {
    return {(a.win + b.win) / 2, (a.draw + b.draw) / 2};
}

// The rest of one fight, from the computer's side: each exchange's outcome worked out by the
// exchanges' rules from both heroes' values and Health.
class Duel {
public:
    Duel(const Hero& hero, const Hero& other, bool heroIsFirst)
        : me(hero), them(other), meFirst(heroIsFirst), myClass(hero.classCode()),
          theirClass(other.classCode()) {}

    // The chances at step (0-based, three a turn) with the computer's answer there fixed.
    Chances withAnswer(std::int32_t step, std::int32_t myHealth, std::int32_t theirHealth,
                       bool attacks) {
        const ExchangeRules& rules = rulesOf(turnOrder[static_cast<std::size_t>(step % 3)]);
        // bonusOf ignores the answer of a class that is not asked, so one evaluation is enough and
        // the false passed here has no effect.
        if (rules.askedClass != theirClass) {
            return after(rules, step, myHealth, theirHealth, attacks, false);
        }
        return average(after(rules, step, myHealth, theirHealth, attacks, true),
                       after(rules, step, myHealth, theirHealth, attacks, false));
    }

private:
    // Only what changes during a Duel is in the key; the heroes, their classes and who is first
    // are fixed for its lifetime.
    struct Key {
        std::int32_t step;
        std::int32_t myHealth;
        std::int32_t theirHealth;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            const auto mix = [](std::uint64_t a, std::uint32_t b) {
                return (a ^ b) * 0x100000001b3ULL;
            };
            std::uint64_t hash = 0xcbf29ce484222325ULL;
            hash = mix(hash, static_cast<std::uint32_t>(key.step));
            hash = mix(hash, static_cast<std::uint32_t>(key.myHealth));
            hash = mix(hash, static_cast<std::uint32_t>(key.theirHealth));
            return static_cast<std::size_t>(hash);
        }
    };

    // The chances at the start of a step with both heroes standing, the computer answering as
    // well as it can wherever it is asked.
    Chances best(std::int32_t step, std::int32_t myHealth, std::int32_t theirHealth) {
        // All 30 steps are played with both standing: a certain draw.
        if (step == steps) {
            return {0, 1};
        }
        const Key key{step, myHealth, theirHealth};
        if (const auto known = memo.find(key); known != memo.end()) {
            return known->second;
        }
        const ExchangeRules& rules = rulesOf(turnOrder[static_cast<std::size_t>(step % 3)]);
        Chances chances = withAnswer(step, myHealth, theirHealth, true);
        // When the computer's class is not asked, its answer changes nothing and the attacking
        // result already holds.
        if (rules.askedClass == myClass) {
            const Chances defending = withAnswer(step, myHealth, theirHealth, false);
            if (better(defending, chances)) {
                chances = defending;
            }
        }
        memo.emplace(key, chances);
        return chances;
    }

    // The exchange at step played with both answers given, and the chances after it.
    Chances after(const ExchangeRules& rules, std::int32_t step, std::int32_t myHealth,
                  std::int32_t theirHealth, bool iAttack, bool theyAttack) {
        const Bonus mine = rules.bonusOf(myClass, iAttack);
        const Bonus theirs = rules.bonusOf(theirClass, theyAttack);
        const auto dealt = [&rules](std::int32_t strikerClass, const Hero& striker,
                                    Bonus strikerBonus, const Hero& struck, Bonus struckBonus) {
            if (!rules.strikes(strikerClass)) {
                return 0;
            }
            const std::int32_t sum = rules.strikeSum(striker, strikerBonus, struck, struckBonus);
            return sum > 0 ? sum : 0;
        };
        // Both losses are worked out before either fall is tested, because a felled second hero
        // still strikes back.
        const std::int32_t myAfter =
            wrappingSub(myHealth, dealt(theirClass, them, theirs, me, mine));
        const std::int32_t theirAfter =
            wrappingSub(theirHealth, dealt(myClass, me, mine, them, theirs));
        // The first hero's fall decides first.
        const bool firstFell = meFirst ? myAfter <= 0 : theirAfter <= 0;
        const bool secondFell = meFirst ? theirAfter <= 0 : myAfter <= 0;
        if (firstFell || secondFell) {
            // If both fall, the computer loses as first hero (firstFell is true, so iWin is false)
            // and wins as second.
            const bool iWin = meFirst ? !firstFell : firstFell;
            return {iWin ? 1.0 : 0.0, 0};
        }
        return best(step + 1, myAfter, theirAfter);
    }

    // References, so both heroes must outlive the Duel.
    const Hero& me;
    const Hero& them;
    bool meFirst;
    std::int32_t myClass;
    std::int32_t theirClass;
    std::unordered_map<Key, Chances, KeyHash> memo;
};

std::int32_t stepOf(ExchangeKind exchange, std::int32_t turn) {
    std::int32_t index = 0;
    while (turnOrder[static_cast<std::size_t>(index)] != exchange) {
        ++index;
    }
    // Clamping keeps the step within 0 to 29, since best stops only at exactly 30. Magic in turn 2
    // gives (2 - 1) * 3 + 2 = 5; turn 12 counts as 10.
    const std::int32_t clampedTurn = turn < 1 ? 1 : (turn > turns ? turns : turn);
    return (clampedTurn - 1) * 3 + index;
}

} // namespace

ComputerChoice computerChoice(const BonusSituation& situation) {
    Duel duel(situation.hero, situation.other, situation.heroIsFirst);
    const std::int32_t step = stepOf(situation.exchange, situation.turn);
    const std::int32_t myHealth = situation.hero.health;
    const std::int32_t theirHealth = situation.other.health;
    const Chances attacking = duel.withAnswer(step, myHealth, theirHealth, true);
    const Chances defending = duel.withAnswer(step, myHealth, theirHealth, false);
    return {better(defending, attacking) ? defenceAnswer : attackAnswer, attacking, defending};
}
