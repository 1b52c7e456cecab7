#pragma once

#include <cstdint>
#include <string>

// The benchmark's own pseudo-random numbers (a linear congruential generator): the same seed
// gives the same numbers on every platform, so a script or a tournament is the same everywhere.
struct Rng {
    std::uint32_t state;
    std::uint32_t below(std::uint32_t n) {
        state = state * 1664525U + 1013904223U;
        return (state >> 8) % n;
    }
};

// A deterministic tournament, as typed input: ten heroes of the eight kinds the game offers,
// then `fights` fights between varied pairs (now and then a listing or a refused pair), with
// bonus answers, ending with Exit. The same fights and seed always give the same script.
std::string tournamentScript(std::int32_t fights, std::uint32_t seed = 1);
