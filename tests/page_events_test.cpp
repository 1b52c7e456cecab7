// The events as the page takes them (web/page_events.cpp): one JSON object each, with the
// game's own words, for a whole short session; and texts that JSON must escape.
#include "arena/arena.hpp"
#include "hero/hero.hpp"
#include "hero/weapon.hpp"
#include "scripted_console.hpp"
#include "web/page_events.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each event as sent; a question that the computer can answer is followed by " -> " and the
// answer the page would get for it then (computerAnswer()).
struct Sent {
    std::vector<std::string> events;
    PageEvents page{[this](std::string_view event) {
        events.emplace_back(event);
        if (event.find(R"("computer":true)") != std::string_view::npos) {
            events.back() += " -> " + std::to_string(page.computerAnswer().value_or(-1));
        }
    }};
};

TEST(PageEvents, ASessionInTheGamesOwnWords) {
    // An Ogre Warior and a Human Warior; a refused pair; a fight the Ogre wins in the first
    // direct exchange, the Ogre attacking and the Human defending.
    ScriptedConsole s("1 3 1 50 0 1 1 1 0 0 3 2 1 1 3 2 1 2 4 7 4");
    Sent sent;
    Arena arena(s.console, &sent.page);
    EXPECT_EQ(arena.mainLoop(), 0);
    const std::string mainMenu =
        R"({"type":"question","kind":"mainMenu","choices":[{"answer":1,"text":"Add Hero to the )"
        R"(Arena."},{"answer":2,"text":"Change Hero"},{"answer":3,"text":"Start the fight"},)"
        R"({"answer":4,"text":"Exit"}],"actions":{"add":1,"change":2,"fight":3,"exit":4}})";
    const std::string race =
        R"({"type":"question","kind":"race","choices":[{"answer":1,"text":"Human: +1 to Power )"
        R"(, +1 to Armor"},{"answer":2,"text":"Elf: +1 to Agility,+1 to Magic"},{"answer":3,)"
        R"("text":"Ogre: +3 to Power,+10 to Defence"}]})";
    const std::string heroClass =
        R"({"type":"question","kind":"class","choices":[{"answer":1,"text":"Warior:Weapon(Wong )"
        R"(Sword +5),Armor+4,DirectAtt or Deff +4 ,Special -+2 ,no Magic"},{"answer":2,"text":)"
        R"("Murderer:Weapon(Kama +3),Armor+2,SpecialAtt or Deff +4 ,Front -+1 ,no Magic"},)"
        R"({"answer":3,"text":"Wizard:Weapon(Kama +1),Armor+1,Magic Att or Deff +4 ,Special )"
        R"(-+2 ,no Front"}]})";
    const std::string fightMenu =
        R"({"type":"question","kind":"fightMenu","choices":[{"answer":1,"text":"See Heroes"},)"
        R"({"answer":2,"text":"Fight 2 Heroes"},{"answer":3,"text":"Back"}],)"
        R"("actions":{"see":1,"fight":2,"back":3}})";
    const auto asked = [](std::string_view kind) {
        return R"({"type":"question","kind":")" + std::string(kind) + R"("})";
    };
    const auto bonus = [](int slot) {
        return R"({"type":"question","kind":"bonus","slot":)" + std::to_string(slot) +
               R"(,"exchange":"direct","bonus":4,"choices":[{"answer":4,"text":"Atack"},)"
               R"({"answer":0,"text":"Defence"}]})";
    };
    const std::vector<std::string> expected = {
        R"({"type":"arenaOpened","slots":10})",
        mainMenu,
        race,
        heroClass,
        R"({"type":"kindChosen","race":"Ogre","class":"Warior","statBudget":20,"streinght":3,)"
        R"("agility":0,"magic":0})",
        asked("streinght"),
        asked("agility"),
        R"({"type":"heroPlaced","slot":1,"race":"Ogre","class":"Warior","streinght":53,)"
        R"("agility":0,"magic":-30,"health":60,"armor":0,"weapon":{"name":"Wong Sword",)"
        R"("bonus":5}})",
        mainMenu,
        race,
        heroClass,
        R"({"type":"kindChosen","race":"Human","class":"Warior","statBudget":20,"streinght":0,)"
        R"("agility":0,"magic":0})",
        asked("streinght"),
        asked("agility"),
        R"({"type":"heroPlaced","slot":2,"race":"Human","class":"Warior","streinght":0,)"
        R"("agility":0,"magic":20,"health":50,"armor":5,"weapon":{"name":"Wong Sword",)"
        R"("bonus":6}})",
        mainMenu,
        fightMenu,
        asked("firstHero"),
        asked("secondHero"),
        R"({"type":"fightRefused","first":1,"second":1,"why":"sameSlot","slot":1})",
        mainMenu,
        fightMenu,
        asked("firstHero"),
        asked("secondHero"),
        R"({"type":"fightBegun","first":1,"second":2,"turns":10})",
        R"({"type":"turnBegun","turn":1})",
        bonus(1),
        bonus(2),
        R"({"type":"strike","exchange":"direct","striker":1,"struck":2,"attack":58,)"
        R"("attackBonus":4,"defence":5,"defenceBonus":4,"damage":53,"health":-3})",
        R"({"type":"strike","exchange":"direct","striker":2,"struck":1,"attack":6,)"
        R"("attackBonus":0,"defence":53,"defenceBonus":0,"damage":0,"health":60})",
        R"({"type":"fightEnded","winner":1})",
        R"({"type":"healthRestored","slot":1,"health":60})",
        R"({"type":"healthRestored","slot":2,"health":50})",
        mainMenu,
    };
    EXPECT_EQ(sent.events, expected);
}

