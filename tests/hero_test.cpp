/*
 * Checks how a hero gets its numbers and how they behave afterwards. Typed answers pass through a
 * scripted console into the creation dialogue, the kind then adds its own values and weapon, and
 * the tests compare the resulting fields, the exact transcript and any input left over. Other
 * tests skip the dialogue and build heroes from explicit numbers, to pin down the attack, defence,
 * health and class code arithmetic, including wrap-around at the 32-bit limits. The rest cover the
 * printed listing and the rule that heroes never share a weapon.
 */
#include "hero/hero.hpp"
#include "hero/hero_kinds.hpp"
#include "hero/weapon.hpp"
#include "scripted_console.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

constexpr std::int32_t maxInt = 2147483647;
// Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign
// applies only after the literal has its type.
constexpr std::int32_t minInt = -2147483647 - 1;

// Gives every kind the same signature, so that a table row can hold its construction as a
// std::function. The dialogue runs while the kind is constructed; the move into a plain Hero reads
// no input, so the questions are asked once.
template <class Kind>
Hero build(Console& console) {
    Kind kind(console);
    return Hero(std::move(kind));
}

// One typed pair and the hero expected from it. Magic is never typed: it is 20 less both typed
// numbers, taken before the kind's additions. For an Ogre typed "2 3", magic is 20 - 2 - 3 = 15
// although streinght ends at 5; an Elf's 15 then gains 1.
struct KindCase {
    std::string name;
    std::function<Hero(Console&)> make;
    std::string typed;
    std::int32_t streinght, agility, magic, health;
    std::string weaponName;
    std::int32_t bonus, armor, classCode;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase. The typed text is printed too because several rows share a name.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name << " typed \"" << c.typed << '"';
}

class KindConstruction : public testing::TestWithParam<KindCase> {};

TEST_P(KindConstruction, GivesTheKindsWeaponAndAdditions) {
    const KindCase& c = GetParam();
    // The extra 99 is a sentinel: a third read during construction would consume it and fail the
    // check on unread input.
    ScriptedConsole s(c.typed + " 99");
    const Hero hero = c.make(s.console);
    EXPECT_EQ(hero.streinght, c.streinght);
    EXPECT_EQ(hero.agility, c.agility);
    EXPECT_EQ(hero.magic, c.magic);
    EXPECT_EQ(hero.health, c.health);
    EXPECT_EQ(hero.weapon.name, c.weaponName);
    EXPECT_EQ(hero.weapon.bonus, c.bonus);
    EXPECT_EQ(hero.armor, c.armor);
    EXPECT_EQ(hero.classCode(), c.classCode);
    // The construction asks exactly the two questions of the interactive creation.
    EXPECT_EQ(s.written(), "Enter Hero parametrics (Streinght + Agility + Magic < 20 ) : \n"
                           "Streinght : Agility : \n");
    EXPECT_EQ(s.unread(), "99");
}

