#pragma once

#include "combat/exchanges.hpp"
#include "hero/hero.hpp"
#include "hero/wrapping.hpp"
#include "questions/exchange_kind.hpp"

#include <cstdint>
#include <string_view>

// The rules of the three exchanges, in one table: the exchanges play by it, and the computer
// reads it to weigh its answers.

// Hero::classCode()'s values: (weapon bonus + 1) / 2 turns each class's two weapon bonuses
// (the Humans' one higher) into one number, Warior 5 and 6 into 3, Murderer 3 and 4 into 2,
// Wizard 1 and 2 into 1. A new weapon bonus in hero_kinds.hpp must keep that pairing.
inline constexpr std::int32_t wariorClass = 3;
inline constexpr std::int32_t murdererClass = 2;
inline constexpr std::int32_t wizardClass = 1;

// The answer that asks for the attack bonus; any other answer means defence. The computer
// answers the table's defence answer, as a front end offers it.
inline constexpr std::int32_t attackAnswer = bonusAnswers[0].answer;
inline constexpr std::int32_t defenceAnswer = bonusAnswers[1].answer;

struct Bonus {
    std::int32_t attack = 0;
    std::int32_t defence = 0;
};

constexpr bool isMurderer(std::int32_t classCode) {
    return classCode == murdererClass;
}
constexpr bool isNoMurderer(std::int32_t classCode) {
    return classCode != murdererClass;
}
constexpr bool isWizard(std::int32_t classCode) {
    return classCode == wizardClass;
}
constexpr bool isNoWizard(std::int32_t classCode) {
    return classCode != wizardClass;
}
constexpr bool always(std::int32_t) {
    return true;
}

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

    // The bonus of a hero of the class: by its answer when the exchange asks it, else fixed or
    // none. The asked class and the classes with a fixed bonus never overlap.
    constexpr Bonus bonusOf(std::int32_t classCode, bool attacks) const {
        if (classCode == askedClass) {
            return attacks ? Bonus{chosenBonus, 0} : Bonus{0, chosenBonus};
        }
        if (hasFixedBonus(classCode)) {
            return {fixedAttack, fixedDefence};
        }
        return {};
    }

    // The sum a strike deals when it is above 0, in the game's wrapping arithmetic.
    std::int32_t strikeSum(const Hero& striker, Bonus strikerBonus, const Hero& struck,
                           Bonus struckBonus) const {
        return wrappingSub(
            wrappingSub(wrappingAdd((striker.*attack)(), strikerBonus.attack), struckBonus.defence),
            (struck.*defence)());
    }
};

// The second prompt of the direct exchange alone opens with a blank: that is part of the
// game's fixed text. With the answers piped in (no echo) it is what parts the two prompts on
// their shared line, ": Choose"; the other exchanges run theirs together, ":Choose".
inline constexpr ExchangeRules directRules{
    ExchangeKind::direct,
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

inline constexpr ExchangeRules specialRules{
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
inline constexpr ExchangeRules magicRules{
    ExchangeKind::magic,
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

constexpr const ExchangeRules& rulesOf(ExchangeKind exchange) {
    switch (exchange) {
    case ExchangeKind::direct:
        return directRules;
    case ExchangeKind::special:
        return specialRules;
    case ExchangeKind::magic:
        break;
    }
    return magicRules;
}
