// The game's ending: heroes' lines for a rematch (questions and reads in, lines out), the
// tally and its line for Share (fights in, words out), and a tap's click (press and lift in,
// whether its click acts out).
import assert from "node:assert/strict";
import { test } from "node:test";

import { HeroRecipes } from "../../../web/page/kept/hero_recipes.js";
import { summary, tally } from "../../../web/page/board/tally.js";
import { TapRecord } from "../../../web/page/answers/tap_guard.js";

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

const fight = (first, second, winner, kinds = ["Human Warior", "Elf Wizard"]) =>
    ({ first, second, kinds, winner, refused: false, turn: 3 });
// A fight among three heroes, each in its own slot.
const kinds = { 1: "Human Warior", 2: "Elf Wizard", 3: "Ogre Murderer" };
const among = (first, second, winner) => fight(first, second, winner, [kinds[first], kinds[second]]);
const refused = { first: 1, second: 1, kinds: null, winner: 0, refused: true, turn: 0 };

test("the tally counts each hero's wins; the champion is the one alone at the top", () => {
    const cases = [
        // fights, [name, wins, fights] rows, champion, the line for Share
        [[fight(1, 2, 2), fight(1, 2, 2), fight(2, 1, 1, ["Elf Wizard", "Human Warior"])],
            [["slot 2 Elf Wizard", 2, 3], ["slot 1 Human Warior", 1, 3]], "slot 2 Elf Wizard",
            "Arena: Slot 2 Elf Wizard is the champion, with 2 wins of 3 fights."],
        [[fight(1, 2, 1), fight(1, 2, 2)],
            [["slot 1 Human Warior", 1, 2], ["slot 2 Elf Wizard", 1, 2]], null,
            "Arena: slot 1 Human Warior and slot 2 Elf Wizard share the lead with 1 win each, "
            + "of 2 fights."],
        [[fight(1, 2, 0), refused], [["slot 1 Human Warior", 0, 1], ["slot 2 Elf Wizard", 0, 1]],
            null, "Arena: no winner in 1 fight."],
        [[refused], [], null, ""],
        [[fight(1, 2, null)], [["slot 1 Human Warior", 0, 1], ["slot 2 Elf Wizard", 0, 1]],
            null, "Arena: no winner in 1 fight."],
        // Three heroes, two of them at the top: the lead is theirs, in the order of their slots.
        [[among(2, 1, 2), among(1, 3, 1), among(2, 3, 3), among(1, 2, 1), among(3, 2, 2)],
            [["slot 1 Human Warior", 2, 3], ["slot 2 Elf Wizard", 2, 4],
             ["slot 3 Ogre Murderer", 1, 3]], null,
            "Arena: slot 1 Human Warior and slot 2 Elf Wizard share the lead with 2 wins each, "
            + "of 5 fights."],
    ];
    for (const [fights, rows, champion, line] of cases) {
        const result = tally(fights);
        assert.deepEqual(result.rows.map((r) => [r.name, r.wins, r.fights]), rows);
        assert.equal(result.champion?.name ?? null, champion);
        assert.equal(summary(fights), line);
    }
});

test("a tap's click acts only on the control it was pressed and lifted on", () => {
    const a = { name: "answer" };
    const share = { name: "share" };
    const cases = [
        // pressed on, lifted on, clicked on, acts
        [a, a, a, true],
        [a, a, share, false],
        [a, share, share, false],
        [share, share, share, true],
        [null, null, null, true],
        [a, undefined, a, false],
        // Slid onto Share and lifted there, then the page moved the answer back under it.
        [a, share, a, false],
    ];
    for (const [down, up, clicked, acts] of cases) {
        const record = new TapRecord();
        record.press(down);
        if (up !== undefined) {
            record.lift(up);
        }
        assert.equal(record.clickAllowed(clicked), acts, JSON.stringify([down, up, clicked]));
        // The tap is spent: a second click has no tap behind it.
        assert.equal(record.clickAllowed(clicked), false);
    }
    const record = new TapRecord();
    record.press(a);
    record.cancel();
    record.lift(a);
    assert.equal(record.clickAllowed(a), false);
    // A lift and a click with no press before them (a pointer already down as the page
    // loaded).
    const late = new TapRecord();
    late.lift(a);
    assert.equal(late.clickAllowed(a), false);
});