// The answer a menu's event names for an action ("change"), as the event gives it; -1 when it
// names none.
int actionIn(const std::string& event, const std::string& action) {
    const std::string key = "\"" + action + "\":";
    const auto actions = event.find(R"("actions":{)");
    const auto at = actions == std::string::npos ? actions : event.find(key, actions);
    return at == std::string::npos ? -1 : std::stoi(event.substr(at + key.size()));
}

// The kinds of the questions asked in a session, in order, and the events that asked them.
struct Asked {
    std::vector<std::string> kinds;
    std::vector<std::string> events;
};
Asked questionsOf(const std::string& typed) {
    ScriptedConsole s(typed);
    Sent sent;
    Arena arena(s.console, &sent.page);
    arena.mainLoop();
    Asked asked;
    for (const std::string& event : sent.events) {
        const std::string kind = R"("kind":")";
        if (const auto at = event.find(kind); at != std::string::npos) {
            const auto from = at + kind.size();
            asked.kinds.push_back(event.substr(from, event.find('"', from) - from));
            asked.events.push_back(event);
        }
    }
    return asked;
}

// Each action that a menu's event names, typed as its answer, does what its name says: the
// game's next question is the action's (none after Exit).
TEST(PageEvents, TheMenusActionsDoWhatTheyAreNamed) {
    struct Case {
        std::string before, menu, action, next;
    };
    const Case cases[] = {
        {"", "mainMenu", "add", "race"},         {"", "mainMenu", "change", "slotToChange"},
        {"", "mainMenu", "fight", "fightMenu"},  {"", "mainMenu", "exit", ""},
        {"3 ", "fightMenu", "see", "mainMenu"},  {"3 ", "fightMenu", "fight", "firstHero"},
        {"3 ", "fightMenu", "back", "mainMenu"},
    };
    for (const Case& c : cases) {
        const Asked menu = questionsOf(c.before);
        ASSERT_FALSE(menu.kinds.empty()) << c.action;
        ASSERT_EQ(menu.kinds.back(), c.menu) << c.action;
        const int answer = actionIn(menu.events.back(), c.action);
        ASSERT_GE(answer, 1) << c.action;
        const Asked after = questionsOf(c.before + std::to_string(answer));
        ASSERT_GE(after.kinds.size(), menu.kinds.size()) << c.action;
        const std::string next =
            after.kinds.size() > menu.kinds.size() ? after.kinds[menu.kinds.size()] : "";
        EXPECT_EQ(next, c.next) << c.menu << " " << c.action << " " << answer;
    }
    // The other questions name no actions.
    for (const std::string& event : questionsOf("1 1 1 5 5 3 2 1 ").events) {
        if (event.find(R"("kind":"mainMenu")") == std::string::npos &&
            event.find(R"("kind":"fightMenu")") == std::string::npos) {
            EXPECT_EQ(event.find("actions"), std::string::npos) << event;
        }
    }
}

