// versus_computer [PAIRS] [SEED]: a tournament of random heroes, to show that the computer is
// worth playing against. Each pair fights once for every way the first hero is answered (always
// attack, always defence, alternating, random) and every way the second is (the computer, or
// one of the same four), through the game's own fight. Prints, for each way of the first hero,
// how often the second wins and draws with each way, and whether the computer wins at least as
// often as the best of the fixed ways in its place. Exit status 1 when it does not.

#include "bench/tournament.hpp"
#include "combat/computer_player.hpp"
#include "combat/exchange_rules.hpp"
#include "combat/fight.hpp"
#include "console/memory_streams.hpp"
#include "hero/hero_kinds.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// A fixed way of answering, as a player who does not look at the fight might.
class FixedWay : public BonusPlayer {
public:
    enum class Kind { attack, defence, alternating, random };
    FixedWay(Kind way, std::uint32_t seed) : kind(way), rng{seed} {}
    std::int32_t answer(const BonusSituation&) override {
        bool attacks = true;
        switch (kind) {
        case Kind::attack:
            break;
        case Kind::defence:
            attacks = false;
            break;
        case Kind::alternating:
            attacks = asked % 2 == 0;
            break;
        case Kind::random:
            attacks = rng.below(2) == 0;
            break;
        }
        ++asked;
        return attacks ? attackAnswer : defenceAnswer;
    }

private:
    Kind kind;
    Rng rng;
    std::int32_t asked = 0;
};

constexpr std::array<std::string_view, 4> wayNames = {"always attack", "always defence",
                                                      "alternating", "random"};

// The eight kinds the creation dialogue builds.
constexpr std::array<const KindValues*, 8> kinds = {
    &humanWariorValues, &humanMurdererValues, &humanWizardValues, &elfWariorValues,
    &elfMurdererValues, &elfWizardValues,     &ogreWariorValues,  &ogreMurdererValues};

// A hero as the dialogue builds it from a Streinght and an Agility that keep within the 20
// points the dialogue asks for.
Hero randomHero(Rng& rng) {
    std::int32_t streinght = 0;
    std::int32_t agility = 0;
    do {
        streinght = static_cast<std::int32_t>(rng.below(21));
        agility = static_cast<std::int32_t>(rng.below(21));
    } while (streinght + agility > 20);
    Hero hero(streinght, agility, 20 - streinght - agility, 50, Weapon(), 0);
    equipKind(hero, *kinds[rng.below(kinds.size())]);
    return hero;
}

struct Tally {
    std::int64_t wins = 0;
    std::int64_t draws = 0;
};

// The second hero's result in one fight of the pair.
void play(const Hero& first, const Hero& second, BonusPlayer& firstPlayer,
          BonusPlayer& secondPlayer, Tally& tally) {
    std::array<HeroSlot, 2> slots;
    slots[0].emplace(first.streinght, first.agility, first.magic, first.health, first.weapon,
                     first.armor);
    slots[1].emplace(second.streinght, second.agility, second.magic, second.health, second.weapon,
                     second.armor);
    InMemoryConsole screen("");
    const std::int32_t winner =
        fight(screen.console, slots, 0, 1, nullptr, {&firstPlayer, &secondPlayer});
    tally.wins += winner == 2 ? 1 : 0;
    tally.draws += winner == -1 ? 1 : 0;
}

double percent(std::int64_t part, std::int64_t whole) {
    return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

} // namespace

int main(int argc, char** argv) {
    const long pairs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    const auto seed =
        argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1U;
    if (pairs <= 0) {
        std::fputs("usage: versus_computer [PAIRS] [SEED]\n", stderr);
        return 2;
    }
    // tallies[first way][second: 0 the computer, 1 + a fixed way]
    std::array<std::array<Tally, 5>, 4> tallies{};
    Rng rng{seed};
    ComputerPlayer computer;
    const auto start = std::chrono::steady_clock::now();
    for (long pair = 0; pair < pairs; ++pair) {
        const Hero first = randomHero(rng);
        const Hero second = randomHero(rng);
        const std::uint32_t fightSeed = rng.below(1U << 30);
        for (std::size_t way = 0; way < wayNames.size(); ++way) {
            const auto kind = static_cast<FixedWay::Kind>(way);
            FixedWay firstPlayer(kind, fightSeed);
            play(first, second, firstPlayer, computer, tallies[way][0]);
            for (std::size_t other = 0; other < wayNames.size(); ++other) {
                FixedWay again(kind, fightSeed);
                FixedWay secondPlayer(static_cast<FixedWay::Kind>(other), fightSeed + 1);
                play(first, second, again, secondPlayer, tallies[way][other + 1]);
            }
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::printf("%ld pairs of random heroes (seed %u); the second hero's wins (and draws), %%\n\n",
                pairs, seed);
    std::printf("| first hero | the computer | always attack | always defence | alternating | "
                "random | best fixed way |\n|---|---:|---:|---:|---:|---:|---|\n");
    bool worthIt = true;
    for (std::size_t way = 0; way < wayNames.size(); ++way) {
        std::printf("| %s |", wayNames[way].data());
        std::size_t best = 1;
        for (std::size_t second = 0; second < 5; ++second) {
            const Tally& t = tallies[way][second];
            std::printf(" %.1f (%.1f) |", percent(t.wins, pairs), percent(t.draws, pairs));
            if (second > 0 && t.wins > tallies[way][best].wins) {
                best = second;
            }
        }
        const bool atLeast = tallies[way][0].wins >= tallies[way][best].wins;
        worthIt = worthIt && atLeast;
        std::printf(" %s, %+.1f for the computer |\n", wayNames[best - 1].data(),
                    percent(tallies[way][0].wins - tallies[way][best].wins, pairs));
    }
    std::printf("\n%s; %.1f s\n",
                worthIt ? "the computer wins at least as often as the best fixed way, every time"
                        : "the computer wins LESS often than a fixed way",
                took.count());
    return worthIt ? 0 : 1;
}
