#pragma once

#include "console/console.hpp"
#include "hero/weapon.hpp"
#include "hero/wrapping.hpp"
#include "questions/questions.hpp"

#include <cstdint>

// What a hero's Streinght, Agility and Magic add up to as typed: Magic is what the first two
// leave of it.
inline constexpr std::int32_t statBudget = 20;

// Identifiers keep the game's own spelling on purpose (streinght, Warior, choise, choise1,
// aPlayer, a1 and the rest, here and in the layers above): they are the game's names, not
// slips to correct.
//
// One fighter. A hero is built once and then kept by the arena; it is moved into its slot,
// never copied. After construction only its health changes.
class Hero {
public:
    std::int32_t streinght;
    std::int32_t agility;
    std::int32_t magic;
    std::int32_t health;
    Weapon weapon;
    std::int32_t armor;

    // Interactive creation: asks for Streinght and Agility, each named to questions when given;
    // magic is what is left of 20.
    explicit Hero(Console& console, QuestionEvents* questions = nullptr);
    // Creation from values; no console input or output.
    Hero(std::int32_t heroStreinght, std::int32_t heroAgility, std::int32_t heroMagic,
         std::int32_t heroHealth, const Weapon& heroWeapon, std::int32_t heroArmor);

    Hero(const Hero&) = delete;
    Hero& operator=(const Hero&) = delete;
    Hero(Hero&&) = default;
    Hero& operator=(Hero&&) = default;
    ~Hero() = default;

    void setWeapon(const Weapon& newWeapon);
    void addStats(std::int32_t streinghtDelta, std::int32_t agilityDelta, std::int32_t magicDelta,
                  std::int32_t healthDelta, std::int32_t bonusDelta, std::int32_t armorDelta);

    std::int32_t directAttack() const { return wrappingAdd(streinght, weapon.bonus); }
    std::int32_t directDefence() const { return wrappingAdd(streinght, armor); }
    std::int32_t specialAttack() const { return wrappingAdd(agility, weapon.bonus); }
    std::int32_t specialDefence() const { return wrappingAdd(agility, armor); }
    std::int32_t magicAttack() const { return magic; }
    std::int32_t magicDefence() const { return magic; }

    bool isAlive() const { return health > 0; }
    void takeDamage(std::int32_t amount);
    // 60 for a hero without armor (the Ogre kinds), 50 for any other: each kind's starting health.
    void restoreHealth();

    // The hero class, read back from the weapon bonus: 3 Warior, 2 Murderer, 1 Wizard,
    // anything else none (0 for the placeholder hero).
    std::int32_t classCode() const { return wrappingAdd(weapon.bonus, 1) / 2; }

    // Six statistic lines, each closed by a line end.
    void printStats(Console& console) const;
};