// The bonus questions told in a fight's first direct exchange, the arena's slots given to the
// events: the second hero's says the computer can answer it, and the computer's answer is then
// the one worked out by hand in computer_player_test.cpp; the first hero's says nothing, and
// once the fight is over there is no answer to give.
TEST(PageEvents, TheComputerAnswersTheSecondHerosBonus) {
    struct Case {
        Hero first, second;
        std::vector<std::string> bonuses;
    };
    const auto bonus = [](int slot, std::string computer) {
        return R"({"type":"question","kind":"bonus","slot":)" + std::to_string(slot) +
               R"(,"exchange":"direct","bonus":4,"choices":[{"answer":4,"text":"Atack"},)"
               R"({"answer":0,"text":"Defence"}])" +
               (computer.empty() ? "}" : R"(,"computer":true} -> )" + computer);
    };
    Case cases[] = {
        // 14 + 4 - 1 - 10 fells the Murderer at 5.
        {Hero(8, 0, 0, 5, Weapon("Kama", 3), 2),
         Hero(9, 0, 0, 50, Weapon("Wong Sword", 5), 4),
         {bonus(2, "4")}},
        // The Murderer's 18 - 1 - 13 = 4 fells the Warior at 3 unless it defends.
        {Hero(15, 0, 0, 50, Weapon("Kama", 3), 2),
         Hero(9, 10, 0, 3, Weapon("Wong Sword", 5), 4),
         {bonus(2, "0")}},
        // Two Wariors: the first hero's question is the player's alone.
        {Hero(9, 0, 0, 50, Weapon("Wong Sword", 5), 4),
         Hero(9, 0, 0, 50, Weapon("Wong Sword", 5), 4),
         {bonus(1, ""), bonus(2, "4")}},
    };
    for (Case& c : cases) {
        ScriptedConsole s("4 4");
        Sent sent;
        Arena arena(s.console, &sent.page);
        sent.page.arenaSlots = arena.slots;
        arena.slots[0] = std::move(c.first);
        arena.slots[1] = std::move(c.second);
        arena.fight(0, 1);
        std::vector<std::string> bonuses;
        for (const std::string& event : sent.events) {
            if (event.find(R"("kind":"bonus")") != std::string::npos) {
                bonuses.push_back(event);
            }
        }
        bonuses.resize(std::min(bonuses.size(), c.bonuses.size()));
        EXPECT_EQ(bonuses, c.bonuses);
        EXPECT_EQ(sent.page.computerAnswer(), std::nullopt);
    }
}

// The computer's answer is to the last question told, and only while that question is the
// second hero's bonus.
TEST(PageEvents, TheComputersAnswerIsToTheLastQuestionTold) {
    HeroSlot slots[] = {Hero(9, 0, 0, 50, Weapon("Wong Sword", 5), 4),
                        Hero(9, 0, 0, 50, Weapon("Wong Sword", 5), 4)};
    Sent sent;
    sent.page.arenaSlots = slots;
    const Question second{QuestionKind::bonus, 2, ExchangeKind::direct};
    sent.page.asked(second);
    EXPECT_EQ(sent.page.computerAnswer(), std::nullopt) << "no fight yet";
    sent.page.fightBegun(1, 2);
    for (const Question& other : {Question{QuestionKind::bonus, 1, ExchangeKind::direct},
                                  Question{QuestionKind::mainMenu}}) {
        sent.page.asked(second);
        EXPECT_EQ(sent.page.computerAnswer(), 4);
        sent.page.asked(other);
        EXPECT_EQ(sent.page.computerAnswer(), std::nullopt);
    }
}

