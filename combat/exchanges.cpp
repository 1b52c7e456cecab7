#include "combat/exchanges.hpp"

#include "combat/exchange_rules.hpp"
#include "hero/wrapping.hpp"

#include <optional>
#include <string_view>

namespace {

// The answer to an asked hero's bonus question: read from the console (none once it is
// closed), or else its player's, written after the prompt with a line end as a typed answer
// shows on a terminal. Once the console is closed the game only unwinds, and no player is
// asked. Out of line, one for the three exchanges: they stay as tight as they were without
// questions.
[[gnu::noinline]] std::optional<std::int32_t> answerOf(Console& console, GameEvents* events,
                                                       const ExchangeRules& rules,
                                                       const Fighter& fighter, const Fighter& other,
                                                       bool isFirst, std::int32_t turn) {
    const std::string_view opening = isFirst ? rules.firstOpening : rules.secondOpening;
    const std::int32_t slot = wrappingAdd(fighter.index, 1);
    if (fighter.player == nullptr) {
        return console.readNumber(opening, slot, rules.afterNumber,
                                  askOf(events, {QuestionKind::bonus, slot, rules.kind}));
    }
    if (!console.isOpen()) {
        return std::nullopt;
    }
    const std::int32_t answer =
        fighter.player->answer({rules.kind, turn, fighter.hero, other.hero, isFirst});
    console.write(opening);
    console.write(slot);
    console.write(rules.afterNumber);
    console.write(answer);
    console.endLine();
    return answer;
}

// The rules are template arguments so that each exchange is compiled with its own rules
// folded in: a long tournament runs millions of exchanges.

// The asked class and the classes with a fixed bonus never overlap within an exchange, so
// working hero by hero keeps the order of the prompts: first hero, then second.
template <const ExchangeRules& rules>
Bonus bonusOf(Console& console, GameEvents* events, const Fighter& fighter, const Fighter& other,
              bool isFirst, std::int32_t turn) {
    const std::int32_t classCode = fighter.hero.classCode();
    if (classCode != rules.askedClass) {
        return rules.bonusOf(classCode, false);
    }
    // No answer at all (input ended) counts as the defence choice.
    return rules.bonusOf(
        classCode, answerOf(console, events, rules, fighter, other, isFirst, turn) == attackAnswer);
}

// Out of line, so that a game nobody listens to runs the strikes as tight as without events.
// The strike comes with 0-based indices, told as slot numbers.
[[gnu::noinline]] void tellStrike(GameEvents& events, Strike strike) {
    strike.striker = wrappingAdd(strike.striker, 1);
    strike.struck = wrappingAdd(strike.struck, 1);
    events.struck(strike);
}

template <const ExchangeRules& rules>
[[gnu::always_inline]] inline void strike(GameEvents* events, const Fighter& striker,
                                          const Bonus& strikerBonus, const Fighter& struck,
                                          const Bonus& struckBonus) {
    if (!rules.strikes(striker.hero.classCode())) {
        return;
    }
    const std::int32_t damage =
        rules.strikeSum(striker.hero, strikerBonus, struck.hero, struckBonus);
    if (damage > 0) {
        struck.hero.takeDamage(damage);
    }
    if (events != nullptr) [[unlikely]] {
        tellStrike(*events,
                   {rules.kind, striker.index, struck.index, (striker.hero.*rules.attack)(),
                    strikerBonus.attack, (struck.hero.*rules.defence)(), struckBonus.defence,
                    damage > 0 ? damage : 0, struck.hero.health});
    }
}

template <const ExchangeRules& rules>
std::int32_t exchange(Console& console, GameEvents* events, const Fighter& first,
                      const Fighter& second, std::int32_t turn) {
    const Bonus firstBonus = bonusOf<rules>(console, events, first, second, true, turn);
    const Bonus secondBonus = bonusOf<rules>(console, events, second, first, false, turn);
    // The second hero strikes back even when the first strike has felled it.
    strike<rules>(events, first, firstBonus, second, secondBonus);
    strike<rules>(events, second, secondBonus, first, firstBonus);
    if (!first.hero.isAlive()) {
        return second.index;
    }
    if (!second.hero.isAlive()) {
        return first.index;
    }
    return -1;
}

} // namespace

std::int32_t directExchange(Console& console, Fighter first, Fighter second, GameEvents* events,
                            std::int32_t turn) {
    return exchange<directRules>(console, events, first, second, turn);
}

std::int32_t specialExchange(Console& console, Fighter first, Fighter second, GameEvents* events,
                             std::int32_t turn) {
    return exchange<specialRules>(console, events, first, second, turn);
}

std::int32_t magicExchange(Console& console, Fighter first, Fighter second, GameEvents* events,
                           std::int32_t turn) {
    return exchange<magicRules>(console, events, first, second, turn);
}
