/*
 * Plays scripted answers against heroes with known numbers and compares the text written, the
 * health left and the returned result. heroOf builds a fresh hero, run picks the exchange, and two
 * tables feed both through one parameterized test; later tests call an exchange directly for edges
 * such as wrapping sums or a double death. The fight tests go through Roster, which keeps ten
 * slots and one console. A strike deals attack plus bonus, minus defence and the defender's bonus,
 * and a sum of zero or less deals nothing.
 */
#include "combat/exchanges.hpp"
#include "combat/fight.hpp"
#include "combat/game_events.hpp"
#include "hero/hero.hpp"
#include "hero/weapon.hpp"
#include "scripted_console.hpp"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

// One hero of each class, with values that make every strike distinct:
//               direct att/def  special att/def  magic
//   Warior      17 / 16         11 / 10          2
//   Murderer    11 / 10         15 / 14          3
//   Wizard       5 /  5          6 /  6          11
Hero heroOf(HeroClass c, std::int32_t health = 50) {
    // The first three arguments pair up with the weapon's attack and the armor: the Warior's 12 +
    // 5 and 12 + 4 give the direct 17 / 16, and 6 + 5 and 6 + 4 the special 11 / 10. The third is
    // the magic value alone.
    switch (c) {
    case HeroClass::warior:
        return Hero(12, 6, 2, health, Weapon("Wong Sword", 5), 4);
    case HeroClass::murderer:
        return Hero(8, 12, 3, health, Weapon("Kama", 3), 2);
    case HeroClass::wizard:
        break;
    }
    return Hero(4, 5, 11, health, Weapon("Kama", 1), 1);
}

// The strikes land on the caller's own heroes: the tests read the health of the Hero they passed
// in a Fighter after the exchange returns.
std::int32_t run(ExchangeKind e, Console& console, Fighter first, Fighter second) {
    switch (e) {
    case ExchangeKind::direct:
        return directExchange(console, first, second);
    case ExchangeKind::special:
        return specialExchange(console, first, second);
    case ExchangeKind::magic:
        break;
    }
    return magicExchange(console, first, second);
}

// Compared character by character with the console's output, so the spelling and the leading space
// count. Each follows its "Choose The bonus" part with no newline between.
const std::string warior = " Warior + 4 Attack or Defence (4 for Atack , else Defence) :";
const std::string murderer = " Murderer + 4 Attack or Defence (4 for Atack , else Defence) :";
const std::string magic = " Magic + 4 Attack or Defence (4 for Atack , else Defence) :";
// The heroes stand in slots 4 and 7.
const std::string firstAsked = "Choose The bonus for 4";
const std::string secondAsked = "Choose The bonus for 7";
// In the direct exchange the second hero's question starts with an extra space; the special and
// magic exchanges use secondAsked without it.
const std::string secondAskedDirect = " Choose The bonus for 7";

// One table row. The answers are the whole input of the console, prompts is everything it must
// have written, and the two healths are what is left of 50 after both strikes.
struct ExchangeCase {
    ExchangeKind exchange;
    HeroClass first, second;
    std::string answers;
    std::string prompts;
    std::int32_t firstHealth, secondHealth;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a parameter; without
// it the struct would be shown as raw bytes.
void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << nameOf(c.exchange) << ':' << nameOf(c.first) << '-' << nameOf(c.second) << ":answers["
        << c.answers << ']';
}

// Adds nothing to the base, which supplies GetParam; it gives the attack and defence tables a
// common test body.
class ExchangeByClass : public testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangeByClass, AsksStrikesAndDamagesAsItsRulesSay) {
    const ExchangeCase& c = GetParam();
    ScriptedConsole s(c.answers);
    Hero one = heroOf(c.first);
    Hero two = heroOf(c.second);
    // Slots count from zero here, so 3 and 6 appear as 4 and 7 in the expected prompts.
    const std::int32_t result = run(c.exchange, s.console, {one, 3}, {two, 6});
    EXPECT_EQ(s.written(), c.prompts);
    EXPECT_EQ(one.health, c.firstHealth);
    EXPECT_EQ(two.health, c.secondHealth);
    // No row brings a hero to zero, so each must report that nobody has won.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(s.console.isOpen()) << "asked more often than answered";
}

