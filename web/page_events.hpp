#pragma once

#include "combat/computer_player.hpp"
#include "combat/fight.hpp"
#include "combat/game_events.hpp"
#include "hero/hero.hpp"
#include "hero/hero_kinds.hpp"
#include "questions/questions.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// The game's events as the page takes them: each one a JSON object, handed to `send` as text,
// which the page parses in one place into the object that Module.arenaEvent is given. Texts are
// the game's own (the race, class and exchange names in its spellings, a weapon's name), and
// the answers of a menu or of the bonus question come from the game's tables, so that the page
// never spells them again. No platform code: the events' texts are tested natively.
//
// The bonus question of a fight's second hero says that the computer can answer it
// (`computer`: true); the page asks for that answer (computerAnswer()) when the player lets
// the computer play that hero. Working an answer out plays the rest of the fight, so it is
// done only when asked: a kept game's replay asks thousands of questions that nobody waits on.
class PageEvents : public GameEvents {
public:
    using Send = std::function<void(std::string_view event)>;

    // The arena's slots, where the heroes of the fight running stand as they are now (for
    // the computer's answers); none until the arena's owner gives them.
    std::span<const HeroSlot> arenaSlots;

    explicit PageEvents(Send sendEvent) : send(std::move(sendEvent)) {}

    void arenaOpened(std::int32_t slots) override;
    void kindChosen(Race race, HeroClass heroClass, const KindValues& values) override;
    void heroPlaced(std::int32_t slot, Race race, HeroClass heroClass, const Hero& hero) override;
    void asked(const Question& question) override;
    void fightRefused(std::int32_t first, std::int32_t second, const Refusal& why) override;
    void fightBegun(std::int32_t first, std::int32_t second) override;
    void turnBegun(std::int32_t turn) override;
    void struck(const Strike& strike) override;
    void fightEnded(std::int32_t winner) override;
    void healthRestored(std::int32_t slot, const Hero& hero) override;

    // What the computer would answer to the last question told, as the heroes are now, and its
    // chances either way; nothing unless that question said the computer can answer it.
    std::optional<ComputerChoice> computerChoice() const;
    std::optional<std::int32_t> computerAnswer() const;
    // The computer's answer as it gives it: told first as a `computerChoice` event (its chances
    // of winning and of a draw attacking and defending, in thousandths), then returned; -1
    // where the computer has none.
    std::int32_t answerAsComputer();

private:
    // The slot numbers of the fight running; 0 between fights.
    struct Fighters {
        std::int32_t first = 0;
        std::int32_t second = 0;
    };

    // The heroes of the fight running as they stand now, the second first; none when the
    // question is not the bonus of the fight's second hero or either hero is not standing.
    struct Standing {
        const Hero& hero;
        const Hero& other;
    };
    std::optional<Standing> computersHeroes(const Question& question) const;

    Send send;
    Fighters fighters;
    std::int32_t currentTurn = 1;
    // The last question told, while the computer can answer it.
    std::optional<Question> computersQuestion;
    // One event's text, its memory kept from one event to the next.
    std::string text;
};
