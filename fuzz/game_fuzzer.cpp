#include "arena/arena.hpp"
#include "combat/game_events.hpp"
#include "console/memory_streams.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// A front end's picture of the arena, kept from the events alone and held against the arena
// itself at every event: what a page draws must always be what the game holds.
class Mirror : public GameEvents {
public:
    const Arena* arena = nullptr;

    void heroPlaced(std::int32_t slot, Race, HeroClass, const Hero& hero) override {
        check(!fighting);
        Seen& seen = at(slot);
        seen = {true, hero.health, hero.classCode()};
        check(&hero == &*arena->slots[index(slot)]);
    }
    void fightBegun(std::int32_t a, std::int32_t b) override {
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
