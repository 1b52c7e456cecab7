#pragma once

#include <cstdint>
#include <string>

// A deterministic tournament, as typed input: ten heroes of the eight kinds the game offers,
// then `fights` fights between varied pairs (now and then a listing or a refused pair), with
// bonus answers, ending with Exit. The same fights and seed always give the same script.
std::string tournamentScript(std::int32_t fights, std::uint32_t seed = 1);
