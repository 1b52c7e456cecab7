#include "arena/arena.hpp"
#include "arena/menus.hpp"
#include "combat/game_events.hpp"
#include "hero/hero.hpp"
#include "hero/weapon.hpp"
#include "questions/questions.hpp"
#include "scripted_console.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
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

const EventCase eventCases[] = {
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
              {"Human Warior", "Elf Murderer", "", "", "Elf Wizard"}}};

INSTANTIATE_TEST_SUITE_P(Sessions, EventsAgreeWithText, testing::ValuesIn(eventCases));

// The questions: each read's question is held against the prompt that follows it in the
// transcript and against the answer that the read took from what was typed.
class QuestionLog : public GameEvents {
public:
    struct Asked {
        Question question;
        // Where the transcript and the typed text stood when the question was told.
        std::size_t written;
        std::size_t typed;
        // The second fighter of the fight running then, 0 outside a fight.
        std::int32_t second;
    };
    std::vector<Asked> questions;
    std::vector<std::pair<std::int32_t, std::int32_t>> refused;

    explicit QuestionLog(ScriptedConsole& scripted) : session(scripted) {}

    void asked(const Question& question) override {
        questions.push_back({question, session.written().size(), typedSoFar(), secondFighter});
    }
    void fightBegun(std::int32_t, std::int32_t second) override { secondFighter = second; }
    void fightEnded(std::int32_t) override { secondFighter = 0; }
    void fightRefused(std::int32_t first, std::int32_t second, const Refusal&) override {
        refused.emplace_back(first, second);
    }
    std::size_t typedSoFar() {
        return static_cast<std::size_t>(
            session.input.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    }

private:
    ScriptedConsole& session;
    std::int32_t secondFighter = 0;
};

std::string describe(const Question& q) {
    std::string text(nameOf(q.kind));
    if (q.kind == QuestionKind::bonus) {
        text += " " + std::to_string(q.slot) + " " + std::string(nameOf(q.exchange));
    }
    return text;
}

// What a read took from its part of the typed text (blanks, a token, then the blank that ended
// it, or the rest of the line for a dropped token): the token, and its number if it is one.
// No token: the input ended.
struct Answer {
    std::optional<std::string> token;
    std::optional<std::int32_t> number;
};

Answer answerIn(std::string_view part) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const auto begin = part.find_first_not_of(blanks);
    if (begin == std::string_view::npos) {
        return {};
    }
    std::string_view token = part.substr(begin);
    token = token.substr(0, token.find_first_of(blanks));
    Answer answer{std::string(token), std::nullopt};
    // An optional sign, then digits, within 32 bits.
    std::string_view digits = token;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) {
            return answer;
        }
    }
    std::int32_t value = 0;
    const char* const end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    if (result.ec == std::errc{} && result.ptr == end) {
        answer.number = value;
    }
    return answer;
}

// Whether the read of the question takes the answer, or asks again.
bool takes(const Question& q, const Answer& answer) {
    if (!answer.number) {
        return false;
    }
    const std::int32_t n = *answer.number;
    if (const Menu* menu = menuOf(q.kind)) {
        return n >= 1 && n <= menu->answers();
    }
    return q.kind != QuestionKind::slotToChange || (n >= 1 && n <= Arena::slotCount);
}

constexpr std::string_view bonusOpening = "Choose The bonus for ";

// How the prompt of a read of the question begins (every bonus prompt alike) and what it is.
std::string_view promptOpening(QuestionKind kind) {
    switch (kind) {
    case QuestionKind::mainMenu:
    case QuestionKind::fightMenu:
    case QuestionKind::race:
    case QuestionKind::heroClass:
        return "action:";
    case QuestionKind::slotToChange:
        return "Wich Hero you want to change/create(for 1 to 10):";
    case QuestionKind::streinght:
        return "Streinght : ";
    case QuestionKind::agility:
        return "Agility : ";
    case QuestionKind::firstHero:
        return "Hero number1:";
    case QuestionKind::secondHero:
        return "Hero number2:";
    case QuestionKind::bonus:
        break;
    }
    return bonusOpening;
}

// The direct exchange's prompt for the second fighter alone opens with a blank.
std::string promptOf(const Question& q, std::int32_t second) {
    if (q.kind != QuestionKind::bonus) {
        return std::string(promptOpening(q.kind));
    }
    const std::string_view blank =
        q.exchange == ExchangeKind::direct && q.slot == second ? " " : "";
    const std::string_view exchange = q.exchange == ExchangeKind::direct    ? " Warior"
                                      : q.exchange == ExchangeKind::special ? " Murderer"
                                                                            : " Magic";
    return std::string(blank) + std::string(bonusOpening) + std::to_string(q.slot) +
           std::string(exchange) + " + 4 Attack or Defence (4 for Atack , else Defence) :";
}

