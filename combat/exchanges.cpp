#include "combat/exchanges.hpp"

#include "hero/wrapping.hpp"

#include <optional>
#include <string_view>

namespace {

// Hero::classCode()'s values: (weapon bonus + 1) / 2 turns each class's two weapon bonuses
// (the Humans' one higher) into one number, Warior 5 and 6 into 3, Murderer 3 and 4 into 2,
// Wizard 1 and 2 into 1. A new weapon bonus in hero_kinds.hpp must keep that pairing.
constexpr std::int32_t wariorClass = 3;
constexpr std::int32_t murdererClass = 2;
constexpr std::int32_t wizardClass = 1;

// The answer that asks for the attack bonus; any other answer means defence.
constexpr std::int32_t attackAnswer = bonusAnswers[0].answer;

// What tells the three exchanges apart.
struct ExchangeRules {
    ExchangeKind kind;
    std::int32_t (Hero::*attack)() const;
    std::int32_t (Hero::*defence)() const;
    std::int32_t askedClass;
    std::string_view firstOpening;
    std::string_view secondOpening;
    std::string_view afterNumber;
    bool (*hasFixedBonus)(std::int32_t classCode);
    std::int32_t fixedAttack;
    std::int32_t fixedDefence;
    bool (*strikes)(std::int32_t classCode);
};

bool isMurderer(std::int32_t classCode) {
    return classCode == murdererClass;
}
bool isNoMurderer(std::int32_t classCode) {
    return classCode != murdererClass;
}
bool isWizard(std::int32_t classCode) {
    return classCode == wizardClass;
}
bool isNoWizard(std::int32_t classCode) {
    return classCode != wizardClass;
}
bool always(std::int32_t) {
    return true;
}

// The second prompt of the direct exchange alone opens with a blank: that is part of the
// game's fixed text. With the answers piped in (no echo) it is what parts the two prompts on
// their shared line, ": Choose"; the other exchanges run theirs together, ":Choose".
constexpr ExchangeRules directRules{ExchangeKind::direct,
                                    &Hero::directAttack,
                                    &Hero::directDefence,
                                    wariorClass,
                                    "Choose The bonus for ",
                                    " Choose The bonus for ",
                                    " Warior + 4 Attack or Defence (4 for Atack , else Defence) :",
                                    isMurderer,
                                    -1,
                                    1,
                                    isNoWizard};

constexpr ExchangeRules specialRules{
    ExchangeKind::special,
    &Hero::specialAttack,
    &Hero::specialDefence,
    murdererClass,
    "Choose The bonus for ",
    "Choose The bonus for ",
    " Murderer + 4 Attack or Defence (4 for Atack , else Defence) :",
    isNoMurderer,
    -2,
    2,
    always};

// A Murderer gets only a defence bonus here; its attack bonus stays 0 (no Murderer strikes).
constexpr ExchangeRules magicRules{ExchangeKind::magic,
                                   &Hero::magicAttack,
                                   &Hero::magicDefence,
                                   wizardClass,
                                   "Choose The bonus for ",
                                   "Choose The bonus for ",
                                   " Magic + 4 Attack or Defence (4 for Atack , else Defence) :",
                                   isMurderer,
                                   0,
                                   1,
                                   isWizard};

// Each bonus prompt names the answers of the table, in the same words.
constexpr bool namesTheAnswers(const ExchangeRules& rules) {
    for (const Answer& answer : bonusAnswers) {
        if (rules.afterNumber.find(answer.text) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}
static_assert(namesTheAnswers(directRules) && namesTheAnswers(specialRules) &&
              namesTheAnswers(magicRules));

struct Bonus {
    std::int32_t attack = 0;
    std::int32_t defence = 0;
};

// One read for the three exchanges' bonus prompts, out of line: the exchanges stay as tight
// as they were without questions.
[[gnu::noinline]] std::optional<std::int32_t> readBonus(Console& console, GameEvents* events,
                                                        std::string_view opening, std::int32_t slot,
                                                        std::string_view afterNumber,
                                                        ExchangeKind exchange) {
    return console.readNumber(opening, slot, afterNumber,
                              askOf(events, {QuestionKind::bonus, slot, exchange}));
}

// The rules are template arguments so that each exchange is compiled with its own rules
// folded in: a long tournament runs millions of exchanges.

// The asked class and the classes with a fixed bonus never overlap within an exchange, so
// working hero by hero keeps the order of the prompts: first hero, then second.
template <const ExchangeRules& rules>
Bonus bonusOf(Console& console, GameEvents* events, const Fighter& fighter,
              std::string_view opening) {
    const std::int32_t classCode = fighter.hero.classCode();
    if (classCode == rules.askedClass) {
        // No answer at all (input ended) counts as the defence choice.
        if (readBonus(console, events, opening, wrappingAdd(fighter.index, 1), rules.afterNumber,
                      rules.kind) == attackAnswer) {
            return {chosenBonus, 0};
        }
        return {0, chosenBonus};
    }
    if (rules.hasFixedBonus(classCode)) {
        return {rules.fixedAttack, rules.fixedDefence};
    }
    return {};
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
    const std::int32_t attack = (striker.hero.*rules.attack)();
    const std::int32_t defence = (struck.hero.*rules.defence)();
    const std::int32_t damage = wrappingSub(
        wrappingSub(wrappingAdd(attack, strikerBonus.attack), struckBonus.defence), defence);
    if (damage > 0) {
        struck.hero.takeDamage(damage);
    }
    if (events != nullptr) [[unlikely]] {
        tellStrike(*events,
                   {rules.kind, striker.index, struck.index, attack, strikerBonus.attack, defence,
                    struckBonus.defence, damage > 0 ? damage : 0, struck.hero.health});
    }
}

template <const ExchangeRules& rules>
std::int32_t exchange(Console& console, GameEvents* events, Fighter first, Fighter second) {
    const Bonus firstBonus = bonusOf<rules>(console, events, first, rules.firstOpening);
    const Bonus secondBonus = bonusOf<rules>(console, events, second, rules.secondOpening);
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

std::int32_t directExchange(Console& console, Fighter first, Fighter second, GameEvents* events) {
    return exchange<directRules>(console, events, first, second);
}

std::int32_t specialExchange(Console& console, Fighter first, Fighter second, GameEvents* events) {
    return exchange<specialRules>(console, events, first, second);
}

std::int32_t magicExchange(Console& console, Fighter first, Fighter second, GameEvents* events) {
    return exchange<magicRules>(console, events, first, second);
}
