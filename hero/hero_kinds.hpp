#pragma once

#include "console/console.hpp"
#include "hero/hero.hpp"

#include <cstdint>
#include <string_view>

// A hero's race and class as the creation dialogue names them. No hero records them (the
// class is read back from the weapon, see Hero::classCode); they exist for telling a front
// end which kind was built.
enum class Race { human, elf, ogre };
enum class HeroClass { warior, murderer, wizard };

// The game's own spellings, as its menus write them.
constexpr std::string_view nameOf(Race race) {
    switch (race) {
    case Race::human:
        return "Human";
    case Race::elf:
        return "Elf";
    case Race::ogre:
        break;
    }
    return "Ogre";
}

constexpr std::string_view nameOf(HeroClass heroClass) {
    switch (heroClass) {
    case HeroClass::warior:
        return "Warior";
    case HeroClass::murderer:
        return "Murderer";
    case HeroClass::wizard:
        break;
    }
    return "Wizard";
}

// What a hero kind gives a newly created hero: its weapon, then additions to its statistics.
struct KindValues {
    std::string_view weaponName;
    std::int32_t weaponBonus;
    std::int32_t streinght;
    std::int32_t agility;
    std::int32_t magic;
    std::int32_t health;
    std::int32_t bonus;
    std::int32_t armor;
};

// The weapon follows the class, the stat additions the race; Humans get +1 on their weapon.
inline constexpr KindValues humanWariorValues{"Wong Sword", 5, 0, 0, 0, 0, 1, 5};
inline constexpr KindValues humanMurdererValues{"Kama", 3, 0, 0, 0, 0, 1, 3};
inline constexpr KindValues humanWizardValues{"Kama", 1, 0, 0, 0, 0, 1, 2};
inline constexpr KindValues elfWariorValues{"Wong Sword", 5, 0, 1, 1, 0, 0, 4};
inline constexpr KindValues elfMurdererValues{"Kama", 3, 0, 1, 1, 0, 0, 2};
inline constexpr KindValues elfWizardValues{"Kama", 1, 0, 1, 1, 0, 0, 1};
inline constexpr KindValues ogreWariorValues{"Wong Sword", 5, 3, 0, 0, 10, 0, 0};
inline constexpr KindValues ogreMurdererValues{"Kama", 3, 3, 0, 0, 10, 0, 0};
inline constexpr KindValues ogreWizardValues{"Kama", 1, 3, 0, 0, 10, 0, 0};

// Gives the hero the kind's weapon and then its additions. The order matters: the Humans'
// weapon bonus is added to the weapon just given.
void equipKind(Hero& hero, const KindValues& values);

// Each kind is a Hero and nothing more: its constructor runs the interactive creation (naming
// its reads to questions, when given) and equips the hero with its `values`. A kind adds no fields,
// so moving it into a Hero loses nothing.
struct HumanWarior : Hero {
    static constexpr const KindValues& values = humanWariorValues;
    explicit HumanWarior(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
struct HumanMurderer : Hero {
    static constexpr const KindValues& values = humanMurdererValues;
    explicit HumanMurderer(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
struct HumanWizard : Hero {
    static constexpr const KindValues& values = humanWizardValues;
    explicit HumanWizard(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
struct ElfWarior : Hero {
    static constexpr const KindValues& values = elfWariorValues;
    explicit ElfWarior(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
struct ElfMurderer : Hero {
    static constexpr const KindValues& values = elfMurdererValues;
    explicit ElfMurderer(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
struct ElfWizard : Hero {
    static constexpr const KindValues& values = elfWizardValues;
    explicit ElfWizard(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
struct OgreWarior : Hero {
    static constexpr const KindValues& values = ogreWariorValues;
    explicit OgreWarior(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
struct OgreMurderer : Hero {
    static constexpr const KindValues& values = ogreMurdererValues;
    explicit OgreMurderer(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
struct OgreWizard : Hero {
    static constexpr const KindValues& values = ogreWizardValues;
    explicit OgreWizard(Console& console, QuestionEvents* questions = nullptr)
        : Hero(console, questions) {
        equipKind(*this, values);
    }
};
