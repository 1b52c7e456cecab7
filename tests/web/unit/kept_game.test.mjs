// The kept lines: what the line discipline sent in, lines out; lines in, a link's code out and
// back; hostile codes in, refusals out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { KeptLines, codeIn, decode, encode, fragmentOf, limits, utf8Size }
    from "../../../web/page/kept/kept_game.js";

test("what the line discipline sends is kept a line at a time", () => {
    const cases = [
        [["1\n"], ["1\n"]],
        [["1\n2\n3\n"], ["1\n", "2\n", "3\n"]],
        [["1\n", "7"], ["1\n", "7\x04"]],
        [["5 1\n12"], ["5 1\n", "12\x04"]],
        [["1\n", null], ["1\n", "\x04"]],
        [["\n", "a\tb\n"], ["\n", "a\tb\n"]],
    ];
    for (const [sent, lines] of cases) {
        const kept = new KeptLines();
        sent.forEach((s) => kept.add(s));
        assert.deepEqual(kept.lines, lines, JSON.stringify(sent));
    }
});

test("what the game never read goes at its end; a line it read part of stays", () => {
    const cases = [
        // lines, unread bytes, the end of input unread, lines left
        [["1\n", "4\n", "2\n"], 2, false, ["1\n", "4\n"]],
        [["1\n", "4\n", "2\n", "3\n"], 4, false, ["1\n", "4\n"]],
        [["1\n", "4\n", "\x04"], 0, true, ["1\n", "4\n"]],
        // The game read its end of input: the game ended there, and so does the one kept.
        [["1\n", "4\n", "\x04"], 0, false, ["1\n", "4\n", "\x04"]],
        [["4\n", "22\n"], 2, false, ["4\n", "22\n"]],
        [["4\n", "é\n"], 3, false, ["4\n"]],
        [["4\n", "7\x04"], 1, false, ["4\n"]],
        [["4\n"], 0, false, ["4\n"]],
        [["1\n", "333\n", "22\n"], 3, false, ["1\n", "333\n"]],
        [["4\n", "77\x04"], 1, false, ["4\n", "77\x04"]],
        // More unread than kept: a hidden line, given to the game and never kept, unread too.
        [["4\n"], 5, false, []],
        // The end of input unread, but none kept (the game took a hidden one): no line goes.
        [["1\n", "4\n"], 0, true, ["1\n", "4\n"]],
    ];
    for (const [lines, unread, ended, left] of cases) {
        const kept = new KeptLines(lines);
        kept.dropUnread(unread, ended);
        assert.deepEqual(kept.lines, left, JSON.stringify([lines, unread, ended]));
    }
});

test("a replay the game ended early drops the lines it never typed", () => {
    for (const [count, left] of [[0, ["1\n", "2\n", "3\n"]], [2, ["1\n"]], [3, []], [5, []]]) {
        const kept = new KeptLines(["1\n", "2\n", "3\n"]);
        kept.dropLast(count);
        assert.deepEqual(kept.lines, left, `${count}`);
    }
});

test("the lines a game starts from stay as they were as it is played", () => {
    const start = ["1\n", "2\n"];
    const kept = new KeptLines(start);
    kept.add("3\n");
    kept.undo();
    kept.undo();
    assert.deepEqual(start, ["1\n", "2\n"]);
});

test("undo takes back a line at a time, back to the start", () => {
    const kept = new KeptLines(["1\n", "7\x04", "\x04"]);
    const seen = [];
    while (kept.undo()) {
        seen.push(kept.lines.slice());
    }
    assert.deepEqual(seen, [["1\n", "7\x04"], ["1\n"], []]);
    assert.equal(kept.undo(), false);
});

test("lines go into a code and come back as they were", () => {
    const long = [];
    for (let i = 0; i < 3000; i++) {
        long.push(`${i % 13}\n`);
    }
    const cases = [
        [],
        ["1\n"],
        ["1\n", "1\n", "1\n", "12\n", "4\n"],
        ["5 1\n", "-3\n", "\n", "  \n", "7\x04", "\x04"],
        ["abc\n", "é ü\n", "a\tb\n", "😀\n", "x".repeat(1000) + "\n"],
        // A byte order mark is a character like any other, wherever it is typed.
        ["\ufeff1\n", "2\ufeff\n", "3 \ufeff\ufeff4\n"],
        long,
    ];
    for (const lines of cases) {
        const code = encode(lines);
        assert.match(code, /^1\.[0-9a-f]{8}\.[A-Za-z0-9_-]*$/);
        assert.deepEqual(decode(code), { lines }, JSON.stringify(lines).slice(0, 80));
        assert.equal(codeIn(fragmentOf(lines)), code);
        assert.equal(codeIn(fragmentOf(lines).slice(1)), code);
    }
    // Digits and line ends take half a byte each: a long game's link stays short.
    assert.ok(encode(long).length < 3000 * 2.5 * 0.7, `${encode(long).length}`);
});

