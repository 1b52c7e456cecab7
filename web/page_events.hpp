#pragma once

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
// The bonus question of a fight's second hero also carries the computer's answer to it
// (`computer`), for the page to type when the player lets the computer play that hero.
class PageEvents : public GameEvents {
public:
    using Send = std::function<void(std::string_view event)>;

    // The arena's slots, where the heroes of the fight running stand as they are now (for
    // the computer's answers); none until the arena's owner gives them.
    std::span<const HeroSlot> arenaSlots;

    explicit PageEvents(Send sendEvent) : send(std::move(sendEvent)) {}

    void arenaOpened(std::int32_t slots) override;
    void heroPlaced(std::int32_t slot, Race race, HeroClass heroClass, const Hero& hero) override;
    void asked(const Question& question) override;
    void fightRefused(std::int32_t first, std::int32_t second, const Refusal& why) override;
    void fightBegun(std::int32_t first, std::int32_t second) override;
    void turnBegun(std::int32_t turn) override;
    void struck(const Strike& strike) override;
    void fightEnded(std::int32_t winner) override;
    void healthRestored(std::int32_t slot, const Hero& hero) override;

private:
    // The slot numbers of the fight running; 0 between fights.
    struct Fighters {
        std::int32_t first = 0;
        std::int32_t second = 0;
    };

    // What the computer would answer to the question, or nothing but for the bonus of the
    // fight's second hero.
    std::optional<std::int32_t> computerAnswerTo(const Question& question) const;

    Send send;
    Fighters fighters;
    std::int32_t currentTurn = 1;
    // One event's text, its memory kept from one event to the next.
    std::string text;
};
