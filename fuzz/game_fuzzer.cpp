#include "arena/arena.hpp"
#include "combat/game_events.hpp"
#include "console/memory_streams.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace {

// A front end's picture of the arena, kept from the events alone and held against the arena
// itself at every event: what a page draws must always be what the game holds, and each
// question the one the game can be asking there.
class Mirror : public GameEvents {
public:
    const Arena* arena = nullptr;

    void asked(const Question& q) override {
        using enum QuestionKind;
        // Each question follows the one that leads to it, or itself (asked again).
        const auto after = [&](std::initializer_list<QuestionKind> leading) {
            return last == q.kind ||
                   std::find(leading.begin(), leading.end(), last) != leading.end();
        };
        check(askedAny || q.kind == mainMenu);
        switch (q.kind) {
        case mainMenu:
            check(!fighting && after({agility, heroClass, fightMenu, secondHero, bonus}));
            break;
        case fightMenu:
            check(!fighting && after({mainMenu}));
            break;
        case slotToChange:
            check(!fighting && after({mainMenu}));
            break;
        case race:
            check(!fighting && after({mainMenu, slotToChange}));
            break;
        case heroClass:
            check(!fighting && after({race}));
            break;
        case streinght:
            check(!fighting && after({heroClass}));
            break;
        case agility:
            check(!fighting && after({streinght}));
            break;
        case firstHero:
            check(!fighting && after({fightMenu}));
            break;
        case secondHero:
            check(!fighting && after({firstHero}));
            break;
        case bonus: {
            // Asked only of a fighter of the class the exchange asks.
            check(fighting && after({secondHero}) && (q.slot == first || q.slot == second));
            const std::int32_t asks = q.exchange == ExchangeKind::direct    ? 3
                                      : q.exchange == ExchangeKind::special ? 2
                                                                            : 1;
            check(at(q.slot).classCode == asks);
            break;
        }
        }
        last = q.kind;
        askedAny = true;
    }
    void fightRefused(std::int32_t a, std::int32_t b, const Refusal& why) override {
        check(!fighting && last == QuestionKind::secondHero);
        const auto inArena = [](std::int32_t slot) {
            return slot >= 1 && slot <= Arena::slotCount;
        };
        const auto valid = [&](std::int32_t slot) {
            return inArena(slot) && at(slot).placed && at(slot).health > 0;
        };
        // The first fault in the order the game tests them, and the number at fault.
        switch (why.reason) {
        case Refusal::Reason::noSlot:
            check(!inArena(why.slot) && (why.slot == a || (inArena(a) && why.slot == b)));
            break;
        case Refusal::Reason::noHero:
            check(inArena(a) && inArena(b) && !valid(why.slot) &&
                  (why.slot == a || (valid(a) && why.slot == b)));
            break;
        case Refusal::Reason::sameSlot:
            check(valid(a) && a == b && why.slot == a);
            break;
        }
    }
    void heroPlaced(std::int32_t slot, Race, HeroClass, const Hero& hero) override {
        // Input that ends in the creation still places the hero, after its last question.
        check(!fighting && (last == QuestionKind::agility || !arena->console.isOpen()));
        Seen& seen = at(slot);
        seen = {true, hero.health, hero.classCode()};
        check(&hero == &*arena->slots[index(slot)]);
    }
    void fightBegun(std::int32_t a, std::int32_t b) override {
        check(last == QuestionKind::secondHero);
        check(!fighting && a != b && at(a).placed && at(b).placed && at(a).health > 0 &&
              at(b).health > 0);
        fighting = true;
        first = a;
        second = b;
        turn = 0;
    }
    void turnBegun(std::int32_t number) override {
        check(fighting && number == turn + 1 && number <= 10);
        turn = number;
    }
    void struck(const Strike& s) override {
        check(fighting && s.damage >= 0 && s.striker != s.struck &&
              (s.striker == first || s.striker == second) &&
              (s.struck == first || s.struck == second));
        Seen& struckSeen = at(s.struck);
        check(s.healthAfter == wrappingSub(struckSeen.health, s.damage));
        struckSeen.health = s.healthAfter;
        matchesArena(s.struck);
    }
    void fightEnded(std::int32_t winner) override {
        check(fighting && (winner == 0 || winner == first || winner == second));
        fighting = false;
    }
    void healthRestored(std::int32_t slot, const Hero& hero) override {
        check(!fighting && (slot == first || slot == second));
        at(slot).health = hero.health;
        matchesArena(slot);
    }

    // At the end: every slot the events filled holds a hero as the events left it, and
    // every other slot is empty.
    void matchesEverySlot() const {
        for (std::int32_t n = 1; n <= Arena::slotCount; ++n) {
            const Seen& seen = slots[index(n)];
            check(!fighting && seen.placed == holdsLivingHero(arena->slots[index(n)]));
            if (seen.placed) {
                matchesArena(n);
            }
        }
    }

private:
    struct Seen {
        bool placed = false;
        std::int32_t health = 0;
        std::int32_t classCode = 0;
    };

    static void check(bool holds) {
        if (!holds) {
            std::abort();
        }
    }
    static std::size_t index(std::int32_t slot) {
        check(slot >= 1 && slot <= Arena::slotCount);
        return static_cast<std::size_t>(slot - 1);
    }
    Seen& at(std::int32_t slot) { return slots[index(slot)]; }
    void matchesArena(std::int32_t slot) const {
        const Hero& hero = *arena->slots[index(slot)];
        const Seen& seen = slots[index(slot)];
        check(seen.health == hero.health && seen.classCode == hero.classCode());
    }

    std::array<Seen, Arena::slotCount> slots{};
    bool fighting = false;
    std::int32_t first = 0, second = 0, turn = 0;
    // The question asked last, and whether any was.
    QuestionKind last = QuestionKind::mainMenu;
    bool askedAny = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InMemoryConsole game({reinterpret_cast<const char*>(data), size});
    Mirror mirror;
    Arena arena(game.console, &mirror);
    mirror.arena = &arena;
    const int status = arena.mainLoop();
    // Exit (0) or end of input (1): nothing else may end a game on a working screen.
    if (status != 0 && status != 1) {
        std::abort();
    }
    mirror.matchesEverySlot();
    return 0;
}