// The menu whose heading was written last before the given place in the transcript.
const Menu* lastMenuBefore(const std::string& text, std::size_t at) {
    const Menu* last = nullptr;
    std::size_t lastAt = 0;
    for (const Menu* menu : {&mainMenu, &fightMenu, &raceMenu, &classMenu}) {
        const auto found = text.rfind(menu->heading, at);
        if (found != std::string::npos && (last == nullptr || found > lastAt)) {
            last = menu;
            lastAt = found;
        }
    }
    return last;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct QuestionCase {
    const char* name;
    std::string typed;
    // Every question in order, as describe() writes them; empty: not listed.
    std::vector<std::string> questions;
    // The refused pairs, as typed; none: not listed.
    std::optional<Pairs> refused;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
    *os << c.name;
}

class QuestionsAgreeWithText : public testing::TestWithParam<QuestionCase> {};

TEST_P(QuestionsAgreeWithText, AtEveryRead) {
    const QuestionCase& c = GetParam();
    ScriptedConsole s(c.typed);
    QuestionLog log(s);
    Arena arena(s.console, &log);
    const int status = arena.mainLoop();
    const std::string text = s.written();
    const std::string_view typed = c.typed;
    const std::size_t typedInTheEnd = log.typedSoFar();

    // Listening changes nothing of the game.
    ScriptedConsole unheard(c.typed);
    EXPECT_EQ(Arena(unheard.console).mainLoop(), status);
    EXPECT_EQ(text, unheard.written());

    const auto& asked = log.questions;
    ASSERT_FALSE(asked.empty());
    std::map<std::string_view, std::size_t> prompts;
    std::vector<std::pair<std::int32_t, std::int32_t>> refusedAsTyped;
    std::optional<std::int32_t> firstHero;
    std::optional<Answer> previous;
    bool slotOutOfRange = false;
    for (std::size_t n = 0; n < asked.size(); ++n) {
        const auto& [question, written, typedAt, second] = asked[n];
        const bool last = n + 1 == asked.size();
        const std::size_t writtenNext = last ? text.size() : asked[n + 1].written;
        const std::size_t typedNext = last ? typedInTheEnd : asked[n + 1].typed;
        SCOPED_TRACE("question " + std::to_string(n) + " (" + describe(question) + ") before \"" +
                     text.substr(written, 60) + "\"");
        ASSERT_LE(written, writtenNext);
        ASSERT_LE(typedAt, typedNext);
        const std::string_view after =
            std::string_view(text).substr(written, writtenNext - written);
        const Answer answer = answerIn(typed.substr(typedAt, typedNext - typedAt));

        // After a slot out of range, a Change asks again without writing its prompt.
        slotOutOfRange = slotOutOfRange && question.kind == QuestionKind::slotToChange;
        if (!slotOutOfRange) {
            EXPECT_TRUE(after.starts_with(promptOf(question, second))) << "not its prompt";
            ++prompts[promptOpening(question.kind)];
        }
        slotOutOfRange = slotOutOfRange ||
                         (question.kind == QuestionKind::slotToChange && answer.number.has_value());
        if (const Menu* menu = menuOf(question.kind)) {
            EXPECT_EQ(lastMenuBefore(text, written), menu) << "not the menu above the prompt";
        }
        // A dropped word or an answer out of range: the same question again, at once.
        if (answer.token && !takes(question, answer)) {
            ASSERT_FALSE(last) << "nothing asked after \"" << *answer.token << "\"";
            EXPECT_EQ(describe(asked[n + 1].question), describe(question))
                << "after \"" << *answer.token << "\"";
        }
        if (question.kind == QuestionKind::firstHero) {
            firstHero = answer.number;
        }
        if (question.kind == QuestionKind::secondHero && firstHero && answer.number &&
            after.find("You have chosen incorect Heroes\n") != std::string_view::npos) {
            refusedAsTyped.emplace_back(*firstHero, *answer.number);
        }
        previous = answer;
    }
    // Every prompt written was named (a listing's lines, " Streinght : 5", are none), and only
    // the last read may have found no answer.
    for (const QuestionKind kind :
         {QuestionKind::mainMenu, QuestionKind::slotToChange, QuestionKind::streinght,
          QuestionKind::agility, QuestionKind::firstHero, QuestionKind::secondHero,
          QuestionKind::bonus}) {
        const std::string_view prompt = promptOpening(kind);
        const bool listed = kind == QuestionKind::streinght || kind == QuestionKind::agility;
        const std::size_t inListings =
            listed ? occurrences(text, "\n " + std::string(prompt)) : std::size_t{0};
        EXPECT_EQ(occurrences(text, prompt) - inListings, prompts[prompt]) << prompt;
    }
    EXPECT_EQ(status == 1, !previous->token) << "the last read found no answer";
    EXPECT_EQ(log.refused, refusedAsTyped);
    if (c.refused) {
        EXPECT_EQ(log.refused, *c.refused);
    }

    if (!c.questions.empty()) {
        std::vector<std::string> named;
        for (const auto& a : asked) {
            named.push_back(describe(a.question));
        }
        EXPECT_EQ(named, c.questions);
    }
}

std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int n = 0; n < times; ++n) {
        all += text;
    }
    return all;
}