// The computer's answer as the page takes it: first its reason, the chances that decided it in
// thousandths, then the answer; nothing where the computer has no answer to give.
TEST(PageEvents, TheComputerSaysWhyBeforeItAnswers) {
    struct Case {
        const char* name;
        Hero first, second;
        std::int32_t answer;
        std::string choice;
    };
    Case cases[] = {
        // 14 + 4 - 1 - 10 fells the Murderer at 5: attacking wins at once.
        {"attack", Hero(8, 0, 0, 5, Weapon("Kama", 3), 2),
         Hero(9, 0, 0, 50, Weapon("Wong Sword", 5), 4), 4,
         R"({"type":"computerChoice","slot":2,"exchange":"direct","answer":4,)"
         R"("choice":"attack","attackWin":1000,"attackDraw":0,"defenceWin":)"},
        // The Murderer's 18 - 1 - 13 = 4 fells the Warior at 3 unless it defends.
        {"defence", Hero(15, 0, 0, 50, Weapon("Kama", 3), 2),
         Hero(9, 10, 0, 3, Weapon("Wong Sword", 5), 4), 0,
         R"({"type":"computerChoice","slot":2,"exchange":"direct","answer":0,)"
         R"("choice":"defence","attackWin":0,"attackDraw":0,"defenceWin":)"},
    };
    for (Case& c : cases) {
        HeroSlot slots[] = {std::move(c.first), std::move(c.second)};
        Sent sent;
        sent.page.arenaSlots = slots;
        sent.page.fightBegun(1, 2);
        sent.page.asked({QuestionKind::bonus, 2, ExchangeKind::direct});
        sent.events.clear();
        EXPECT_EQ(sent.page.answerAsComputer(), c.answer) << c.name;
        ASSERT_EQ(sent.events.size(), 1U) << c.name;
        EXPECT_EQ(sent.events[0].substr(0, c.choice.size()), c.choice) << c.name;
        // Thousandths of the chances the computer weighed, as computerChoice worked them out.
        const auto choice = sent.page.computerChoice();
        ASSERT_TRUE(choice) << c.name;
        const auto thousandths = [](double chance) {
            return std::to_string(static_cast<long>(chance * 1000 + 0.5));
        };
        EXPECT_EQ(sent.events[0].substr(c.choice.size()),
                  thousandths(choice->defending.win) + R"(,"defenceDraw":)" +
                      thousandths(choice->defending.draw) + "}")
            << c.name;
        sent.page.asked({QuestionKind::bonus, 1, ExchangeKind::direct});
        sent.events.clear();
        EXPECT_EQ(sent.page.answerAsComputer(), -1) << c.name;
        EXPECT_TRUE(sent.events.empty()) << c.name;
    }
}

// What each kind adds to what is typed, as the page is told it before the Streinght, is what
// the hero placed then has.
TEST(PageEvents, AKindSaysWhatItAdds) {
    struct Told : GameEvents {
        std::vector<std::string> faults;
        KindValues values{};
        void kindChosen(Race, HeroClass, const KindValues& kind) override { values = kind; }
        void heroPlaced(std::int32_t, Race race, HeroClass heroClass, const Hero& hero) override {
            // Typed: 7 and 5.
            if (hero.streinght != 7 + values.streinght || hero.agility != 5 + values.agility ||
                hero.magic != statBudget - 7 - 5 + values.magic) {
                faults.push_back(std::string(nameOf(race)) + " " + std::string(nameOf(heroClass)));
            }
        }
    };
    for (const char* kind : {"1 1", "1 2", "1 3", "2 1", "2 2", "2 3", "3 1", "3 2"}) {
        ScriptedConsole s(std::string("1 ") + kind + " 7 5 4");
        Told told;
        Arena arena(s.console, &told);
        EXPECT_EQ(arena.mainLoop(), 0);
        EXPECT_EQ(told.faults, std::vector<std::string>{}) << kind;
    }
}

TEST(PageEvents, TextsAreEscapedAndNumbersWhole) {
    Sent sent;
    const Hero hero(-2147483648, 2147483647, 0, -1,
                    Weapon("a \"b\" \\ c\n\t\x01\x1f\x7f\xc3\xa9", 1), 0);
    sent.page.heroPlaced(10, Race::elf, HeroClass::wizard, hero);
    ASSERT_EQ(sent.events.size(), 1U);
    EXPECT_EQ(sent.events[0],
              "{\"type\":\"heroPlaced\",\"slot\":10,\"race\":\"Elf\",\"class\":"
              "\"Wizard\",\"streinght\":-2147483648,\"agility\":2147483647,"
              "\"magic\":0,\"health\":-1,\"armor\":0,\"weapon\":{\"name\":"
              "\"a \\\"b\\\" \\\\ c\\u000a\\u0009\\u0001\\u001f\x7f\xc3\xa9\",\"bonus\":1}}");
}

} // namespace