// In the limit rows, maxInt + 3 wraps to minInt + 2 for the Ogre's streinght. Two typed minimums
// cancel out in magic, since 20 + 2^32 wraps back to 20.
INSTANTIATE_TEST_SUITE_P(
    AllNineKinds, KindConstruction,
    testing::Values(
        // Typed 2 and 3 for every kind.
        KindCase{"HumanWarior", build<HumanWarior>, "2 3", 2, 3, 15, 50, "Wong Sword", 6, 5, 3},
        KindCase{"HumanMurderer", build<HumanMurderer>, "2 3", 2, 3, 15, 50, "Kama", 4, 3, 2},
        KindCase{"HumanWizard", build<HumanWizard>, "2 3", 2, 3, 15, 50, "Kama", 2, 2, 1},
        KindCase{"ElfWarior", build<ElfWarior>, "2 3", 2, 4, 16, 50, "Wong Sword", 5, 4, 3},
        KindCase{"ElfMurderer", build<ElfMurderer>, "2 3", 2, 4, 16, 50, "Kama", 3, 2, 2},
        KindCase{"ElfWizard", build<ElfWizard>, "2 3", 2, 4, 16, 50, "Kama", 1, 1, 1},
        KindCase{"OgreWarior", build<OgreWarior>, "2 3", 5, 3, 15, 60, "Wong Sword", 5, 0, 3},
        KindCase{"OgreMurderer", build<OgreMurderer>, "2 3", 5, 3, 15, 60, "Kama", 3, 0, 2},
        KindCase{"OgreWizard", build<OgreWizard>, "2 3", 5, 3, 15, 60, "Kama", 1, 0, 1},
        // Worked values.
        KindCase{"HumanWarior", build<HumanWarior>, "7 5", 7, 5, 8, 50, "Wong Sword", 6, 5, 3},
        KindCase{"ElfWizard", build<ElfWizard>, "3 4", 3, 5, 14, 50, "Kama", 1, 1, 1},
        KindCase{"OgreMurderer", build<OgreMurderer>, "10 10", 13, 10, 0, 60, "Kama", 3, 0, 2},
        // Nothing validates the typed numbers.
        KindCase{"HumanMurderer", build<HumanMurderer>, "15 10", 15, 10, -5, 50, "Kama", 4, 3, 2},
        KindCase{"HumanWizard", build<HumanWizard>, "0 0", 0, 0, 20, 50, "Kama", 2, 2, 1},
        KindCase{"ElfMurderer", build<ElfMurderer>, "-3 4", -3, 5, 20, 50, "Kama", 3, 2, 2},
        // At the 32-bit limits every sum wraps around.
        KindCase{"OgreWarior", build<OgreWarior>, "2147483647 0", minInt + 2, 0, minInt + 21, 60,
                 "Wong Sword", 5, 0, 3},
        KindCase{"ElfWarior", build<ElfWarior>, "0 2147483647", 0, minInt, minInt + 22, 50,
                 "Wong Sword", 5, 4, 3},
        KindCase{"HumanWarior", build<HumanWarior>, "-2147483648 -2147483648", minInt, minInt, 20,
                 50, "Wong Sword", 6, 5, 3},
        KindCase{"OgreWizard", build<OgreWizard>, "-2147483648 1", minInt + 3, 1, minInt + 19, 60,
                 "Kama", 1, 0, 1}));

TEST(InteractiveCreation, StartsWithTheDefaultWeaponAndNoArmor) {
    ScriptedConsole s("4 6");
    const Hero hero(s.console);
    EXPECT_EQ(hero.weapon.name, "Stick");
    EXPECT_EQ(hero.weapon.bonus, 0);
    EXPECT_EQ(hero.health, 50);
    EXPECT_EQ(hero.armor, 0);
    EXPECT_EQ(hero.magic, 10);
}

// The second read finds no input, so agility becomes 0 and magic is still computed, 20 - 7 - 0 =
// 13. Its prompt is written once, with no retry.
TEST(InteractiveCreation, EndOfInputLeavesDefinedValues) {
    ScriptedConsole s("7");
    const Hero hero(s.console);
    EXPECT_EQ(hero.streinght, 7);
    EXPECT_EQ(hero.agility, 0);
    EXPECT_EQ(hero.magic, 13);
    EXPECT_EQ(s.written(), "Enter Hero parametrics (Streinght + Agility + Magic < 20 ) : \n"
                           "Streinght : Agility : \n");
}

// The 4 stands on a new line because a bad word drops the rest of its own. Only the agility prompt
// repeats; the accepted 3 is kept.
TEST(InteractiveCreation, BadTokenAsksTheSameQuestionAgain) {
    ScriptedConsole s("3 x\n4");
    const Hero hero(s.console);
    EXPECT_EQ(hero.agility, 4);
    EXPECT_EQ(s.written(), "Enter Hero parametrics (Streinght + Agility + Magic < 20 ) : \n"
                           "Streinght : Agility : Agility : \n");
}