// Lists of questions, as describe() writes them.
using Questions = std::vector<std::string>;

Questions operator+(Questions a, const Questions& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Questions times(int count, const Questions& questions) {
    Questions all;
    for (int n = 0; n < count; ++n) {
        all = all + questions;
    }
    return all;
}

std::vector<QuestionCase> questionSessions() {
    const Questions add = {"mainMenu", "race", "class", "streinght", "agility"};
    const Questions fight = {"mainMenu", "fightMenu", "firstHero", "secondHero"};
    return {
        // All on one line: each read names its own question.
        {"OneLineAnswersSeveral", "1 1 1 5 5 4", add + Questions{"mainMenu"}, Pairs{}},
        // A word at a menu drops the rest of its line; the menu asks again, as for a number
        // out of range.
        {"WordAtAMenu", "abc 1 1\n5abc\n1.5\n+-1 4\n0 5 -1 +4\n", times(8, {"mainMenu"}), Pairs{}},
        // Words and numbers out of range in the creation dialogue, and at the fight menu.
        {"BadAnswersInCreation", "1\n4\n0\n2\n-1\n3\nz\n1\nx 7\n3\ny 9\n3\n4 x\n1\n4\n",
         Questions{"mainMenu", "race", "race", "race", "class", "class", "streinght", "streinght",
                   "agility", "agility", "mainMenu", "mainMenu", "fightMenu", "fightMenu",
                   "fightMenu", "mainMenu"},
         Pairs{}},
        // A slot out of range is asked for again without its prompt, and then a word too; a
        // word before, with it.
        {"SlotOutOfRange", "2 x\n0 11 -2147483648 x 5\n10 3 2 1 2 4",
         Questions{"mainMenu", "slotToChange", "slotToChange", "slotToChange", "slotToChange",
                   "slotToChange", "slotToChange", "race", "class", "streinght", "agility",
                   "mainMenu"},
         Pairs{}},
        // Refused pairs, as typed: empty slots, the same slot, numbers that name no slot.
        {"RefusedPairs", "1 1 1 5 5 3 2 1 1 3 2 0 1 3 2 1 11 3 2 -2147483648 2147483647 3 2 2 1 4",
         add + times(5, fight) + Questions{"mainMenu"},
         Pairs{{1, 1}, {0, 1}, {1, 11}, {-2147483648, 2147483647}, {2, 1}}},
        // A word at a hero number asks for it again.
        {"WordAtAHeroNumber", "3 2 one\n1 two\n2 4",
         Questions{"mainMenu", "fightMenu", "firstHero", "firstHero", "secondHero", "secondHero",
                   "mainMenu"},
         Pairs{{1, 2}}},
        // A whole fight's bonuses: the Warior in slot 1 is asked in the direct exchange, the
        // Murderer in slot 2 in the special one, each turn, until the Murderer falls in the
        // eighth turn's direct exchange. A word at a bonus asks it again.
        {"WholeFightsBonuses", "1 1 1 5 5 1 1 2 5 5 3 2 1 2 4 4 4 x\n4 4 4 4 4 4 4 4 4 4 4 4 4",
         add + add + fight + Questions{"bonus 1 direct", "bonus 2 special", "bonus 1 direct"} +
             Questions{"bonus 2 special", "bonus 2 special"} +
             times(5, {"bonus 1 direct", "bonus 2 special"}) +
             Questions{"bonus 1 direct", "mainMenu"},
         Pairs{}},
        // Wizards are asked in the magic exchange, the first fighter (here slot 2) first.
        // Input ends at a bonus: the read that waits was named.
        {"WizardsAndTheEndAtABonus", "1 1 3 0 0 1 1 3 0 0 3 2 2 1 4 0 4 4",
         add + add + fight + times(2, {"bonus 2 magic", "bonus 1 magic"}) +
             Questions{"bonus 2 magic"},
         Pairs{}},
        // The second hero's prompt in the direct exchange opens with a blank.
        {"BothWariorsAsked", "1 1 1 5 5 1 1 1 5 5 3 2 1 2 4",
         add + add + fight + Questions{"bonus 1 direct", "bonus 2 direct"}, Pairs{}},
        // A full arena asks for no race; an Ogre Wizard is refused after its class.
        {"FullArenaAndOgreWizard", repeated("1 1 1 5 5 ", Arena::slotCount) + "1 2 1 3 3 4",
         times(Arena::slotCount, add) +
             Questions{"mainMenu", "mainMenu", "slotToChange", "race", "class", "mainMenu"},
         Pairs{}},
    };
}

INSTANTIATE_TEST_SUITE_P(Sessions, QuestionsAgreeWithText, testing::ValuesIn(questionSessions()));

// The sessions of the events' own test, their questions held against their text too.
std::vector<QuestionCase> eventSessions() {
    std::vector<QuestionCase> sessions;
    for (const EventCase& c : eventCases) {
        sessions.push_back({c.name, c.typed, {}, std::nullopt});
    }
    return sessions;
}

INSTANTIATE_TEST_SUITE_P(EventSessions, QuestionsAgreeWithText, testing::ValuesIn(eventSessions()));

// Why a pair is refused, as the fight tells it: the first fault in the order it tests them,
// with the number at fault as typed. Slots 1, 3 and 10 hold heroes, slot 4 one that fell.
TEST(FightRefused, SaysWhyWithTheNumberAtFault) {
    struct Row {
        std::int32_t first, second;
        std::optional<std::pair<Refusal::Reason, std::int32_t>> why;
    };
    using enum Refusal::Reason;
    const Row rows[] = {
        {1, 1, std::pair{sameSlot, 1}},
        {10, 10, std::pair{sameSlot, 10}},
        {0, 1, std::pair{noSlot, 0}},
        {1, 11, std::pair{noSlot, 11}},
        {11, 0, std::pair{noSlot, 11}},
        {2, 11, std::pair{noSlot, 11}},
        {-2147483648, 2147483647, std::pair{noSlot, -2147483648}},
        {2, 1, std::pair{noHero, 2}},
        {1, 2, std::pair{noHero, 2}},
        {2, 5, std::pair{noHero, 2}},
        {3, 4, std::pair{noHero, 4}},
        {1, 10, std::nullopt},
        {10, 3, std::nullopt},
    };
    class Refusals : public GameEvents {
    public:
        std::vector<std::pair<Refusal::Reason, std::int32_t>> told;
        std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
        void fightRefused(std::int32_t first, std::int32_t second, const Refusal& why) override {
            told.emplace_back(why.reason, why.slot);
            pairs.emplace_back(first, second);
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + " and " + std::to_string(row.second));
        ScriptedConsole s(repeated("4 ", 40));
        Refusals events;
        Arena arena(s.console, &events);
        for (const std::int32_t slot : {1, 3, 4, 10}) {
            arena.setHero(Hero(5, 5, 10, slot == 4 ? 0 : 50, Weapon("Kama", 1), 1), slot);
        }
        const std::int32_t winner =
            arena.fight(static_cast<std::int32_t>(static_cast<std::uint32_t>(row.first) - 1U),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(row.second) - 1U));
        if (row.why) {
            EXPECT_EQ(winner, -1);
            EXPECT_EQ(events.told, (std::vector{*row.why}));
            EXPECT_EQ(events.pairs, (Pairs{{row.first, row.second}}));
            EXPECT_EQ(s.written(), "You have chosen incorect Heroes\n\n");
        } else {
            EXPECT_TRUE(events.told.empty());
            EXPECT_NE(s.written(), "You have chosen incorect Heroes\n\n");
        }
    }
}