using HC = HeroClass;
using EX = ExchangeKind;

// Answer 4 adds 4 to the attack and nothing to the defence. Direct, Warior on Murderer: 17 + 4 -
// 10 - 1 = 10, leaving 40, while the strike back, 11 - 1 - 16, is negative. Special, Murderer on
// Wizard: 15 + 4 - 6 - 2 = 11, leaving 39. Magic, Wizard on Murderer: 11 + 4 - 3 - 1 = 11, leaving
// 39.
INSTANTIATE_TEST_SUITE_P(
    AttackAnswers, ExchangeByClass,
    testing::Values(
        // Direct: a Warior is asked, a Murderer gets -1/+1, a Wizard does not strike.
        ExchangeCase{EX::direct, HC::warior, HC::warior, "4 4",
                     firstAsked + warior + secondAskedDirect + warior, 45, 45},
        ExchangeCase{EX::direct, HC::warior, HC::murderer, "4", firstAsked + warior, 50, 40},
        ExchangeCase{EX::direct, HC::warior, HC::wizard, "4", firstAsked + warior, 50, 34},
        ExchangeCase{EX::direct, HC::murderer, HC::warior, "4", secondAskedDirect + warior, 40, 50},
        ExchangeCase{EX::direct, HC::murderer, HC::murderer, "", "", 50, 50},
        ExchangeCase{EX::direct, HC::murderer, HC::wizard, "", "", 50, 45},
        ExchangeCase{EX::direct, HC::wizard, HC::warior, "4", secondAskedDirect + warior, 34, 50},
        ExchangeCase{EX::direct, HC::wizard, HC::murderer, "", "", 45, 50},
        ExchangeCase{EX::direct, HC::wizard, HC::wizard, "", "", 50, 50},
        // Special: a Murderer is asked, everyone else gets -2/+2, everyone strikes.
        ExchangeCase{EX::special, HC::warior, HC::warior, "", "", 50, 50},
        ExchangeCase{EX::special, HC::warior, HC::murderer, "4", secondAsked + murderer, 43, 50},
        ExchangeCase{EX::special, HC::warior, HC::wizard, "", "", 50, 49},
        ExchangeCase{EX::special, HC::murderer, HC::warior, "4", firstAsked + murderer, 50, 43},
        ExchangeCase{EX::special, HC::murderer, HC::murderer, "4 4",
                     firstAsked + murderer + secondAsked + murderer, 45, 45},
        ExchangeCase{EX::special, HC::murderer, HC::wizard, "4", firstAsked + murderer, 50, 39},
        ExchangeCase{EX::special, HC::wizard, HC::warior, "", "", 49, 50},
        ExchangeCase{EX::special, HC::wizard, HC::murderer, "4", secondAsked + murderer, 39, 50},
        ExchangeCase{EX::special, HC::wizard, HC::wizard, "", "", 50, 50},
        // Magic: a Wizard is asked and alone strikes; a Murderer gets defence 1.
        ExchangeCase{EX::magic, HC::warior, HC::warior, "", "", 50, 50},
        ExchangeCase{EX::magic, HC::warior, HC::murderer, "", "", 50, 50},
        ExchangeCase{EX::magic, HC::warior, HC::wizard, "4", secondAsked + magic, 37, 50},
        ExchangeCase{EX::magic, HC::murderer, HC::warior, "", "", 50, 50},
        ExchangeCase{EX::magic, HC::murderer, HC::murderer, "", "", 50, 50},
        ExchangeCase{EX::magic, HC::murderer, HC::wizard, "4", secondAsked + magic, 39, 50},
        ExchangeCase{EX::magic, HC::wizard, HC::warior, "4", firstAsked + magic, 50, 37},
        ExchangeCase{EX::magic, HC::wizard, HC::murderer, "4", firstAsked + magic, 50, 39},
        ExchangeCase{EX::magic, HC::wizard, HC::wizard, "4 4",
                     firstAsked + magic + secondAsked + magic, 46, 46}));

