// Typing: keys in, in order, through the line discipline; the echo and the lines sent out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { CursorColumn } from "../../../web/page/terminal/cursor_column.js";
import { LineDiscipline } from "../../../web/page/terminal/line_discipline.js";
import { Typing } from "../../../web/page/game/typing.js";

// pageTurn: the page's turn, given at once unless the test gives it.
function typing({ slice, pageTurn = () => Promise.resolve() } = {}) {
    const seen = { echo: "", sent: [], unkept: [], busy: [], turns: 0, ahead: [] };
    const t = new Typing({
        discipline: new LineDiscipline(new CursorColumn()),
        flow: { echo: (text) => { seen.echo += text; } },
        pageTurn: () => {
            seen.turns++;
            return pageTurn();
        },
        send: (sent) => seen.sent.push(...sent),
        sendUnkept: (sent) => seen.unkept.push(...sent),
        onBusy: (busy) => seen.busy.push(busy),
        onAhead: () => seen.ahead.push(t.aheadLines()),
        ...(slice ? { slice } : {}),
    });
    return { t, seen };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

test("keys typed are echoed and sent a line at a time, as a terminal does", async () => {
    const cases = [
        // typed, echo, sent
        [["12\r"], "12\n", ["12\n"]],
        [["1", "2", "\r"], "12\n", ["12\n"]],
        [["12\x7f3\r"], "12\b \b3\n", ["13\n"]],
        [["\x1b[A4\x1bOP\r"], "4\n", ["4\n"]],
        // Ctrl-Up, F5, Alt-x: sequences with parameters or a character after the escape.
        [["\x1b[1;5A5\x1b[15~\x1bx\r"], "5\n", ["5\n"]],
        [["7\x04"], "7", ["7"]],
        [["\x04"], "", [null]],
        [["1\r2\r"], "1\n2\n", ["1\n2\n"]],
    ];
    for (const [keys, echo, sent] of cases) {
        const { t, seen } = typing();
        keys.forEach((k) => t.type(k));
        await settled();
        assert.equal(seen.echo, echo, JSON.stringify(keys));
        assert.deepEqual(seen.sent, sent, JSON.stringify(keys));
        assert.equal(t.busy, false);
    }
});

test("keys held while a kept game comes back are typed after it, in order", async () => {
    const { t, seen } = typing();
    t.hold();
    t.type("1");
    t.type("2\r");
    await settled();
    assert.deepEqual(seen.sent, []);
    t.release();
    await settled();
    assert.deepEqual(seen.sent, ["12\n"]);
});

test("what waits for its turn is told as it is typed, as the lines it will send", async () => {
    // Each case: what is typed, a piece at a time, while a kept game comes back; the lines
    // told ahead after the last piece must be those sent once it is typed.
    const cases = [
        ["12\r"],
        ["1", "2", "\r", "3"],
        ["1\r2\r", "\x043\x04"],
        ["12\x7f3\r", "45\x15", "6\r"],
        ["\t1\x7f\x7f2\r", "\x1b[A4\r"],
        ["\x04"],
        ["\u{1f600}\x7f7\r"],
    ];
    for (const keys of cases) {
        const { t, seen } = typing();
        // A line already begun before the hold counts with the keys after it.
        t.type("9");
        t.hold();
        keys.forEach((k) => t.type(k));
        assert.equal(seen.ahead.length, keys.length, JSON.stringify(keys));
        const told = seen.ahead.at(-1);
        t.release();
        await settled();
        assert.deepEqual(told, seen.sent, JSON.stringify(keys));
        assert.deepEqual(t.aheadLines(), [], JSON.stringify(keys));
    }
    // A hidden answer is sent, but never told among the lines to keep.
    const { t, seen } = typing();
    t.hold();
    t.type("1\r");
    t.typeHidden("4\r", "*");
    t.type("2\r");
    assert.deepEqual(t.aheadLines(), ["1\n", "2\n"]);
    t.release();
    await settled();
    assert.deepEqual([seen.sent, seen.unkept], [["1\n", "2\n"], ["4\n"]]);
    // Keys typed at once, not held, are not told.
    assert.deepEqual(typing().seen.ahead, []);
});

test("a game over drops what was typed and takes no more keys until the next game", async () => {
    const { t, seen } = typing();
    t.type("12");
    t.stop();
    t.type("3\r");
    await settled();
    assert.deepEqual(seen.sent, []);
    t.start();
    t.type("4\r");
    await settled();
    assert.deepEqual(seen.sent, ["4\n"]);
    t.start({ hold: true });
    t.type("5\r");
    await settled();
    assert.deepEqual(seen.sent, ["4\n"]);
});

test("a long paste goes in slices, with a turn for the page between them", async () => {
    const cases = [
        // pasted, slice, lines sent, turns
        ["1234567\r", 4, ["1234567\n"], 1],
        ["12\r34\r56\r", 3, ["12\n", "34\n", "56\n"], 2],
        // A character beyond U+FFFF is never cut in two.
        ["12\u{1F600}4\r", 3, ["12\u{1F600}4\n"], 2],
        ["1\r", 64, ["1\n"], 0],
    ];
    for (const [pasted, slice, lines, turns] of cases) {
        const { t, seen } = typing({ slice });
        t.type(pasted);
        assert.equal(t.busy, turns > 0, pasted);
        await settled();
        assert.equal(seen.sent.join(""), lines.join(""), pasted);
        assert.equal(seen.turns, turns, pasted);
        assert.equal(seen.busy.at(-1), false, pasted);
        assert.equal(seen.busy.includes(true), turns > 0, pasted);
        assert.ok(!seen.echo.includes("\ufffd"), pasted);
    }
});

test("a hidden line: its echo masked but for line ends, sent unkept, in turn with the keys", async () => {
    const { t, seen } = typing();
    t.type("1");
    t.typeHidden("23\r", "*");
    await settled();
    assert.equal(seen.echo, "1**\n");
    t.type("4\r");
    await settled();
    assert.equal(seen.echo, "1**\n4\n");
    assert.deepEqual(seen.unkept, ["123\n"]);
    assert.deepEqual(seen.sent, ["4\n"]);
});

test("a hidden line waits while keys are held, and is dropped after a game over", async () => {
    const { t, seen } = typing();
    t.hold();
    t.typeHidden("5\r", "*");
    await settled();
    assert.deepEqual(seen.unkept, []);
    t.release();
    await settled();
    assert.deepEqual(seen.unkept, ["5\n"]);
    t.stop();
    t.typeHidden("6\r", "*");
    t.start();
    await settled();
    assert.deepEqual(seen.unkept, ["5\n"]);
    assert.equal(seen.echo, "*\n");
});

test("while a paste waits for the page's turn, its rest waits too", async () => {
    const turns = [];
    const { t, seen } = typing({ slice: 4,
        pageTurn: () => new Promise((resolve) => turns.push(resolve)) });
    t.type("12345678\r");
    t.typeHidden("9\r", "*");
    assert.equal(seen.echo, "1234");
    // A release (a replay's end) while the paste is busy does not type the rest before the turn.
    t.release();
    t.type("0");
    assert.equal(seen.echo, "1234");
    turns.shift()();
    await settled();
    assert.equal(seen.echo, "12345678");
    turns.shift()();
    await settled();
    turns.shift()();
    await settled();
    assert.equal(seen.echo, "12345678\n*\n0");
    assert.deepEqual(seen.sent, ["12345678\n"]);
    assert.deepEqual(seen.unkept, ["9\n"]);
    assert.deepEqual(seen.busy, [true, true, true, false]);
});

test("keys typed after a game over, as a paste waits for its turn, are not typed into the next game",
    async () => {
        const turns = [];
        const { t, seen } = typing({ slice: 4,
            pageTurn: () => new Promise((resolve) => turns.push(resolve)) });
        t.type("12345678\r");
        t.stop();
        t.type("9\r");
        t.typeHidden("9\r", "*");
        t.start();
        turns.shift()();
        await settled();
        assert.equal(seen.echo, "1234");
        assert.deepEqual(seen.sent, []);
        assert.deepEqual(seen.unkept, []);
        t.type("7\r");
        await settled();
        assert.deepEqual(seen.sent, ["7\n"]);
    });
