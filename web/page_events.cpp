/*
 * Turns the game's events into JSON texts, one object per event, and hands them to send. An event
 * method clears the shared text, fills it through Fields, closes the object and sends a view of
 * the string, so the receiver must finish with that view before the next event rewrites it.
 * fightBegun, turnBegun and asked also keep the fighters, the turn and a bonus question the
 * computer can answer, and computerChoice later combines these with the heroes in arenaSlots. An
 * answer therefore depends on those three calls coming in that order.
 */
#include "web/page_events.hpp"

#include "arena/menus.hpp"
#include "combat/computer_player.hpp"
#include "combat/exchange_rules.hpp"
#include "combat/exchanges.hpp"

#include <charconv>
#include <cmath>
#include <span>

namespace {

// Appends value as a quoted JSON string. For a"b the loop stops at index 1, writes the run a, sets
// run to 2 and writes \"; the b goes in after the loop.
void appendString(std::string& out, std::string_view value) {
    constexpr std::string_view hex = "0123456789abcdef";
    out += '"';
    // Runs of bytes that need no escape go in whole; other bytes as they are (the page
    // decodes the text as UTF-8).
    std::size_t run = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Where char is signed, the bytes of a multibyte UTF-8 character are negative; without
        // this cast they would compare below 0x20 and be escaped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c != '"' && c != '\\' && byte >= 0x20) {
            continue;
        }
        out.append(value.substr(run, i - run));
        run = i + 1;
        if (byte >= 0x20) {
            out += '\\';
            out += c;
        } else {
            out += "\\u00";
            out += hex[byte >> 4U];
            out += hex[byte & 0xfU];
        }
    }
    // The tail after the last escape. When the last byte was escaped, run equals the size and
    // substr gives an empty view.
    out.append(value.substr(run));
    out += '"';
}

// The fields of one JSON object, written in order into a text.
class Fields {
public:
    // The brace opens here but no destructor closes it: each object needs exactly one close()
    // call, after its last field.
    explicit Fields(std::string& out) : text(out) { text += '{'; }

    Fields& add(std::string_view name, std::int32_t value) {
        key(name);
        // Eleven characters hold the longest 32-bit value, sign included, so to_chars cannot run
        // out of room. It writes no terminator; result.ptr marks the end.
        char digits[11]; // "-2147483648"
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        text.append(digits, result.ptr);
        return *this;
    }
    // A field that is true.
    Fields& flag(std::string_view name) {
        key(name);
        text += "true";
        return *this;
    }
    Fields& add(std::string_view name, std::string_view value) {
        key(name);
        appendString(text, value);
        return *this;
    }
    // A list of answers, each {answer, text}.
    Fields& add(std::string_view name, std::span<const Answer> answers) {
        key(name);
        text += '[';
        for (const Answer& a : answers) {
            // The comma goes before every element but the first, which is recognised by its
            // address. An empty list gives [].
            if (&a != answers.data()) {
                text += ',';
            }
            Fields(text).add("answer", a.answer).add("text", a.text).close();
        }
        text += ']';
        return *this;
    }
    // A field whose value is an object: its fields follow, then its close().
    Fields object(std::string_view name) {
        key(name);
        // The nested object writes into the same string as its parent, so the parent must add
        // nothing until the nested one is closed.
        return Fields(text);
    }
    void close() { text += '}'; }

private:
    // Writes the comma that separates this field from the one before it, then the quoted name and
    // the colon. The caller must append a value straight after.
    void key(std::string_view name) {
        if (!first) {
            text += ',';
        }
        first = false;
        appendString(text, name);
        text += ':';
    }

    std::string& text;
    bool first = true;
};

// A menu's answers, from its lines: the answer text of line n is answer n.
struct MenuAnswers {
    static constexpr std::size_t most = 4;
    Answer answers[most]{};
    std::size_t count = 0;

    explicit MenuAnswers(const Menu& menu) {
        for (const std::string_view line : menu.lines) {
            // Lines beyond the fourth are left out rather than written past the array.
            if (count < most) {
                answers[count] = {static_cast<std::int32_t>(count + 1), answerText(line)};
                ++count;
            }
        }
    }
    // The span points into this object, so it must not be used after the MenuAnswers is gone.
    std::span<const Answer> all() const { return {answers, count}; }
};

