#pragma once

#include <string_view>

// The three exchanges of a turn, one for each way a hero attacks and defends (Hero's direct,
// special and magic attack and defence).
enum class ExchangeKind { direct, special, magic };

constexpr std::string_view nameOf(ExchangeKind exchange) {
    switch (exchange) {
    case ExchangeKind::direct:
        return "direct";
    case ExchangeKind::special:
        return "special";
    case ExchangeKind::magic:
        break;
    }
    return "magic";
}
