#include "arena/arena.hpp"
#include "arena/menus.hpp"
#include "combat/computer_player.hpp"
#include "combat/game_events.hpp"
#include "console/console.hpp"
#include "web/web_streams.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <emscripten.h>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string_view>

namespace {

// One answer of a menu, as sendQuestion reads it: three 32-bit words on wasm32.
struct AnswerText {
    std::int32_t answer;
    const char* text;
    std::int32_t size;
};
static_assert(sizeof(AnswerText) == 12 && offsetof(AnswerText, text) == 4 &&
              offsetof(AnswerText, size) == 8);
constexpr std::size_t mostAnswers = 4;

// The game's events go to the page as plain objects, through Module.arenaEvent (when the page
// gives one). Texts (the race, class and exchange names, in the game's own spellings, and a
// weapon's name) travel as their place and size in the game's memory, a menu's answers as a
// list of AnswerText.
// clang-format off
EM_JS(void, sendHeroPlaced,
      (int slot, const char* race, int raceSize, const char* heroClass, int classSize,
       int streinght, int agility, int magic, int health, int armor, const char* weapon,
       int weaponSize, int bonus), {
    if (Module.arenaEvent) {
        const text = (at, size) => new TextDecoder().decode(HEAPU8.subarray(at, at + size));
        Module.arenaEvent({
            type: "heroPlaced", slot,
            race: text(race, raceSize),
            class: text(heroClass, classSize),
            streinght, agility, magic, health, armor,
            weapon: {name: text(weapon, weaponSize), bonus},
        });
    }
});

EM_JS(void, sendQuestion,
      (const char* kind, int kindSize, int slot, const char* exchange, int exchangeSize,
       const AnswerText* answers, int answerCount, int computer), {
    if (Module.arenaEvent) {
        const text = (at, size) => new TextDecoder().decode(HEAPU8.subarray(at, at + size));
        const event = {type: "question", kind: text(kind, kindSize)};
        if (exchangeSize > 0) {
            event.slot = slot;
            event.exchange = text(exchange, exchangeSize);
        }
        if (computer >= 0) {
            event.computer = computer;
        }
        if (answerCount > 0) {
            event.choices = [];
            for (let n = 0; n < answerCount; n++) {
                const at = (answers >> 2) + 3 * n;
                const answer = HEAP32[at];
                event.choices.push({answer, text: text(HEAPU32[at + 1], HEAP32[at + 2])});
            }
        }
        Module.arenaEvent(event);
    }
});

EM_JS(void, sendFightRefused, (int first, int second), {
    if (Module.arenaEvent) {
        Module.arenaEvent({type: "fightRefused", first, second});
    }
});

EM_JS(void, sendFightBegun, (int first, int second), {
    if (Module.arenaEvent) {
        Module.arenaEvent({type: "fightBegun", first, second});
    }
});

EM_JS(void, sendTurnBegun, (int turn), {
    if (Module.arenaEvent) {
        Module.arenaEvent({type: "turnBegun", turn});
    }
});

EM_JS(void, sendStrike,
      (const char* exchange, int exchangeSize, int striker, int struck, int attack,
       int attackBonus, int defence, int defenceBonus, int damage, int health), {
    if (Module.arenaEvent) {
        Module.arenaEvent({
            type: "strike",
            exchange: new TextDecoder().decode(HEAPU8.subarray(exchange, exchange + exchangeSize)),
            striker, struck, attack, attackBonus, defence, defenceBonus, damage, health,
        });
    }
});

EM_JS(void, sendFightEnded, (int winner), {
    if (Module.arenaEvent) {
        Module.arenaEvent({type: "fightEnded", winner});
    }
});

EM_JS(void, sendHealthRestored, (int slot, int health), {
    if (Module.arenaEvent) {
        Module.arenaEvent({type: "healthRestored", slot, health});
    }
});
// clang-format on

int sizeOf(std::string_view text) {
    return static_cast<int>(text.size());
}

// No answer of the computer's: the question is not the bonus of a fight's second hero.
constexpr int noComputerAnswer = -1;

class PageEvents : public GameEvents {
public:
    // The arena's slots, where the heroes of the fight running stand as they are now.
    std::span<const HeroSlot> slots;

