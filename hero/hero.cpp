/*
 * Builds a fighter, either from two typed numbers or from given values, then changes and prints
 * its statistics. Sums wrap at 32 bits rather than overflow, and no method checks a range, so
 * negative statistics are possible.
 */
#include "hero/hero.hpp"

#include "hero/wrapping.hpp"

#include <string_view>

namespace {
// The Ogre kinds add 10 to this; restoreHealth repeats both totals as literals, so change them
// together.
constexpr std::int32_t startingHealth = 50;
} // namespace

Hero::Hero(Console& console, QuestionEvents* questions)
    : streinght(0), agility(0), magic(0), health(startingHealth), weapon(), armor(0) {
    console.write("Enter Hero parametrics (Streinght + Agility + Magic < 20 ) : \n");
    // Once input has ended the console answers no number; 0 keeps every field defined.
    streinght =
        console.readNumber("Streinght : ", askOf(questions, {QuestionKind::streinght})).value_or(0);
    agility =
        console.readNumber("Agility : ", askOf(questions, {QuestionKind::agility})).value_or(0);
    console.endLine();
    // Typing 8 and 7 leaves 5; typing 15 and 10 is accepted and leaves -5.
    magic = wrappingSub(wrappingSub(statBudget, streinght), agility);
}

Hero::Hero(std::int32_t heroStreinght, std::int32_t heroAgility, std::int32_t heroMagic,
           std::int32_t heroHealth, const Weapon& heroWeapon, std::int32_t heroArmor)
    : streinght(heroStreinght), agility(heroAgility), magic(heroMagic), health(heroHealth),
      weapon(heroWeapon), armor(heroArmor) {}

void Hero::setWeapon(const Weapon& newWeapon) {
    weapon = newWeapon;
}

void Hero::addStats(std::int32_t streinghtDelta, std::int32_t agilityDelta, std::int32_t magicDelta,
                    std::int32_t healthDelta, std::int32_t bonusDelta, std::int32_t armorDelta) {
    streinght = wrappingAdd(streinght, streinghtDelta);
    agility = wrappingAdd(agility, agilityDelta);
    magic = wrappingAdd(magic, magicDelta);
    health = wrappingAdd(health, healthDelta);
    // Lands on the weapon held now, so setWeapon must come first or it would overwrite the
    // addition: 5 + 1 gives 6, which classCode still reads as 3.
    weapon.bonus = wrappingAdd(weapon.bonus, bonusDelta);
    armor = wrappingAdd(armor, armorDelta);
}

void Hero::takeDamage(std::int32_t amount) {
    // Health may pass below zero: 5 less 8 is -3, which isAlive counts as dead.
    health = wrappingSub(health, amount);
}

void Hero::restoreHealth() {
    health = armor == 0 ? 60 : 50;
}

void Hero::printStats(Console& console) const {
    const auto line = [&console](std::string_view label, std::int32_t value) {
        console.write(label);
        console.write(value);
        console.endLine();
    };
    line(" Streinght : ", streinght);
    line(" Agility : ", agility);
    line(" Magic : ", magic);
    line(" Health : ", health);
    // The helper takes only a number, so the weapon line is put together by hand.
    console.write(" Weapon : ");
    weapon.print(console);
    console.endLine();
    line(" Armor : Plate +", armor);
}
