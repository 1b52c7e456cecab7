// The lines that built each slot's hero, for a rematch: questions and reads in, lines out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { HeroRecipes } from "../../../web/page/kept/hero_recipes.js";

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
        const recipes = new HeroRecipes();
        for (const [answers, slot] of heroes) {
            recipes.question("mainMenu");
            recipes.read("1\n");
            build(recipes, answers, slot);
        }
        assert.deepEqual(recipes.rematch(), lines, JSON.stringify(heroes));
    }
});

test("a race asked again (no Ogre Wizard) starts the hero anew", () => {
    const recipes = new HeroRecipes();
    recipes.question("race");
    recipes.read("3\n");
    recipes.question("class");
    recipes.read("3\n");
    build(recipes, hero("3\n", "1\n", "5\n", "5\n"), 6);
    assert.deepEqual(recipes.rematch(), ["2\n", "6\n", "3\n", "1\n", "5\n", "5\n"]);
});
