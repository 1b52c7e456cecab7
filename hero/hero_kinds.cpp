/*
 * Builds the kind's weapon, hands it to the hero, then applies the six stat additions.
 */
#include "hero/hero_kinds.hpp"

void equipKind(Hero& hero, const KindValues& values) {
    const Weapon aWeapon(values.weaponName, values.weaponBonus);
    hero.setWeapon(aWeapon);
    hero.addStats(values.streinght, values.agility, values.magic, values.health, values.bonus,
                  values.armor);
}
