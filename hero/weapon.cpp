/*
 * The plus sign is fixed text: Kama with 3 prints "Kama +3".
 */
#include "hero/weapon.hpp"

Weapon::Weapon(std::string_view weaponName, std::int32_t weaponBonus)
    : name(weaponName), bonus(weaponBonus) {}

void Weapon::print(Console& console) const {
    console.write(name);
    console.write(" +");
    console.write(bonus);
}