// The arena tells its number of slots once, at its start-up, before anything else.
TEST(ArenaOpened, ToldOnceFirstWithTheSlotCount) {
    class Opened : public GameEvents {
    public:
        std::vector<std::string> told;
        void arenaOpened(std::int32_t slots) override {
            told.push_back("opened " + std::to_string(slots));
        }
        void asked(const Question& q) override { told.emplace_back(nameOf(q.kind)); }
    };
    ScriptedConsole s("4");
    Opened events;
    Arena arena(s.console, &events);
    EXPECT_EQ(events.told, std::vector<std::string>{"opened 10"});
    EXPECT_EQ(arena.mainLoop(), 0);
    EXPECT_EQ(events.told, (std::vector<std::string>{"opened 10", "mainMenu"}));
}

// A hero built for the arena's last slot is told like any other.
TEST(HeroPlaced, InTheLastSlotToo) {
    class Placed : public GameEvents {
    public:
        std::vector<std::int32_t> slots;
        void heroPlaced(std::int32_t slot, Race, HeroClass, const Hero&) override {
            slots.push_back(slot);
        }
    };
    ScriptedConsole s("2 10 2 3 5 5 1 1 1 5 5 4");
    Placed events;
    Arena arena(s.console, &events);
    EXPECT_EQ(arena.mainLoop(), 0);
    EXPECT_EQ(events.slots, (std::vector<std::int32_t>{10, 1}));
}

} // namespace
