#include "arena/arena.hpp"
#include "combat/game_events.hpp"
#include "hero/hero.hpp"
#include "scripted_console.hpp"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What a front end would keep of the events: the slots and, for each fight, what its text
// would have to say if the events are right.
struct SlotSeen {
    std::string race;
    std::string heroClass;
    std::int32_t streinght, agility, magic, health, armor;
    std::string weapon;
    std::int32_t bonus;
};

class EventLog : public GameEvents {
public:
    std::array<std::optional<SlotSeen>, Arena::slotCount> slots;
    // The Health reports and winner lines that the events imply, in the game's words.
    std::string impliedText;
    std::vector<std::int32_t> winners;
    std::vector<std::string> faults;
    std::int32_t first = 0, second = 0, turn = 0, strikes = 0;

    void heroPlaced(std::int32_t slot, Race race, HeroClass heroClass, const Hero& hero) override {
        if (fighting()) {
            faults.push_back("hero placed during a fight");
        }
        at(slot) = SlotSeen{std::string(nameOf(race)),
                            std::string(nameOf(heroClass)),
                            hero.streinght,
                            hero.agility,
                            hero.magic,
                            hero.health,
                            hero.armor,
                            hero.weapon.name,
                            hero.weapon.bonus};
    }
    void fightBegun(std::int32_t a, std::int32_t b) override {
        if (fighting() || !at(a) || !at(b) || a == b) {
            faults.push_back("fight begun between " + std::to_string(a) + " and " +
                             std::to_string(b));
        }
        first = a;
        second = b;
        turn = 0;
    }
    void turnBegun(std::int32_t number) override {
        if (number != turn + 1) {
            faults.push_back("turn " + std::to_string(number) + " after " + std::to_string(turn));
        }
        turn = number;
        for (const std::int32_t slot : {first, second}) {
            impliedText += "Player " + std::to_string(slot) +
                           " Health is= " + std::to_string(at(slot)->health) + "\n";
        }
    }
    void struck(const Strike& s) override {
        ++strikes;
        const bool fighters = (s.striker == first && s.struck == second) ||
                              (s.striker == second && s.struck == first);
        const std::int32_t sum = s.attack + s.attackBonus - s.defenceBonus - s.defence;
        const std::int32_t health = at(s.struck)->health;
        if (!fighting() || !fighters || s.damage != (sum > 0 ? sum : 0) ||
            s.healthAfter != health - s.damage) {
            faults.push_back("strike of " + std::to_string(s.striker) + " on " +
                             std::to_string(s.struck) + " for " + std::to_string(s.damage));
        }
        at(s.struck)->health = s.healthAfter;
    }
    void fightEnded(std::int32_t winner) override {
        winners.push_back(winner);
        impliedText += winner == 0 ? "There is no winner\n\n"
                                   : "Hero " + std::to_string(winner) + " is the winner\n\n";
        if (winner != 0 && winner != first && winner != second) {
            faults.push_back("winner " + std::to_string(winner));
        }
        turn = 0;
    }
    void healthRestored(std::int32_t slot, const Hero& hero) override {
        at(slot)->health = hero.health;
        if (slot == second) {
            first = second = 0;
        }
    }

private:
    bool fighting() const { return first != 0; }
    std::optional<SlotSeen>& at(std::int32_t slot) {
        return slots.at(static_cast<std::size_t>(slot - 1));
    }
};

// The Health reports and winner lines of the game's text. A refused choice of heroes writes
// its own "There is no winner" after the refusal; it began no fight, so it is left out. A
// Health report or a winner line may follow a bonus prompt on its line.
std::string reportsIn(std::string text) {
    const std::string refused = "You have chosen incorect Heroes\n\nThere is no winner\n\n";
    for (auto at = text.find(refused); at != std::string::npos; at = text.find(refused, at)) {
        text.erase(at, refused.size());
    }
    std::string reports;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (const auto at = line.find("Player ");
            at != std::string::npos && line.find(" Health is= ", at) != std::string::npos) {
            reports += line.substr(at) + "\n";
        } else if (line.ends_with(" is the winner")) {
            reports += line.substr(line.rfind("Hero ")) + "\n\n";
        } else if (line.ends_with("There is no winner")) {
            reports += "There is no winner\n\n";
        }
    }
    return reports;
}

