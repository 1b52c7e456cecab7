#pragma once

#include "console/console.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// A named bonus. The weapon owns its name: copies and assignments copy the text, so no two
// weapons ever share it.
struct Weapon {
    std::string name = "Stick";
    std::int32_t bonus = 0;

    Weapon() = default;
    Weapon(std::string_view weaponName, std::int32_t weaponBonus);

    // Writes the name, " +" and the bonus, with no line end.
    void print(Console& console) const;
};