    void heroPlaced(std::int32_t slot, Race race, HeroClass heroClass, const Hero& hero) override {
        const std::string_view raceName = nameOf(race);
        const std::string_view className = nameOf(heroClass);
        const std::string_view weaponName = hero.weapon.name;
        sendHeroPlaced(slot, raceName.data(), sizeOf(raceName), className.data(), sizeOf(className),
                       hero.streinght, hero.agility, hero.magic, hero.health, hero.armor,
                       weaponName.data(), sizeOf(weaponName), hero.weapon.bonus);
    }
    void asked(const Question& question) override {
        const std::string_view kind = nameOf(question.kind);
        // Only a bonus names a slot and an exchange.
        const std::string_view exchange =
            question.kind == QuestionKind::bonus ? nameOf(question.exchange) : std::string_view{};
        std::array<AnswerText, mostAnswers> answers{};
        std::size_t count = 0;
        if (const Menu* menu = menuOf(question.kind)) {
            for (const std::string_view line : menu->lines) {
                const std::string_view text = answerText(line);
                answers.at(count) = {static_cast<std::int32_t>(count + 1), text.data(),
                                     sizeOf(text)};
                ++count;
            }
        }
        sendQuestion(kind.data(), sizeOf(kind), question.slot, exchange.data(), sizeOf(exchange),
                     answers.data(), static_cast<int>(count), computerAnswerTo(question));
    }
    void fightRefused(std::int32_t first, std::int32_t second) override {
        sendFightRefused(first, second);
    }
    void fightBegun(std::int32_t first, std::int32_t second) override {
        fighters = {first, second};
        sendFightBegun(first, second);
    }
    void turnBegun(std::int32_t turn) override {
        currentTurn = turn;
        sendTurnBegun(turn);
    }
    void struck(const Strike& s) override {
        const std::string_view exchange = nameOf(s.exchange);
        sendStrike(exchange.data(), sizeOf(exchange), s.striker, s.struck, s.attack, s.attackBonus,
                   s.defence, s.defenceBonus, s.damage, s.healthAfter);
    }
    void fightEnded(std::int32_t winner) override {
        fighters = {};
        sendFightEnded(winner);
    }
    void healthRestored(std::int32_t slot, const Hero& hero) override {
        sendHealthRestored(slot, hero.health);
    }

private:
    // What the computer would answer for the second hero of the fight running, for the page
    // to type when the player lets the computer play that hero.
    int computerAnswerTo(const Question& question) const {
        if (question.kind != QuestionKind::bonus || fighters.second == 0 ||
            question.slot != fighters.second) {
            return noComputerAnswer;
        }
        const Hero& hero = *slots[static_cast<std::size_t>(fighters.second - 1)];
        const Hero& other = *slots[static_cast<std::size_t>(fighters.first - 1)];
        return computerAnswer({question.exchange, currentTurn, hero, other, false});
    }

    // The slot numbers of the fight running; 0 between fights.
    struct Fighters {
        std::int32_t first = 0;
        std::int32_t second = 0;
    };
    Fighters fighters;
    std::int32_t currentTurn = 1;
};

// Everything one game needs, on the heap: the page starts a new game after each end.
struct Session {
    WebInputBuffer keyboard;
    WebOutputBuffer screen;
    PageEvents events;
    std::istream input{&keyboard};
    std::ostream output{&screen};
    Console console{input, output};
    Arena arena{console, &events};

    Session() { events.slots = arena.slots; }
};

} // namespace

// Plays one whole game in the page's terminal; the result is the game's exit status
// (0 after Exit, 1 at end of input). The page calls it again for a new game.
extern "C" EMSCRIPTEN_KEEPALIVE int arenaPlay() {
    const auto session = std::make_unique<Session>();
    return session->arena.mainLoop();
}