// Any number other than 4 puts the 4 points on defence; 5, 44 and -4 show that neither the size,
// the first digit nor the sign matters. The attack then goes without a bonus: a Warior answering 5
// deals a Murderer 17 - 10 - 1 = 6, leaving 44. A Warior answering 44 still deals a Wizard 17 - 5
// = 12, leaving 38.
INSTANTIATE_TEST_SUITE_P(
    DefenceAnswers, ExchangeByClass,
    testing::Values(
        ExchangeCase{EX::direct, HC::warior, HC::warior, "0 1",
                     firstAsked + warior + secondAskedDirect + warior, 50, 50},
        ExchangeCase{EX::direct, HC::warior, HC::murderer, "5", firstAsked + warior, 50, 44},
        ExchangeCase{EX::direct, HC::wizard, HC::warior, "44", secondAskedDirect + warior, 38, 50},
        ExchangeCase{EX::special, HC::murderer, HC::murderer, "-4 0",
                     firstAsked + murderer + secondAsked + murderer, 50, 50},
        ExchangeCase{EX::special, HC::warior, HC::murderer, "0", secondAsked + murderer, 47, 50},
        ExchangeCase{EX::magic, HC::wizard, HC::wizard, "0 0",
                     firstAsked + magic + secondAsked + magic, 50, 50},
        ExchangeCase{EX::magic, HC::murderer, HC::wizard, "0", secondAsked + magic, 43, 50},
        // Equal magic: each strike comes to exactly 0 and changes nothing.
        ExchangeCase{EX::magic, HC::wizard, HC::wizard, "4 0",
                     firstAsked + magic + secondAsked + magic, 50, 50}));

// The health tells the two readings apart: taken as an attack, the same strike would have left 40
// instead of 44.
TEST(ExchangeAnswer, EndOfInputCountsAsDefence) {
    ScriptedConsole s("");
    Hero one = heroOf(HC::warior);
    Hero two = heroOf(HC::murderer);
    directExchange(s.console, {one, 0}, {two, 1});
    EXPECT_EQ(two.health, 44); // 17 + 0 - 1 - 10
    EXPECT_EQ(one.health, 50);
}

// The rejected line uses up no turn: the question is written twice, and only the 4 on the next
// line is applied.
TEST(ExchangeAnswer, NotANumberAsksTheWholeQuestionAgain) {
    ScriptedConsole s("attack!\n4");
    Hero one = heroOf(HC::warior);
    Hero two = heroOf(HC::murderer);
    directExchange(s.console, {one, 3}, {two, 6});
    EXPECT_EQ(s.written(), firstAsked + warior + firstAsked + warior);
    EXPECT_EQ(two.health, 40); // the attack answer counted
}

// Answer 4 deals 14 + 4 - 9 - 1 = 8 and leaves 42; answer 3 deals 14 - 9 - 1 = 4 and leaves 46.
// The strike back is 10 - 1 against at least 13, so the Warior stays at 50.
TEST(ExchangeDirect, WorkedExample) {
    // Warior 14/13 against Murderer 10/9, both at 50.
    for (const auto& [answer, murdererHealth] : {std::pair{"4", 42}, {"3", 46}}) {
        ScriptedConsole s(answer);
        Hero one(9, 0, 0, 50, Weapon("Wong Sword", 5), 4);
        Hero two(6, 0, 0, 50, Weapon("Kama", 4), 3);
        // These pin the inputs of the sums, so a change in how a hero's values are computed stops
        // here and not at a puzzling health.
        ASSERT_EQ(one.directAttack(), 14);
        ASSERT_EQ(two.directDefence(), 9);
        EXPECT_EQ(directExchange(s.console, {one, 0}, {two, 1}), -1);
        EXPECT_EQ(two.health, murdererHealth);
        EXPECT_EQ(one.health, 50);
    }
}