// What the answers of a menu that chooses the game's next action do, by name, for a front end
// that types them (a rematch's Change, say).
struct Action {
    std::string_view name;
    std::int32_t answer;
};
constexpr Action mainActions[] = {{"add", main_menu_answers::add},
                                  {"change", main_menu_answers::change},
                                  {"fight", main_menu_answers::fight},
                                  {"exit", main_menu_answers::exit}};
constexpr Action fightActions[] = {{"see", fight_menu_answers::see},
                                   {"fight", fight_menu_answers::fight},
                                   {"back", fight_menu_answers::back}};

std::span<const Action> actionsOf(QuestionKind kind) {
    switch (kind) {
    case QuestionKind::mainMenu:
        return mainActions;
    case QuestionKind::fightMenu:
        return fightActions;
    default:
        // An empty span makes asked() leave out the actions field.
        return {};
    }
}

} // namespace

void PageEvents::arenaOpened(std::int32_t slots) {
    text.clear();
    Fields(text).add("type", "arenaOpened").add("slots", slots).close();
    send(text);
}

void PageEvents::kindChosen(Race race, HeroClass heroClass, const KindValues& values) {
    text.clear();
    Fields(text)
        .add("type", "kindChosen")
        .add("race", nameOf(race))
        .add("class", nameOf(heroClass))
        .add("statBudget", statBudget)
        .add("streinght", values.streinght)
        .add("agility", values.agility)
        .add("magic", values.magic)
        .close();
    send(text);
}

void PageEvents::heroPlaced(std::int32_t slot, Race race, HeroClass heroClass, const Hero& hero) {
    text.clear();
    Fields event(text);
    event.add("type", "heroPlaced")
        .add("slot", slot)
        .add("race", nameOf(race))
        .add("class", nameOf(heroClass))
        .add("streinght", hero.streinght)
        .add("agility", hero.agility)
        .add("magic", hero.magic)
        .add("health", hero.health)
        .add("armor", hero.armor);
    event.object("weapon").add("name", hero.weapon.name).add("bonus", hero.weapon.bonus).close();
    event.close();
    send(text);
}

void PageEvents::asked(const Question& question) {
    // Forgets the previous question first, so that a menu or the first hero's bonus question
    // cannot leave an old one open to an answer.
    computersQuestion.reset();
    text.clear();
    Fields event(text);
    event.add("type", "question").add("kind", nameOf(question.kind));
    if (question.kind == QuestionKind::bonus) {
        // Only a bonus names a slot and an exchange.
        event.add("slot", question.slot)
            .add("exchange", nameOf(question.exchange))
            .add("bonus", chosenBonus)
            .add("choices", bonusAnswers);
        if (computersHeroes(question)) {
            computersQuestion = question;
            event.flag("computer");
        }
    } else if (const Menu* menu = menuOf(question.kind)) {
        // The temporary MenuAnswers lives until the end of this statement, long enough for add to
        // copy its answers into the text.
        event.add("choices", MenuAnswers(*menu).all());
        if (const auto actions = actionsOf(question.kind); !actions.empty()) {
            Fields named = event.object("actions");
            for (const Action& action : actions) {
                named.add(action.name, action.answer);
            }
            named.close();
        }
    }
    event.close();
    send(text);
}

void PageEvents::fightRefused(std::int32_t first, std::int32_t second, const Refusal& why) {
    text.clear();
    Fields(text)
        .add("type", "fightRefused")
        .add("first", first)
        .add("second", second)
        .add("why", nameOf(why.reason))
        .add("slot", why.slot)
        .close();
    send(text);
}

std::optional<PageEvents::Standing> PageEvents::computersHeroes(const Question& question) const {
    const auto at = [this](std::int32_t slot) -> const HeroSlot* {
        // Slots count from 1, so slot 2 is index 1. Slot 0 would wrap to a huge index; the checks
        // below turn it away along with slots past the end of arenaSlots.
        const auto index = static_cast<std::size_t>(slot - 1);
        return slot >= 1 && index < arenaSlots.size() && holdsLivingHero(arenaSlots[index])
                   ? &arenaSlots[index]
                   : nullptr;
    };
    // Between fights both fighters are 0, so the test for 0 keeps a question with slot 0 from
    // matching.
    if (question.kind != QuestionKind::bonus || fighters.second == 0 ||
        question.slot != fighters.second) {
        return std::nullopt;
    }
    const HeroSlot* hero = at(fighters.second);
    const HeroSlot* other = at(fighters.first);
    if (hero == nullptr || other == nullptr) {
        return std::nullopt;
    }
    // References to the heroes in the arena's slots, not copies: use them at once, before the
    // slots change.
    return Standing{**hero, **other};
}

