// Output flow control, with a terminal that parses only when told to.
import assert from "node:assert/strict";
import { test } from "node:test";

import { OutputFlow } from "../../../web/page/terminal/output_flow.js";

// A terminal whose writes wait until parse() takes them in, oldest first.
function slowTerminal() {
    const terminal = { given: [], waiting: [] };
    terminal.write = (text, parsed) => {
        terminal.given.push(text);
        terminal.waiting.push(parsed);
    };
    terminal.parse = (count = terminal.waiting.length) => {
        for (let i = 0; i < count; i++) {
            terminal.waiting.shift()();
        }
    };
    return terminal;
}

const marks = { highMark: 100, lowMark: 40, echoPiece: 30 };
const turn = () => Promise.resolve("turn");

test("the terminal is given more only under the high mark, in order", () => {
    const terminal = slowTerminal();
    const flow = new OutputFlow(terminal.write, turn, marks);
    const shown = [];
    for (const text of ["a".repeat(60), "b".repeat(60), "c".repeat(10)]) {
        flow.show(text, () => shown.push(text[0]));
    }
    // 60 is under the mark, 120 is over it: the third waits behind the second.
    assert.deepEqual(terminal.given.map((t) => t[0]), ["a", "b"]);
    assert.equal(flow.behind, 130);
    terminal.parse(1);
    assert.deepEqual(terminal.given.map((t) => t[0]), ["a", "b", "c"]);
    terminal.parse();
    assert.deepEqual(shown, ["a", "b", "c"]);
    assert.equal(flow.behind, 0);
    // With nothing behind, text goes straight on again.
    flow.show("e");
    assert.deepEqual(terminal.given.map((t) => t[0]), ["a", "b", "c", "e"]);
});

test("texts held behind a slow terminal all come, in order, however they are let through", () => {
    const terminal = slowTerminal();
    const flow = new OutputFlow(terminal.write, turn, marks);
    // Text shown as an earlier one is parsed (the game's next flush) comes after those held.
    flow.show("a".repeat(60), () => flow.show("e"));
    for (const text of ["b", "c", "d"]) {
        flow.show(text.repeat(60));
    }
    // 120 unparsed: c and d are held; a's parsing lets c through, not d, and e after d.
    terminal.parse(1);
    assert.deepEqual(terminal.given.map((t) => t[0]), ["a", "b", "c"]);
    while (terminal.waiting.length > 0) {
        terminal.parse(1);
    }
    assert.deepEqual(terminal.given.map((t) => t[0]), ["a", "b", "c", "d", "e"]);
    assert.equal(flow.behind, 0);
});

test("at the high mark exactly the terminal takes more and the game goes on; over it, not", () => {
    const terminal = slowTerminal();
    const flow = new OutputFlow(terminal.write, turn, marks);
    assert.equal(flow.output(new Uint8Array(100)), false);
    flow.show("x");
    assert.equal(terminal.given.length, 2);
    assert.equal(flow.output(new Uint8Array(0)), true);
    // Held text is let through as the terminal comes back to the mark exactly.
    const slow = slowTerminal();
    const held = new OutputFlow(slow.write, turn, marks);
    for (const text of ["a".repeat(10), "b".repeat(95), "c".repeat(5), "d".repeat(5)]) {
        held.show(text);
    }
    assert.equal(slow.given.length, 2);
    slow.parse(1);
    assert.deepEqual(slow.given.map((t) => t[0]), ["a", "b", "c", "d"]);
});

test("the game waiting goes on once the terminal is down to the low mark exactly", async () => {
    const terminal = slowTerminal();
    const flow = new OutputFlow(terminal.write, turn, marks);
    flow.output(new Uint8Array(70));
    assert.equal(flow.output(new Uint8Array(40)), true);
    const ready = flow.ready();
    terminal.parse(1);
    await ready;
    // At the low mark exactly, ready is at once a turn for the page.
    assert.equal(await flow.ready(), "turn");
});

test("with the page's own marks a screenful goes straight on, a flood makes the game wait", async () => {
    const terminal = slowTerminal();
    const flow = new OutputFlow(terminal.write, turn);
    assert.equal(flow.output(new Uint8Array(240 * 1024)), false);
    assert.equal(flow.output(new Uint8Array(64 * 1024)), true);
    // Down to 64 KiB behind, the game goes on.
    let resumed = false;
    flow.ready().then(() => {
        resumed = true;
    });
    terminal.parse(1);
    await Promise.resolve();
    assert.equal(resumed, true);
    const echo = slowTerminal();
    new OutputFlow(echo.write, turn).echo("7".repeat(40 * 1024));
    assert.deepEqual(echo.given.map((t) => t.length), [16384, 16384, 8192]);
});

test("the game waits over the high mark until the low one", async () => {
    const terminal = slowTerminal();
    const flow = new OutputFlow(terminal.write, turn, marks);
    assert.equal(flow.output(new Uint8Array(50)), false);
    assert.equal(flow.output(new Uint8Array(60)), true);
    let resumed = false;
    const ready = flow.ready().then(() => {
        resumed = true;
    });
    terminal.parse(1);
    await Promise.resolve();
    // 60 left: still over the low mark.
    assert.equal(resumed, false);
    terminal.parse(1);
    await ready;
    assert.equal(resumed, true);
    // Under the low mark, ready is a turn for the page.
    assert.equal(await flow.ready(), "turn");
});

test("a long echo goes in pieces, never splitting a character", () => {
    const terminal = slowTerminal();
    const flow = new OutputFlow(terminal.write, turn, { ...marks, highMark: 1000 });
    const text = "x".repeat(29) + "\u{1F600}" + "y".repeat(40);
    flow.echo(text);
    assert.deepEqual(terminal.given.map((t) => t.length), [29, 30, 12]);
    assert.equal(terminal.given.join(""), text);
});

test("whenShown waits for all shown before it", () => {
    const terminal = slowTerminal();
    const flow = new OutputFlow(terminal.write, turn, marks);
    let done = false;
    flow.show("x".repeat(150));
    flow.whenShown(() => {
        done = true;
    });
    assert.equal(done, false);
    terminal.parse();
    terminal.parse();
    assert.equal(done, true);
    // It waits without writing anything.
    assert.equal(terminal.given.join(""), "x".repeat(150));
});