// The result is the winner's slot as passed in, 2 or 7. At 5 and 5 both fall to 0, and 7 comes
// back because the first hero's death is looked at first. At 6 and 6 both keep 1 health, so there
// is no winner.
TEST(ExchangeResult, FirstHerosDeathDecidesBeforeTheSecondOnes) {
    struct Case {
        std::int32_t firstHealth, secondHealth, result;
    };
    // Two Wariors answering attack deal 5 to each other in the direct exchange.
    for (const Case& c : {Case{5, 5, 7}, Case{5, 6, 7}, Case{6, 5, 2}, Case{6, 6, -1}}) {
        ScriptedConsole s("4 4");
        Hero one = heroOf(HC::warior, c.firstHealth);
        Hero two = heroOf(HC::warior, c.secondHealth);
        EXPECT_EQ(directExchange(s.console, {one, 2}, {two, 7}), c.result)
            << c.firstHealth << " " << c.secondHealth;
        // The second hero strikes back even when the first strike felled it.
        EXPECT_EQ(one.health, c.firstHealth - 5);
    }
}

TEST(ExchangeDamage, SumsWrapAroundInsteadOfOverflowing) {
    ScriptedConsole s("4");
    // The sum is 2147483651, which as a 32-bit value is -2147483645. Signed overflow is undefined
    // in C++, so the exchange must not rely on plain int arithmetic for this.
    Hero one(2147483647, 0, 0, 50, Weapon("Wong Sword", 5), 4);
    Hero two = heroOf(HC::wizard);
    // 2147483647 + 5 + 4 - 5 wraps to a negative damage, which deals nothing.
    directExchange(s.console, {one, 0}, {two, 1});
    EXPECT_EQ(two.health, 50);
}

// The classes that may not strike in an exchange do not, however strong: a Wizard in the
// direct exchange, a Warior in the magic one (nobody is asked for a bonus in either pair).
TEST(ExchangeStrikers, OnlyTheClassesThatMayStrikeDoHoweverStrong) {
    ScriptedConsole s;
    // The high first value does not make this hero a Warior, nor does the name "Kama" settle it,
    // since heroOf gives that to Murderers too. Its direct attack of 41 would hurt a defence of 10
    // if it were allowed to strike.
    Hero wizard(40, 0, 0, 50, Weapon("Kama", 1), 1);
    Hero struck = heroOf(HC::murderer);
    EXPECT_EQ(directExchange(s.console, {wizard, 0}, {struck, 1}), -1);
    EXPECT_EQ(struck.health, 50);
    // Magic 40 against the Murderer's 3 + 1 would also do damage, so the unchanged health can only
    // come from the class rule.
    Hero strongWarior(0, 0, 40, 50, Weapon("Wong Sword", 5), 4);
    Hero other = heroOf(HC::murderer);
    EXPECT_EQ(magicExchange(s.console, {strongWarior, 0}, {other, 1}), -1);
    EXPECT_EQ(other.health, 50);
    EXPECT_EQ(s.written(), "");
}

// Fights on a small roster of slot cells.
struct Roster {
    // Cells start out empty; a test fills just those it needs, and the console is shared by every
    // fight on the same roster.
    std::array<HeroSlot, 10> slots;
    ScriptedConsole s;
    explicit Roster(std::string answers) : s(std::move(answers)) {}
    // Takes indexes from zero but returns the winner's number counted from one, unlike the
    // exchanges, which return the slot they were given. No winner and a refusal both give -1.
    std::int32_t fightBetween(std::int32_t first, std::int32_t second) {
        return fight(s.console, slots, first, second);
    }
};

