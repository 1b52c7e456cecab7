// One tap, one move: which click of a tap acts (press and lift in, whether its click acts
// out), and a finger's second tap soon after, with a few fake elements in the page's place.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Document, Element } from "./fake_dom.mjs";
import { SettleRecord, TapRecord, createTapGuard, settleTime } from "../../../web/page/answers/tap_guard.js";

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
