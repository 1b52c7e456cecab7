#include "bench/tournament.hpp"

#include "arena/arena.hpp"
#include "console/console.hpp"

#include <istream>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

namespace {

// Keeps the end of what the game wrote, to see which question it asks.
class ScreenTail : public std::streambuf {
public:
    bool endsWith(std::string_view text) const { return tail.ends_with(text); }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        tail.append(text, static_cast<std::size_t>(count));
        if (tail.size() > 256) {
            tail.erase(0, tail.size() - 64);
        }
        return count;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }

private:
    std::string tail;
};

// Types the planned answers, and a random attack (4) or defence (0) at every bonus question,
// whose number depends on how the fight goes. Everything typed is kept as the script.
class Player : public std::streambuf {
public:
    Player(std::vector<std::string> planned, const ScreenTail& screen, Rng& rng)
        : plan(std::move(planned)), shown(screen), random(rng) {
        for (std::string& answer : plan) {
            answer += '\n';
        }
    }
    std::string typed;

protected:
    // The get area is the chosen line itself, which stays put while it is read.
    int_type underflow() override {
        std::string* line = nullptr;
        if (shown.endsWith("else Defence) :")) {
            line = random.below(2) == 0 ? &attack : &defence;
        } else if (next < plan.size()) {
            line = &plan[next++];
        } else {
            return traits_type::eof();
        }
        typed += *line;
        setg(line->data(), line->data(), line->data() + line->size());
        return traits_type::to_int_type(line->front());
    }

private:
    std::vector<std::string> plan;
    std::size_t next = 0;
    const ScreenTail& shown;
    Rng& random;
    std::string attack = "4\n";
    std::string defence = "0\n";
};

std::vector<std::string> plan(std::int32_t fights, Rng& rng) {
    // (race, class) of the eight kinds the creation dialogue builds.
    static constexpr int kinds[8][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 1},
                                        {2, 2}, {2, 3}, {3, 1}, {3, 2}};
    std::vector<std::string> tokens;
    auto add = [&tokens](auto... values) { (tokens.push_back(std::to_string(values)), ...); };
    for (int slot = 1; slot <= Arena::slotCount; ++slot) {
        const auto& kind = kinds[(slot - 1) % 8];
        add(2, slot, kind[0], kind[1], rng.below(10), rng.below(10));
    }
    for (std::int32_t fight = 0; fight < fights; ++fight) {
        if (fight % 100 == 99) {
            add(3, 1); // a listing now and then
        }
        const auto a = 1 + rng.below(10);
        auto b = 1 + rng.below(10);
        if (b == a && fight % 37 != 0) {
            b = 1 + (a % 10); // the same number twice only now and then
        }
        add(3, 2, a, b);
    }
    add(4);
    return tokens;
}

} // namespace

std::string tournamentScript(std::int32_t fights, std::uint32_t seed) {
    Rng rng{seed};
    ScreenTail screen;
    Player player(plan(fights, rng), screen, rng);
    std::istream input(&player);
    std::ostream output(&screen);
    Console console(input, output);
    Arena arena(console);
    arena.mainLoop();
    return std::move(player.typed);
}