// The expected codes follow (bonus + 1) / 2, with a wrapping sum and division towards zero. Bonus
// 6 gives 7 / 2 = 3 and -2 gives -1 / 2 = 0, while maxInt wraps to minInt before it is halved. A
// change to a weapon's bonus can therefore change the hero's class.
TEST(ClassCode, ReadBackFromTheWeaponBonus) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0},   {1, 1},   {2, 1},
        {3, 2},   {4, 2},   {5, 3},
        {6, 3},   {-1, 0},  {-2, 0},
        {-3, -1}, {-4, -1}, {maxInt, -1073741824},
        {7, 4},   {8, 4},   {minInt, -1073741823}};
    for (const auto& [bonus, code] : cases) {
        const Hero hero(0, 0, 0, 1, Weapon("w", bonus), 0);
        EXPECT_EQ(hero.classCode(), code) << "bonus " << bonus;
    }
}

// The weapon bonus counts in direct and special attacks and armor in the matching defences, while
// magic uses neither: 10 + 3 = 13 to attack and 10 + 7 = 17 to defend.
TEST(HeroValues, AttackAndDefenceCombineWeaponAndArmor) {
    const Hero hero(10, 20, 30, 50, Weapon("w", 3), 7);
    EXPECT_EQ(hero.directAttack(), 13);
    EXPECT_EQ(hero.specialAttack(), 23);
    EXPECT_EQ(hero.magicAttack(), 30);
    EXPECT_EQ(hero.directDefence(), 17);
    EXPECT_EQ(hero.specialDefence(), 27);
    EXPECT_EQ(hero.magicDefence(), 30);
    // One step past each limit: maxInt + 1 wraps to minInt, and minInt - 1 to maxInt.
    const Hero extreme(maxInt, minInt, 0, 50, Weapon("w", 1), -1);
    EXPECT_EQ(extreme.directAttack(), minInt);
    EXPECT_EQ(extreme.specialDefence(), maxInt);
}

TEST(HeroHealth, AliveOnlyAboveZero) {
    for (const auto& [health, alive] :
         {std::pair{1, true}, {0, false}, {-1, false}, {maxInt, true}, {minInt, false}}) {
        EXPECT_EQ(Hero(0, 0, 0, health, Weapon(), 0).isAlive(), alive) << health;
    }
}

// Negative damage heals, 50 - (-10) = 60, and minInt - 1 wraps to maxInt. Restoring overwrites
// health rather than adding to it, so 75 can drop to 60. Armor of exactly 0 selects 60; any other
// value, even -3, selects 50.
TEST(HeroHealth, DamageHasNoBoundsAndRestoreDependsOnArmorOnly) {
    struct Case {
        std::int32_t health, damage, afterDamage, armor, restored;
    };
    const Case cases[] = {{50, 70, -20, 0, 60}, {50, 70, -20, 5, 50},  {75, 0, 75, 0, 60},
                          {75, 0, 75, 1, 50},   {50, -10, 60, -3, 50}, {minInt, 1, maxInt, 0, 60}};
    for (const Case& c : cases) {
        Hero hero(1, 1, 1, c.health, Weapon(), c.armor);
        hero.takeDamage(c.damage);
        EXPECT_EQ(hero.health, c.afterDamage);
        hero.restoreHealth();
        EXPECT_EQ(hero.health, c.restored);
        EXPECT_TRUE(hero.isAlive());
    }
}

// The listing ends after the armor line; the blank line between heroes in an arena listing is not
// part of it.
TEST(HeroStats, PlaceholderListing) {
    ScriptedConsole s;
    Hero(0, 0, 0, 0, Weapon("none", 0), 0).printStats(s.console);
    EXPECT_EQ(s.written(), " Streinght : 0\n Agility : 0\n Magic : 0\n Health : 0\n"
                           " Weapon : none +0\n Armor : Plate +0\n");
}