// The last listing of a slot in the game's text, built from what the events said of it.
std::string listingOf(std::int32_t n, const std::optional<SlotSeen>& slot) {
    std::string entry = std::to_string(n) + " Hero on the arena is: \n";
    if (!slot) {
        return entry + "missing\n";
    }
    return entry + " Streinght : " + std::to_string(slot->streinght) +
           "\n Agility : " + std::to_string(slot->agility) +
           "\n Magic : " + std::to_string(slot->magic) +
           "\n Health : " + std::to_string(slot->health) + "\n Weapon : " + slot->weapon + " +" +
           std::to_string(slot->bonus) + "\n Armor : Plate +" + std::to_string(slot->armor) +
           "\n\n";
}

struct EventCase {
    const char* name;
    // A whole session that ends with a listing (3 1) and Exit (4).
    const char* typed;
    std::vector<std::int32_t> winners;
    // Race and class of each slot at the end, "" for an empty slot.
    std::array<std::string_view, Arena::slotCount> kinds;
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class EventsAgreeWithText : public testing::TestWithParam<EventCase> {};

TEST_P(EventsAgreeWithText, InEveryFightAndSlot) {
    const EventCase& c = GetParam();
    ScriptedConsole s(c.typed);
    EventLog log;
    Arena arena(s.console, &log);
    EXPECT_EQ(arena.mainLoop(), 0) << "the session must end with Exit";
    const std::string text = s.written();

    EXPECT_EQ(log.faults, std::vector<std::string>{});
    EXPECT_EQ(log.winners, c.winners);
    EXPECT_EQ(log.impliedText, reportsIn(text));

    const auto listing = text.rfind("1 Hero on the arena is: \n");
    ASSERT_NE(listing, std::string::npos);
    std::string implied;
    for (std::int32_t n = 1; n <= Arena::slotCount; ++n) {
        const auto& slot = log.slots[static_cast<std::size_t>(n - 1)];
        implied += listingOf(n, slot);
        const std::string kind = slot ? slot->race + " " + slot->heroClass : "";
        EXPECT_EQ(kind, c.kinds[static_cast<std::size_t>(n - 1)]) << "slot " << n;
    }
    EXPECT_EQ(text.substr(listing, implied.size()), implied);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, EventsAgreeWithText,
    testing::Values(
        // An Ogre Warior fells a Human Wizard in the first direct exchange.
        EventCase{"WonInFirstDirectExchange",
                  "1 3 1 50 0 1 1 3 0 0 3 2 1 2 4 3 1 4",
                  {1},
                  {"Ogre Warior", "Human Wizard"}},
        // Two Human Wariors fall in the same exchange: the second wins.
        EventCase{"BothFall",
                  "1 1 1 5 5 1 1 1 5 5 3 2 1 2 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 3 1 4",
                  {2},
                  {"Human Warior", "Human Warior"}},
        // Two Human Wizards of Magic 20 that always defend: ten turns, no winner.
        EventCase{"NoWinnerAfterTenTurns",
                  "1 1 3 0 0 1 1 3 0 0 3 2 1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3 1 4",
                  {0},
                  {"Human Wizard", "Human Wizard"}},
        // Refused choices begin no fight; the Ogre Wizard is never built.
        EventCase{"RefusedChoices",
                  "1 1 1 5 5 3 2 1 1 3 2 0 1 3 2 1 11 3 2 -1 1 3 2 2 1 1 3 3 3 1 4",
                  {},
                  {"Human Warior"}},
        // Changes, a slot replaced, and three fights in a row with Health restored in
        // between: every class, every exchange.
        EventCase{"ChangesAndFightsInARow",
                  "2 2 2 2 4 6 1 1 1 8 2 2 5 3 2 3 3 "
                  "3 2 1 2 4 4 4 4 4 4 4 4 4 "
                  "3 2 5 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                  "2 5 2 3 9 1 3 2 2 5 4 4 4 4 4 4 4 4 4 4 4 "
                  "3 1 4",
                  {1, 1, 2},
                  {"Human Warior", "Elf Murderer", "", "", "Elf Wizard"}}));

} // namespace
