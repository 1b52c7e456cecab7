// Taps on a group of keys (the keypad's, the answers'): which key each finger's tap types,
// with a few fake elements in the page's place.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Element } from "./fake_dom.mjs";
import { inside, listenForTaps, Taps } from "../../../web/page/answers/taps.js";

// A keypad of two keys side by side, and a key of its own outside it.
function keypad() {
    const pad = new Element("div");
    const key = (name, left, attrs = {}) => new Element("button", {
        parent: pad, attrs: { "data-key": name, ...attrs },
        box: { left, top: 0, right: left + 40, bottom: 40 } });
    const one = key("1", 0);
    const two = key("2", 50);
    const typed = [];
    const taps = listenForTaps(pad, "button[data-key]", (k) => typed.push(k.attrs["data-key"]));
    return { pad, one, two, key, typed, taps };
}

// The events of a pointer: down on a key, up at a point.
const down = (pad, target, fields = {}) => pad.dispatch("pointerdown", { target, ...fields });
const up = (pad, target, x, y, fields = {}) =>
    pad.dispatch("pointerup", { target, clientX: x, clientY: y, ...fields });

test("a tap types the key it went down on once it lifts there, its click nothing more", () => {
    const { pad, one, two, typed } = keypad();
    const pressed = down(pad, one);
    assert.equal(pressed.defaultPrevented, true, "the key takes no focus");
    assert.deepEqual(one.captured, [1], "the key follows the finger as it slides");
    assert.ok(one.classList.contains("down"));
    assert.deepEqual(typed, []);
    up(pad, one, 20, 20);
    assert.ok(!one.classList.contains("down"));
    pad.dispatch("click", { target: one, detail: 1 });
    assert.deepEqual(typed, ["1"]);
    // A slide onto the next key: the tap is the key it began on, lifted off it.
    down(pad, one);
    up(pad, one, 60, 20);
    assert.deepEqual(typed, ["1"]);
    assert.ok(!two.classList.contains("down") && !one.classList.contains("down"));
});

test("a lift on the key's edge is on it; a pixel past it is not", () => {
    const box = { left: 10, top: 20, right: 50, bottom: 60 };
    for (const [x, y, on] of [[10, 20, true], [50, 60, true], [30, 40, true], [9, 40, false],
        [51, 40, false], [30, 19, false], [30, 61, false]]) {
        assert.equal(inside(box, x, y), on, `${x},${y}`);
    }
    const { pad, two, typed } = keypad();
    for (const [x, y] of [[50, 0], [90, 40], [49, 20], [91, 20], [70, 41]]) {
        down(pad, two);
        up(pad, two, x, y);
    }
    assert.deepEqual(typed, ["2", "2"]);
});

test("what is no tap on a key types nothing", async (t) => {
    const cases = [
        // what, the pointer's steps on the keypad
        ["the mouse's other buttons", ({ pad, one }) => {
            down(pad, one, { button: 2 });
            up(pad, one, 20, 20, { button: 2 });
        }],
        ["a disabled key", ({ pad, key }) => {
            const off = key("3", 100, { disabled: true });
            down(pad, off);
            up(pad, off, 120, 20);
            assert.ok(!off.classList.contains("down"));
        }],
        ["a press between the keys", ({ pad }) => {
            down(pad, pad);
            up(pad, pad, 45, 20);
        }],
        ["a key of the same kind outside the group", ({ pad }) => {
            const other = new Element("button", { attrs: { "data-key": "9" } });
            down(pad, other);
            up(pad, other, 20, 20);
        }],
        ["what is no element", ({ pad }) => {
            down(pad, { nodeType: 3 });
            up(pad, { nodeType: 3 }, 20, 20);
        }],
        ["a gesture the browser takes back", ({ pad, one }) => {
            down(pad, one);
            pad.dispatch("pointercancel", { target: one });
            assert.ok(!one.classList.contains("down"));
            up(pad, one, 20, 20);
        }],
        ["a lift of another finger", ({ pad, one }) => {
            down(pad, one, { pointerId: 1 });
            up(pad, one, 20, 20, { pointerId: 2 });
            assert.ok(one.classList.contains("down"));
        }],
    ];
    for (const [what, steps] of cases) {
        await t.test(what, () => {
            const pad = keypad();
            steps(pad);
            assert.deepEqual(pad.typed, []);
        });
    }
});

test("a key that two fingers hold stays down until both lift, and each finger types", () => {
    const { pad, one, two, typed } = keypad();
    down(pad, one, { pointerId: 1 });
    down(pad, one, { pointerId: 2 });
    up(pad, one, 20, 20, { pointerId: 1 });
    assert.ok(one.classList.contains("down"));
    pad.dispatch("pointercancel", { target: one, pointerId: 3 });
    assert.ok(one.classList.contains("down"), "a finger that never pressed it lets go of nothing");
    up(pad, one, 20, 20, { pointerId: 2 });
    assert.ok(!one.classList.contains("down"));
    assert.deepEqual(typed, ["1", "1"]);
    // A finger on one key, another tapping the next: that one is let go as it lifts.
    down(pad, one, { pointerId: 4 });
    down(pad, two, { pointerId: 5 });
    up(pad, two, 60, 20, { pointerId: 5 });
    assert.deepEqual([one.classList.contains("down"), two.classList.contains("down")],
                     [true, false]);
    assert.deepEqual(typed, ["1", "1", "2"]);
});

test("a tap types where the browser has no pointer capture", () => {
    const pad = new Element("div");
    const key = new Element("button", { parent: pad, attrs: { "data-key": "5" }, capture: false });
    const typed = [];
    listenForTaps(pad, "button[data-key]", (k) => typed.push(k.attrs["data-key"]));
    down(pad, key);
    up(pad, key, 20, 20);
    assert.deepEqual(typed, ["5"]);
});

test("Enter or Space on a key the keyboard reached types it; the mouse takes no focus", () => {
    const { pad, one, typed } = keypad();
    const label = new Element("span", { parent: one });
    pad.dispatch("click", { target: label, detail: 0 });
    pad.dispatch("click", { target: pad, detail: 0 });
    assert.deepEqual(typed, ["1"]);
    assert.equal(pad.dispatch("mousedown", { target: label }).defaultPrevented, true);
    assert.equal(pad.dispatch("mousedown", { target: pad }).defaultPrevented, false);
});

test("a keypad let go of types nothing more and listens to nothing", () => {
    const { pad, one, typed, taps } = keypad();
    taps.dispose();
    down(pad, one);
    up(pad, one, 20, 20);
    pad.dispatch("click", { target: one, detail: 0 });
    assert.deepEqual([typed, pad.listeners], [[], []]);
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