std::optional<ComputerChoice> PageEvents::computerChoice() const {
    if (!computersQuestion) {
        return std::nullopt;
    }
    // Looks the heroes up again, since the fight may have ended or a hero fallen after the
    // question was stored.
    const auto heroes = computersHeroes(*computersQuestion);
    if (!heroes) {
        return std::nullopt;
    }
    // The leading :: is needed because this method's own name hides the free function.
    return ::computerChoice(
        {computersQuestion->exchange, currentTurn, heroes->hero, heroes->other, false});
}

std::optional<std::int32_t> PageEvents::computerAnswer() const {
    const auto choice = computerChoice();
    return choice ? std::optional(choice->answer) : std::nullopt;
}

// Works the choice out once and uses it for both the event and the result, so the two agree. The
// question stays stored, so a second call works it out and sends the event again.
std::int32_t PageEvents::answerAsComputer() {
    const auto choice = computerChoice();
    if (!choice) {
        return -1;
    }
    // Chances are sums of halves, rounded here to the nearest thousandth.
    const auto thousandths = [](double chance) {
        // A chance of 0.0625 is 62.5 thousandths; lround takes halves away from zero and gives 63.
        return static_cast<std::int32_t>(std::lround(chance * 1000));
    };
    // A choice exists only if computersQuestion holds a value, so it can be read here without
    // another check.
    const Question question = *computersQuestion;
    text.clear();
    Fields(text)
        .add("type", "computerChoice")
        .add("slot", question.slot)
        .add("exchange", nameOf(question.exchange))
        .add("answer", choice->answer)
        .add("choice", choice->answer == attackAnswer ? "attack" : "defence")
        .add("attackWin", thousandths(choice->attacking.win))
        .add("attackDraw", thousandths(choice->attacking.draw))
        .add("defenceWin", thousandths(choice->defending.win))
        .add("defenceDraw", thousandths(choice->defending.draw))
        .close();
    send(text);
    return choice->answer;
}

void PageEvents::fightBegun(std::int32_t first, std::int32_t second) {
    // Stored before the event goes out; from here a bonus question for the second slot can be the
    // computer's. The turn is left as it was until turnBegun.
    fighters = {first, second};
    text.clear();
    Fields(text)
        .add("type", "fightBegun")
        .add("first", first)
        .add("second", second)
        .add("turns", maxTurns)
        .close();
    send(text);
}

void PageEvents::turnBegun(std::int32_t newTurn) {
    // Kept for computerChoice, which passes it on with the stored question.
    currentTurn = newTurn;
    text.clear();
    Fields(text).add("type", "turnBegun").add("turn", newTurn).close();
    send(text);
}

void PageEvents::struck(const Strike& s) {
    text.clear();
    Fields(text)
        .add("type", "strike")
        .add("exchange", nameOf(s.exchange))
        .add("striker", s.striker)
        .add("struck", s.struck)
        .add("attack", s.attack)
        .add("attackBonus", s.attackBonus)
        .add("defence", s.defence)
        .add("defenceBonus", s.defenceBonus)
        .add("damage", s.damage)
        .add("health", s.healthAfter)
        .close();
    send(text);
}

void PageEvents::fightEnded(std::int32_t winner) {
    // Back to zeros: a question still stored from this fight now gets no answer, and
    // answerAsComputer returns -1.
    fighters = {};
    text.clear();
    Fields(text).add("type", "fightEnded").add("winner", winner).close();
    send(text);
}

// Nothing is stored here: computersHeroes reads the heroes from arenaSlots, not from what events
// reported.
void PageEvents::healthRestored(std::int32_t slot, const Hero& hero) {
    text.clear();
    Fields(text).add("type", "healthRestored").add("slot", slot).add("health", hero.health).close();
    send(text);
}
