#include "arena/arena.hpp"
#include "hero/wrapping.hpp"

int Arena::mainLoop() {
    while (true) {
        console.write("Choose action\n");
        console.write("1.Add Hero to the Arena.\n");
        console.write("2.Change Hero\n");
        console.write("3.Start the fight\n");
        console.write("4.Exit\n");
        const auto choise = console.readChoice(1, 4);
        if (!choise) {
            return console.exitStatus();
        }
        switch (*choise) {
        case 1:
        case 2:
            createHero(*choise);
            break;
        case 3:
            secondMenu();
            break;
        default:
            // Exit: 0, unless the line end after the choice could not be written.
            return console.exitStatus();
        }
    }
}

void Arena::secondMenu() {
    console.write("Choose action :\n");
    console.write("1.See Heroes\n");
    console.write("2.Fight 2 Heroes\n");
    console.write("3.Back\n");
    const auto choise3 = console.readChoice(1, 3);
    if (choise3 == 1) {
        seeHeroes();
    } else if (choise3 == 2) {
        fightDialogue();
    }
}

void Arena::fightDialogue() {
    console.write("Enter 2 Hero numbers to fight\n");
    const auto a = console.readNumber("Hero number1:");
    if (!a) {
        return;
    }
    const auto b = console.readNumber("Hero number2:");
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
