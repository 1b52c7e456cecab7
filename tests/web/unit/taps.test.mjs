// Taps as the page's keys and controls take them: which key a finger's tap types (the
// keypad's, the answers'), and which click of a tap acts (the tap guard's), with a few fake
// elements in the page's place.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Document, Element } from "./fake_dom.mjs";
import { inside, listenForTaps } from "../../../web/page/answers/taps.js";
import { SettleRecord, createTapGuard, settleTime } from "../../../web/page/answers/tap_guard.js";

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

// The page under a finger: an answer where the tap lifts, and what the page shows after it.
function page() {
    const box = { left: 0, top: 0, right: 100, bottom: 40 };
    const answer = new Element("button", { box });
    const answerText = new Element("span", { parent: answer, box });
    const share = new Element("button", { box: { ...box } });
    const text = new Element("p", { box: { left: 0, top: 50, right: 100, bottom: 90 } });
    const document = new Document([answer, answerText, text]);
    const guard = createTapGuard(document);
    return { document, guard, answer, answerText, share, text };
}

// A tap pressed on one element, lifted at a point (on the element the captured pointer
// targets), then its click: whether the click acts.
function tap(p, pressed, [x, y], clicked, { target = pressed, moved = false } = {}) {
    p.document.dispatch("pointerdown", { target: pressed, clientX: x, clientY: y });
    p.document.dispatch("pointerup", { target, clientX: x, clientY: y });
    if (moved) {
        // The answer brought the next question: another control under the finger.
        p.document.elements.push(p.share);
    }
    const click = p.document.dispatch("click", { target: clicked, detail: 1 });
    assert.equal(click.defaultPrevented, click.stopped);
    return !click.defaultPrevented;
}

test("a tap's click acts only on the control both its press and its lift were on", async (t) => {
    const cases = [
        // what, the tap, whether its click acts
        ["a tap on an answer", (p) => tap(p, p.answer, [10, 10], p.answer), true],
        ["on the answer's text", (p) => tap(p, p.answerText, [10, 10], p.answerText), true],
        ["the page moved between the lift and the click",
            (p) => tap(p, p.answer, [10, 10], p.share, { moved: true }), false],
        ["a slide off the captured answer onto the page's text",
            (p) => tap(p, p.answer, [10, 60], p.answer, { target: p.answer }), false],
        ["lifted off the page: what the pointer targets",
            (p) => tap(p, p.answer, [10, 500], p.answer, { target: p.answer }), true],
        ["pressed on text, lifted on an answer",
            (p) => tap(p, p.text, [10, 10], p.answer, { target: p.text }), false],
        ["text, no control", (p) => tap(p, p.text, [10, 60], p.text), true],
        ["a gesture the browser took back", (p) => {
            p.document.dispatch("pointerdown", { target: p.answer });
            p.document.dispatch("pointercancel", { target: p.answer });
            return !p.document.dispatch("click", { target: p.answer }).defaultPrevented;
        }, false],
        ["a second click of one tap", (p) => tap(p, p.answer, [10, 10], p.answer) &&
            !p.document.dispatch("click", { target: p.answer }).defaultPrevented, false],
        // Enter or Space, a screen reader's click: no pointer behind it, and the tap
        // before it keeps its own click.
        ["the keyboard's click", (p) => {
            p.document.dispatch("pointerdown", { target: p.answer, clientX: 10, clientY: 10 });
            p.document.dispatch("pointerup", { target: p.answer, clientX: 10, clientY: 10 });
            return !p.document.dispatch("click", { target: p.share, detail: 0 }).defaultPrevented
                && !p.document.dispatch("click", { target: p.answer }).defaultPrevented;
        }, true],
    ];
    for (const [what, run, acts] of cases) {
        await t.test(what, () => assert.equal(run(page()), acts));
    }
});

test("every kind of control is a control of its own to a tap", () => {
    for (const [tag, attrs, control] of [
        ["button", {}, true], ["a", { href: "#rules" }, true], ["a", {}, false],
        ["input", {}, true], ["select", {}, true], ["textarea", {}, true], ["summary", {}, true],
        ["label", {}, true], ["div", { role: "button" }, true], ["div", {}, false],
    ]) {
        // Within a button: pressed on the element, lifted and clicked on the button around it.
        const p = page();
        const element = new Element(tag, { parent: p.answer, attrs, box: { ...p.answer.box } });
        p.document.elements.push(element);
        p.document.dispatch("pointerdown", { target: element, clientX: 10, clientY: 10 });
        p.document.elements.pop();
        p.document.dispatch("pointerup", { target: element, clientX: 10, clientY: 10 });
        const click = p.document.dispatch("click", { target: p.answer });
        assert.equal(click.defaultPrevented, control, `${tag} ${JSON.stringify(attrs)}`);
    }
});

test("a tap guard let go of stops no click", () => {
    const p = page();
    p.guard.dispose();
    assert.deepEqual(p.document.listeners, []);
});

// A finger's presses, one after another: [time, control, x, y], each acting or not. The
// controls' rectangles at each press that acts are the page's then (rects[control]).
test("a second tap soon after on a control that came under the finger does nothing", () => {
    const box = (left, top) => ({ left, top, right: left + 100, bottom: top + 44 });
    const add = "add";
    const elf = "elf";
    const key = "key";
    // Before the tap on Add: Add at 0,0 and a key at 0,100; after it Elf where Add was (and,
    // in "moved", the key further down). Each row: the page after its first press.
    const pages = { before: { [add]: box(0, 0), [key]: box(0, 100) },
                    after: { [elf]: box(0, 0), [key]: box(0, 100) },
                    moved: { [elf]: box(0, 0), [key]: box(0, 300) } };
    const rows = [
        ["a double tap: Add, then Elf where it was", "after",
         [[0, add, 50, 20, true], [50, elf, 50, 20, false]]],
        ["at the settle time's end", "after",
         [[0, add, 50, 20, true], [settleTime - 1, elf, 50, 20, false]]],
        ["a slow second tap acts", "after",
         [[0, add, 50, 20, true], [settleTime, elf, 50, 20, true]]],
        ["a key that stayed, tapped quickly", "after",
         [[0, key, 50, 120, true], [50, key, 50, 120, true], [100, key, 50, 120, true]]],
        ["a control there before, elsewhere on it", "after",
         [[0, add, 50, 20, true], [50, key, 90, 140, true]]],
        ["a control that moved under the finger", "moved",
         [[0, add, 50, 20, true], [50, key, 50, 320, false]]],
        ["a press on nothing acts, and counts", "after",
         [[0, null, 50, 20, true], [50, elf, 50, 20, false]]],
        // Measured from the last press that acted: a third tap as soon is idle too.
        ["a triple tap", "after",
         [[0, add, 50, 20, true], [150, elf, 50, 20, false], [300, elf, 50, 20, false],
          [settleTime + 10, elf, 50, 20, true]]],
    ];
    for (const [name, next, presses] of rows) {
        const record = new SettleRecord();
        let page = pages.before;
        presses.forEach(([time, control, x, y, acts], i) => {
            const rects = () => new Map(Object.entries(page));
            assert.equal(record.press(time, control, x, y, rects), acts, `${name}: press ${i + 1}`);
            page = pages[next];
        });
    }
});
