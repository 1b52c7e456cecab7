// The page's pure parts for screens and input: the terminal's font for a width, and which
// key each of several pointers taps.
import assert from "node:assert/strict";
import { test } from "node:test";

import { fontSizeFor, LARGEST_FONT, SMALLEST_FONT } from "../../../web/page/terminal/font_size.js";
import { Taps } from "../../../web/page/answers/taps.js";

test("the font follows the box's width, within its bounds", () => {
    for (const [width, size] of [[0, SMALLEST_FONT], [320, SMALLEST_FONT], [346, 12],
        [380, 13], [404, 13], [433, 14], [460, 15], [1280, LARGEST_FONT]]) {
        assert.equal(fontSizeFor(width), size, `width ${width}`);
    }
    for (let width = 0; width < 2000; width += 7) {
        assert.ok(fontSizeFor(width) <= fontSizeFor(width + 7), `grows with width ${width}`);
    }
});

test("each pointer taps the key it went down on", () => {
    // Steps: [pointer, "down", key] or [pointer, "up"]; what each lift gives, in order.
    for (const [name, steps, lifted] of [
        ["one tap", [[1, "down", "1"], [1, "up"]], ["1"]],
        ["overlapping taps, lifted in order", [[1, "down", "1"], [2, "down", "2"], [1, "up"],
            [2, "up"]], ["1", "2"]],
        ["overlapping taps, lifted the other way", [[1, "down", "1"], [2, "down", "Enter"],
            [2, "up"], [1, "up"]], ["Enter", "1"]],
        ["a lift with no press", [[3, "up"]], [null]],
        ["one pointer, one key at a time", [[1, "down", "1"], [1, "down", "2"], [1, "up"],
            [1, "up"]], ["2", null]],
    ]) {
        const taps = new Taps();
        const got = [];
        for (const [pointer, what, key] of steps) {
            if (what === "down") {
                taps.press(pointer, key);
            } else {
                got.push(taps.lift(pointer));
            }
        }
        assert.deepEqual(got, lifted, name);
    }
    const taps = new Taps();
    taps.press(1, "1");
    taps.press(2, "1");
    taps.lift(1);
    assert.ok(taps.isDown("1"), "a key two fingers hold stays down when one lifts");
    taps.lift(2);
    assert.ok(!taps.isDown("1"));
});