// The plus sign is fixed text before the number, so a bonus of -2 reads "+-2".
TEST(HeroStats, NegativeNumbersKeepThePlusSign) {
    ScriptedConsole s;
    Hero(-3, 4, 19, -20, Weapon("Kama", -2), -1).printStats(s.console);
    EXPECT_EQ(s.written(), " Streinght : -3\n Agility : 4\n Magic : 19\n Health : -20\n"
                           " Weapon : Kama +-2\n Armor : Plate +-1\n");
}

// A hero keeps a weapon of its own: what it was given, another hero given the same weapon,
// and the hero it was moved from never change with it, nor it with them.
TEST(WeaponOwnership, EachHeroHasItsOwnWeapon) {
    Weapon given("Kama", 2);
    // The weapon reaches the two heroes by different routes, constructor and setWeapon, and both
    // must copy it.
    Hero first(1, 1, 1, 50, given, 0);
    Hero second(1, 1, 1, 50, Weapon(), 0);
    second.setWeapon(given);

    first.addStats(0, 0, 0, 0, 1, 0); // a Human's +1 on the weapon
    EXPECT_EQ(first.weapon.bonus, 3);
    EXPECT_EQ(first.directAttack(), 4);
    EXPECT_EQ(second.weapon.bonus, 2);
    EXPECT_EQ(second.directAttack(), 3);
    EXPECT_EQ(given.bonus, 2);

    // Changing the source afterwards would show up in either hero if it had kept a reference.
    given.name = "Wong Sword";
    given.bonus = 5;
    EXPECT_EQ(first.weapon.name, "Kama");
    EXPECT_EQ(second.weapon.name, "Kama");
    EXPECT_EQ(second.weapon.bonus, 2);
    EXPECT_EQ(second.classCode(), 1);

    second.setWeapon(given);
    EXPECT_EQ(first.weapon.name, "Kama");
    EXPECT_EQ(first.weapon.bonus, 3);

    // From here on first is not read, since its weapon may have been moved out.
    Hero moved(std::move(first));
    EXPECT_EQ(moved.weapon.name, "Kama");
    EXPECT_EQ(moved.weapon.bonus, 3);
    // Raises only the moved hero's bonus, from 3 to 4; the other two weapons must stay at 5.
    moved.addStats(0, 0, 0, 0, 1, 0);
    EXPECT_EQ(second.weapon.bonus, 5);
    EXPECT_EQ(given.bonus, 5);
}

// Two heroes of one kind get the kind's weapon each; the Humans' +1 goes on that hero's alone.
TEST(WeaponOwnership, AKindsWeaponIsGivenNotShared) {
    Hero human(1, 1, 1, 50, Weapon(), 0);
    Hero elf(1, 1, 1, 50, Weapon(), 0);
    // Equips without the dialogue. Both Murderers start from a bonus of 3, and the Human's
    // addition makes it 4.
    equipKind(human, humanMurdererValues);
    equipKind(elf, elfMurdererValues);
    EXPECT_EQ(human.weapon.bonus, 4);
    EXPECT_EQ(elf.weapon.bonus, 3);
    human.weapon.name = "Changed";
    EXPECT_EQ(elf.weapon.name, "Kama");
    // The kind's values are shared by every hero built from them, so renaming one hero's weapon
    // must not reach them.
    EXPECT_EQ(elfMurdererValues.weaponName, "Kama");
}

TEST(WeaponPrint, NameThenPlusThenBonus) {
    ScriptedConsole s;
    Weapon().print(s.console);
    // The bar marks where the first print stops, proving that it adds no newline or trailing
    // blank.
    s.console.write("|");
    Weapon("Wong Sword", 6).print(s.console);
    EXPECT_EQ(s.written(), "Stick +0|Wong Sword +6");
}

} // namespace
