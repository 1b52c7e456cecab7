// The lines that built each slot's hero, for a rematch: questions and reads in, lines out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { GameState } from "../../../web/page/board/game_state.js";
import { HeroRecipes } from "../../../web/page/kept/hero_recipes.js";

// The recipes of a game, with its state, each told of the game's events and reads as the page
// tells them: the state first. Its main menu names its answers' actions (actions, null for
// none).
function game(actions = { add: 1, change: 2, fight: 3, exit: 4 }) {
    const state = new GameState();
    const recipes = new HeroRecipes({ game: state });
    const event = (e) => {
        state.event(e);
        recipes.event(e);
    };
    event({ type: "arenaOpened", slots: 10 });
    return {
        recipes,
        question: (kind) => event({ type: "question", kind,
                                    ...(kind === "mainMenu" && actions ? { actions } : {}) }),
        read(text) {
            state.read(text);
            recipes.read(text);
        },
        placed: (slot) => event({ type: "heroPlaced", slot, race: "Elf", class: "Wizard",
                                  weapon: { name: "Kama", bonus: 1 } }),
    };
}

// A hero built by one line a question: [kind, line] pairs (line null for none read), then the
// slot placed.
function build(recipes, answers, slot) {
    for (const [kind, line] of answers) {
        // A read with no question named: the game reads on for the question before.
        if (kind !== null) {
            recipes.question(kind);
        }
        if (line !== null) {
            recipes.read(line);
        }
    }
    recipes.placed(slot);
}

const hero = (race, cls, s, a) => [["race", race], ["class", cls], ["streinght", s],
    ["agility", a]];

test("a rematch builds the same heroes in the same slots, or none when one is not known", () => {
    const cases = [
        // heroes built [answers, slot], the rematch's lines
        [[[hero("2\n", "3\n", "3\n", "3\n"), 1]],
            ["2\n", "1\n", "2\n", "3\n", "3\n", "3\n"]],
        [[[hero("1\n", "1\n", "14\n", "4\n"), 4], [hero("3\n", "2\n", "4\n", "14\n"), 2]],
            ["2\n", "2\n", "3\n", "2\n", "4\n", "14\n", "2\n", "4\n", "1\n", "1\n", "14\n", "4\n"]],
        // A slot built again keeps its last hero.
        [[[hero("1\n", "1\n", "1\n", "1\n"), 3], [hero("2\n", "2\n", "2\n", "2\n"), 3]],
            ["2\n", "3\n", "2\n", "2\n", "2\n", "2\n"]],
        // Two numbers on one line: Agility is never read alone.
        [[[[["race", "1\n"], ["class", "1\n"], ["streinght", "8 8\n"], ["agility", null]], 1]],
            null],
        // A blank line, read on to the next for the same Streinght: no line of the hero's own.
        [[[[["race", "1\n"], ["class", "1\n"], ["streinght", "\n"], [null, "8\n"],
            ["agility", "4\n"]], 1]], null],
        // The input ended after the Agility's number, with no line end.
        [[[hero("1\n", "1\n", "5\n", "5"), 1]], null],
        // A paste read at once.
        [[[[["race", "1\n1\n8\n8\n"], ["class", null], ["streinght", null], ["agility", null]],
            1]], null],
        [[], null],
    ];
    for (const [heroes, lines] of cases) {
        const played = game();
        for (const [answers, slot] of heroes) {
            played.question("mainMenu");
            played.read("1\n");
            build(played, answers, slot);
        }
        assert.deepEqual(played.recipes.rematch(), lines, JSON.stringify(heroes));
    }
});

test("a race asked again (no Ogre Wizard) starts the hero anew", () => {
    const played = game();
    played.question("mainMenu");
    played.read("1\n");
    played.question("race");
    played.read("3\n");
    played.question("class");
    played.read("3\n");
    build(played, hero("3\n", "1\n", "5\n", "5\n"), 6);
    assert.deepEqual(played.recipes.rematch(), ["2\n", "6\n", "3\n", "1\n", "5\n", "5\n"]);
    // A new game forgets the last one's heroes.
    played.recipes.start();
    assert.equal(played.recipes.rematch(), null);
});

test("a rematch types the game's own answer for Change, and none where it is not told", () => {
    const rows = [[{ change: 7 }, ["7\n", "1\n", "1\n", "1\n", "8\n", "8\n"]], [null, null],
                  [{ add: 1 }, null], [{ change: "2" }, null], [{ change: 2.5 }, null]];
    for (const [actions, lines] of rows) {
        const played = game(actions);
        played.question("mainMenu");
        played.read("1\n");
        build(played, hero("1\n", "1\n", "8\n", "8\n"), 1);
        assert.deepEqual(played.recipes.rematch(), lines, JSON.stringify(actions));
    }
    // A game with no main menu asked yet knows no Change.
    const played = game();
    build(played, hero("1\n", "1\n", "8\n", "8\n"), 1);
    assert.equal(played.recipes.rematch(), null);
});
