#include "combat/computer_player.hpp"
#include "combat/exchange_rules.hpp"
#include "combat/exchanges.hpp"
#include "combat/fight.hpp"
#include "hero/hero.hpp"
#include "hero/weapon.hpp"
#include "scripted_console.hpp"

#include <array>
#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A hero's values, for a table of copyable cases (a Hero is never copied).
struct Values {
    std::int32_t streinght, agility, magic, health, weaponBonus, armor;
    Hero hero() const {
        return Hero(streinght, agility, magic, health, Weapon("weapon", weaponBonus), armor);
    }
};
Values warior(std::int32_t streinght, std::int32_t agility, std::int32_t health) {
    return {streinght, agility, 0, health, 5, 4};
}
Values murderer(std::int32_t streinght, std::int32_t agility, std::int32_t health) {
    return {streinght, agility, 0, health, 3, 2};
}
Values wizard(std::int32_t magic, std::int32_t health) {
    return {0, 0, magic, health, 1, 1};
}

// A situation and the answer that working out the exchange by hand gives.
struct ByHand {
    const char* name;
    ExchangeKind exchange;
    std::int32_t turn;
    Values hero;
    Values other;
    bool heroIsFirst;
    std::int32_t answer;
};

void PrintTo(const ByHand& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ByHand> byHand() {
    std::vector<ByHand> cases;
    // Direct: the Warior's 14 + 4 - 1 - 10 = 7 fells the Murderer at 5, its defence's 3 does
    // not; the Murderer's 11 - 1 - 13 hurts nobody.
    cases.push_back({"attack fells the other", ExchangeKind::direct, 1, warior(9, 0, 50),
                     murderer(8, 0, 5), false, attackAnswer});
    // Direct: the Murderer's 18 - 1 - 13 = 4 fells the Warior at 3 unless it defends (0); the
    // Warior's 14 + 4 - 1 - 17 hurts nobody either way. Standing, it deals the Murderer 15 - 2 -
    // 2 = 11 (7 against a defence) in every special exchange, the Murderer's 3 + 4 - 2 - 14
    // never hurts it, and nobody strikes in the magic one: it wins within eight turns.
    cases.push_back({"defence keeps the hero standing to win later", ExchangeKind::direct, 1,
                     warior(9, 10, 3), murderer(15, 0, 50), false, defenceAnswer});
    // The fight's last exchange, two Wizards of equal Magic at 4 each: 10 + 4 - 10 = 4 fells
    // each other when both attack, and nothing happens otherwise. Both falling is the win of
    // the hero named second (half a chance by attacking, none by defending), and the loss of
    // the hero named first, who keeps the draw by defending.
    cases.push_back({"both falling wins for the second", ExchangeKind::magic, 10, wizard(10, 4),
                     wizard(10, 4), false, attackAnswer});
    cases.push_back({"both falling loses for the first", ExchangeKind::magic, 10, wizard(10, 4),
                     wizard(10, 4), true, defenceAnswer});
    // Magic: the Wizard's 0 + 4 - 10 hurts nobody and a Warior never strikes there; nothing is
    // at stake, and the computer attacks.
    cases.push_back({"nothing at stake", ExchangeKind::magic, 3, wizard(0, 50), warior(5, 5, 50),
                     false, attackAnswer});
    return cases;
}

class ComputerAnswer : public testing::TestWithParam<ByHand> {};

TEST_P(ComputerAnswer, IsTheOneWorkedOutByHand) {
    const ByHand& c = GetParam();
    const Hero hero = c.hero.hero();
    const Hero other = c.other.hero();
    EXPECT_EQ(computerAnswer({c.exchange, c.turn, hero, other, c.heroIsFirst}), c.answer) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Situations, ComputerAnswer, testing::ValuesIn(byHand()),
                         [](const testing::TestParamInfo<ByHand>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// Answers as told and keeps what it was shown.
class RecordingPlayer : public BonusPlayer {
public:
    explicit RecordingPlayer(std::vector<std::int32_t> planned) : answers(std::move(planned)) {}
    std::int32_t answer(const BonusSituation& situation) override {
        seen.push_back({situation.exchange, situation.turn, &situation.hero, &situation.other,
                        situation.heroIsFirst, situation.hero.health});
        return answers.at(seen.size() - 1);
    }
    struct Seen {
        ExchangeKind exchange;
        std::int32_t turn;
        const Hero* hero;
        const Hero* other;
        bool heroIsFirst;
        std::int32_t health;
    };
    std::vector<std::int32_t> answers;
    std::vector<Seen> seen;
};

const std::string wariorPrompt = " Warior + 4 Attack or Defence (4 for Atack , else Defence) :";

TEST(BonusPlayer, AnswersAfterItsPromptWithALineEndAndNothingIsRead) {
    // Both Wariors deal 17 + 4 - 16 = 5 when both attack, 1 each when the second defends.
    for (const auto& [answer, health] : {std::pair{4, 45}, {0, 49}}) {
        ScriptedConsole s("4 9");
        Hero one = warior(12, 0, 50).hero(); // 17 against 16
        Hero two = warior(12, 0, 50).hero();
        RecordingPlayer player({answer});
        directExchange(s.console, {one, 0}, {two, 1, &player});
        EXPECT_EQ(s.written(), "Choose The bonus for 1" + wariorPrompt + " Choose The bonus for 2" +
                                   wariorPrompt + std::to_string(answer) + "\n");
        EXPECT_EQ(s.unread(), "9");
        EXPECT_EQ(one.health, health);
        EXPECT_EQ(two.health, health);
    }
}

TEST(BonusPlayer, IsShownTheExchangeTheTurnAndBothHeroesAsTheyStand) {
    // Two Wariors attacking deal 5 each in the direct exchange; the second's player defends
    // from the second turn on (1 dealt to each), and nobody hurts anybody elsewhere. The
    // keyboard's answers run out in the fourth turn.
    std::array<HeroSlot, 10> slots;
    slots[3] = warior(12, 0, 50).hero();
    slots[6] = warior(12, 0, 50).hero();
    ScriptedConsole s("4 4 4");
    RecordingPlayer player({4, 0, 0});
    fight(s.console, slots, 3, 6, nullptr, {nullptr, &player});
    ASSERT_EQ(player.seen.size(), 3u);
    for (std::size_t n = 0; n < player.seen.size(); ++n) {
        const auto& seen = player.seen[n];
        EXPECT_EQ(seen.exchange, ExchangeKind::direct);
        EXPECT_EQ(seen.turn, static_cast<std::int32_t>(n + 1));
        EXPECT_EQ(seen.hero, &*slots[6]);
        EXPECT_EQ(seen.other, &*slots[3]);
        EXPECT_FALSE(seen.heroIsFirst);
    }
    EXPECT_EQ(player.seen[0].health, 50);
    EXPECT_EQ(player.seen[1].health, 45);
    EXPECT_EQ(player.seen[2].health, 44);
}

TEST(BonusPlayer, IsNotAskedOnceTheInputHasEnded) {
    ScriptedConsole s("");
    Hero one = warior(12, 0, 50).hero();
    Hero two = warior(12, 0, 50).hero();
    RecordingPlayer player({4});
    directExchange(s.console, {one, 0}, {two, 1, &player});
    EXPECT_EQ(s.written(), "Choose The bonus for 1" + wariorPrompt + "\n");
    EXPECT_TRUE(player.seen.empty());
    // Both answers count as the defence: 17 - 4 - 16 hurts nobody.
    EXPECT_EQ(one.health, 50);
    EXPECT_EQ(two.health, 50);
}

} // namespace
