// The tally of a game's fights and its line for Share: fights in, words out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { summary, tally } from "../../../web/page/board/tally.js";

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
