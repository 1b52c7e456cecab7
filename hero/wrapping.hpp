#pragma once

#include <cstdint>

// The game's numbers are 32-bit and their sums wrap around in two's complement. Signed
// overflow is undefined in C++, so the sums are taken in unsigned arithmetic and converted
// back (a conversion that C++20 defines as modular).
constexpr std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t wrappingSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
