// A kept game coming back: the drawing held from its start to its first wait (or its end),
// and how long that took.
import assert from "node:assert/strict";
import { test } from "node:test";

import { createRestore } from "../../../web/page/kept/restore.js";

function restoring(lines) {
    let clock = 100;
    const held = [];
    const typing = { held: false, hold() {
        this.held = true;
    } };
    const restore = createRestore({ lines: () => lines, hold: (h) => held.push(h), typing,
                                    now: () => clock });
    return { restore, held, typing, tick: (ms) => { clock += ms; } };
}

test("a game of kept lines is drawn once it is back, and its time is said", async (t) => {
    // Each row: the kept lines, what happens after the start, what the drawing was told,
    // what restored says.
    const rows = [
        ["back at the first wait", 12, [["tick", 40], ["waiting", true]], [true, false],
         { lines: 12, ms: 40 }],
        ["over before a wait (an Exit among the lines)", 3, [["tick", 5], ["over", 0]],
         [true, false], { lines: 3, ms: 5 }],
        ["a wait that ends is no coming back", 2, [["waiting", false]], [true], null],
        ["timed once: a later wait draws, and keeps the time", 4,
         [["tick", 7], ["waiting", true], ["tick", 50], ["waiting", true]],
         [true, false, false], { lines: 4, ms: 7 }],
        ["a game of no kept lines holds nothing", 0, [["waiting", true]], [false, false], null],
    ];
    for (const [name, lines, steps, held, restored] of rows) {
        await t.test(name, () => {
            const r = restoring(lines);
            r.restore.start();
            for (const [step, value] of steps) {
                if (step === "tick") {
                    r.tick(value);
                } else {
                    r.restore[step](value);
                }
            }
            assert.deepEqual([r.held, r.restore.restored], [held, restored]);
            // Keys typed while the page loads wait for a game of kept lines.
            assert.equal(r.typing.held, lines > 0);
        });
    }
});

test("the last game that came back is the one said", () => {
    let lines = 5;
    let clock = 0;
    const restore = createRestore({ lines: () => lines, hold: () => {}, now: () => clock,
                                    typing: { hold() {} } });
    restore.start();
    clock = 30;
    restore.waiting(true);
    lines = 0;
    restore.start();
    restore.waiting(true);
    assert.deepEqual(restore.restored, { lines: 5, ms: 30 }, "a new game of nothing keeps it");
    lines = 9;
    restore.start();
    clock = 31;
    restore.over(1);
    assert.deepEqual(restore.restored, { lines: 9, ms: 1 });
});