test("a code from anywhere else is refused with a reason, never thrown at", () => {
    const good = encode(["1\n", "2\n", "3\n"]);
    const [, sum, payload] = good.split(".");
    // Codes whose check fits their bytes, as a hostile link would be made.
    const checked = (bytes) => {
        let hash = 0x811c9dc5;
        for (const b of bytes) {
            hash = Math.imul(hash ^ b, 0x01000193) >>> 0;
        }
        const sum = hash.toString(16).padStart(8, "0");
        return `1.${sum}.${Buffer.from(bytes).toString("base64url")}`;
    };
    const cases = [
        ["", "it is empty"],
        [null, "it is empty"],
        ["hello", "it is not a game's link"],
        ["1.2.3.4", "it is not a game's link"],
        ["x.00000000.AA", "it is not a game's link"],
        ["2" + good.slice(1), "it comes from another version of the page"],
        ["0" + good.slice(1), "it comes from another version of the page"],
        [`1.${sum.toUpperCase()}z.${payload}`, "it is not a game's link"],
        [`1.${sum}.${payload}!`, "it is not a game's link"],
        [`1.${sum}.${payload}=`, "it is not a game's link"],
        [`1.${sum}.${payload.slice(0, -1)}*`, "it is not a game's link"],
        // A character more, whose six bits make no byte: the same bytes, the same check.
        [`1.${sum}.${payload}A`, "it is not a game's link"],
        [`${good}.${payload}`, "it is not a game's link"],
        ["x" + good, "it is not a game's link"],
        ["1x" + good.slice(1), "it is not a game's link"],
        ["12" + good.slice(1), "it comes from another version of the page"],
        [`1.0${sum}.${payload}`, "it is not a game's link"],
        [`1.${sum}0.${payload}`, "it is not a game's link"],
        [`1.${sum}.${payload.slice(0, -2)}`, "it was cut short or altered"],
        [`1.${sum}.A${payload.slice(1)}`, "it was cut short or altered"],
        [`1.00000000.${payload}`, "it was cut short or altered"],
        // Checked, but no packed text: a padding nibble in the middle, a line not ended.
        [checked([0xf1, 0x2c]), "it was cut short or altered"],
        [checked([0x12]), "it was cut short or altered"],
        [checked([0xe0]), "it was cut short or altered"],
        // An escaped byte that is no UTF-8, then a line end.
        [checked([0xef, 0xfc]), "it was cut short or altered"],
        // "\x01\n": an escape, the byte 01, a line end.
        [checked([0xe0, 0x1c]), "it holds what no keyboard types"],
        [encode(["\x04", "1\n"]), "it holds what no keyboard types"],
        ["1." + "0".repeat(8) + "." + "A".repeat(limits.code), "it is too long"],
        // The longest code taken is read: this one is no base64url of whole bytes, one
        // character shorter it is whole bytes that fail their check.
        ["1." + "0".repeat(8) + "." + "A".repeat(limits.code - 11), "it is not a game's link"],
        ["1." + "0".repeat(8) + "." + "A".repeat(limits.code - 12), "it was cut short or altered"],
    ];
    for (const [code, error] of cases) {
        assert.deepEqual(decode(code), { error }, String(code).slice(0, 60));
    }
    assert.equal(codeIn("#other"), null);
    assert.equal(codeIn(""), null);
});

test("UTF-8 sizes", () => {
    for (const text of ["", "12\n", "é", "€", "😀", "a😀b", "\x7f", "\x80", "\u07ff", "\u0800",
        "\ud7ff", "\u{10000}", "\u{10ffff}", "\ue000a", "\uffff"]) {
        assert.equal(utf8Size(text), new TextEncoder().encode(text).length, text);
    }
});

test("a link holds at most so many lines and so much text: one more is refused", () => {
    const cases = [
        // lines, accepted
        [new Array(limits.lines).fill("\n"), true],
        [new Array(limits.lines + 1).fill("\n"), false],
        [["1".repeat(limits.text - 1) + "\n"], true],
        [["1".repeat(limits.text) + "\n"], false],
    ];
    for (const [lines, accepted] of cases) {
        const read = decode(encode(lines));
        const what = `${lines.length} lines, ${lines.join("").length} characters`;
        if (accepted) {
            assert.equal(read.lines?.length, lines.length, what);
        } else {
            assert.deepEqual(read, { error: "it is too long" }, what);
        }
    }
});