TEST(Fight, RefusesWithoutTouchingAnyHero) {
    Roster r("");
    r.slots[0] = heroOf(HC::warior, 30);
    r.slots[1] = heroOf(HC::warior, 0);
    r.slots[2] = Hero(0, 0, 0, 0, Weapon("none", 0), 0);
    r.slots[4] = heroOf(HC::murderer, 20);
    // Covers a hero against itself, heroes at 0 health on either side, the empty cell 3, and
    // indexes outside 0 to 9. The extremes would overflow if one were added or subtracted before
    // the range check. The smallest is written as a subtraction because 2147483648 does not fit an
    // int.
    const std::pair<std::int32_t, std::int32_t> refused[] = {
        {0, 0},         {0, 1},  {1, 0},  {0, 2},  {2, 4},
        {0, 3},         {-1, 0}, {0, 10}, {10, 0}, {-2147483647 - 1, 0},
        {0, 2147483647}};
    for (const auto& [first, second] : refused) {
        EXPECT_EQ(r.fightBetween(first, second), -1) << first << " " << second;
    }
    std::string messages;
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        messages += "You have chosen incorect Heroes\n\n";
    }
    EXPECT_EQ(r.s.written(), messages);
    // Still 30 and 20: a refused fight must not restore health to full as a finished one does.
    EXPECT_EQ(r.slots[0]->health, 30);
    EXPECT_EQ(r.slots[4]->health, 20);
}

TEST(Fight, WonInTheFirstDirectExchangeAndBothRestored) {
    Roster r("4");
    // The Warior's strike is 17 + 4 - 5 = 16, more than the Wizard's 10 health, so the single
    // answer is enough and no later exchange may ask again.
    r.slots[1] = heroOf(HC::wizard, 10); // slot 2
    r.slots[4] = heroOf(HC::warior, 3);  // slot 5
    EXPECT_EQ(r.fightBetween(4, 1), 5);
    EXPECT_EQ(r.s.written(), "Player 5 Health is= 3\nPlayer 2 Health is= 10\n"
                             "Choose The bonus for 5" +
                                 warior);
    // The loser is restored as well, so a hero felled in a fight can be chosen for the next one.
    EXPECT_EQ(r.slots[1]->health, 50);
    EXPECT_EQ(r.slots[4]->health, 50);
}

TEST(Fight, TenTurnsWithoutDamageHaveNoWinner) {
    // Two Murderers never hurt each other when they both choose defence.
    std::string answers;
    // Only the special exchange asks Murderers, once each, so ten turns take twenty answers.
    for (int i = 0; i < 20; ++i) {
        answers += "0\n";
    }
    Roster r(answers);
    r.slots[0] = heroOf(HC::murderer, 7);
    // Armor 0 gives direct 12 / 9 and special 15 / 12. Direct strikes then come to 12 - 1 - 10 - 1
    // = 0 and 11 - 1 - 9 - 1 = 0, and special ones to 15 - 14 - 4 = -3 and 15 - 12 - 4 = -1.
    r.slots[9] = Hero(9, 12, 3, 70, Weapon("Kama", 3), 0);
    EXPECT_EQ(r.fightBetween(9, 0), -1);
    // Health is written once at the start of a turn, not before each exchange, and the first
    // fighter comes first throughout.
    std::string turn = "Player 10 Health is= 70\nPlayer 1 Health is= 7\n";
    turn += "Choose The bonus for 10" + murderer + "Choose The bonus for 1" + murderer;
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        expected += turn;
    }
    EXPECT_EQ(r.s.written(), expected);
    EXPECT_TRUE(r.s.console.isOpen());
    EXPECT_EQ(r.slots[0]->health, 50); // armor 2
    // 70 comes down to 60: the end of a fight sets the health to a full value that depends on
    // armor, even when that lowers it.
    EXPECT_EQ(r.slots[9]->health, 60); // armor 0
}

} // namespace
