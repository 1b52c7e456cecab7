#include "arena/arena.hpp"
#include "arena/menus.hpp"
#include "hero/wrapping.hpp"

int Arena::mainLoop() {
    while (true) {
        const auto choise = choose(console, events, mainMenu);
        if (!choise) {
            return console.exitStatus();
        }
        switch (*choise) {
        case main_menu_answers::add:
        case main_menu_answers::change:
            createHero(*choise);
            break;
        case main_menu_answers::fight:
            secondMenu();
            break;
        default:
            // Exit: 0, unless the line end after the choice could not be written.
            return console.exitStatus();
        }
    }
}

void Arena::secondMenu() {
    const auto choise3 = choose(console, events, fightMenu);
    if (choise3 == fight_menu_answers::see) {
        seeHeroes();
    } else if (choise3 == fight_menu_answers::fight) {
        fightDialogue();
    }
}

void Arena::fightDialogue() {
    console.write("Enter 2 Hero numbers to fight\n");
    const auto a = console.readNumber("Hero number1:", askOf(events, {QuestionKind::firstHero}));
    if (!a) {
        return;
    }
    const auto b = console.readNumber("Hero number2:", askOf(events, {QuestionKind::secondHero}));
    if (!b) {
        return;
    }
    console.endLine();
    // The numbers go to fight unchecked (it refuses what names no slot); the wrap keeps
    // the lowest number from overflowing.
    const std::int32_t winner = fight(wrappingSub(*a, 1), wrappingSub(*b, 1));
    if (winner < 0) {
        console.write("There is no winner\n\n");
    } else {
        console.write("Hero ");
        console.write(winner);
        console.write(" is the winner\n\n");
    }
}
