#include "arena/arena.hpp"
#include "arena/menus.hpp"
#include "hero/hero_kinds.hpp"

#include <utility>

// The slot takes the Hero part of the new kind by a move: a kind adds no fields, so nothing
// is lost, and the kind object itself ends here as what it is (kinds have no virtual
// destructor, so none may ever be destroyed through a Hero pointer).
template <class Kind>
void Arena::buildHero(Race race, HeroClass heroClass) {
    if (events != nullptr) {
        events->kindChosen(race, heroClass, Kind::values);
    }
    Kind aPlayer(console, events);
    setHero(std::move(aPlayer), selectedSlot);
    if (events != nullptr && selectedSlot >= 1 && selectedSlot <= slotCount) {
        events->heroPlaced(selectedSlot, race, heroClass,
                           *slots[static_cast<std::size_t>(selectedSlot - 1)]);
    }
}

namespace {
using Builder = void (Arena::*)(Race, HeroClass);
// In the order of the race and class menus' answers.
constexpr Race races[3] = {Race::human, Race::elf, Race::ogre};
constexpr HeroClass classes[3] = {HeroClass::warior, HeroClass::murderer, HeroClass::wizard};
} // namespace

void Arena::createHero(std::int32_t choice) {
    if (choice == main_menu_answers::add) {
        selectFirstEmptySlot();
        if (selectedSlot == 0) {
            console.write("The Arena is full");
            console.endLine();
            return;
        }
    } else {
        const auto ask = askOf(events, {QuestionKind::slotToChange});
        auto slot = console.readNumber("Wich Hero you want to change/create(for 1 to 10):", ask);
        while (slot && (*slot < 1 || *slot > slotCount)) {
            slot = console.readNumber({}, ask);
        }
        if (!slot) {
            return;
        }
        selectedSlot = *slot;
    }

    const auto choise1 = choose(console, events, raceMenu);
    if (!choise1) {
        return;
    }

    const auto choise2 = choose(console, events, classMenu);
    if (!choise2) {
        return;
    }

    // By race (rows: Human, Elf, Ogre) and class (columns: Warior, Murderer, Wizard); the
    // dialogue offers no Ogre Wizard.
    static constexpr Builder kinds[3][3] = {
        {&Arena::buildHero<HumanWarior>, &Arena::buildHero<HumanMurderer>,
         &Arena::buildHero<HumanWizard>},
        {&Arena::buildHero<ElfWarior>, &Arena::buildHero<ElfMurderer>,
         &Arena::buildHero<ElfWizard>},
        {&Arena::buildHero<OgreWarior>, &Arena::buildHero<OgreMurderer>, nullptr},
    };
    const Builder build = kinds[*choise1 - 1][*choise2 - 1];
    if (build == nullptr) {
        console.write("This Hero doesn't exist,try again\n");
        return;
    }
    (this->*build)(races[*choise1 - 1], classes[*choise2 - 1]);
}
