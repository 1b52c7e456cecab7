// The line discipline, keys in, echo and lines out, against what a terminal driver does.
import assert from "node:assert/strict";
import { test } from "node:test";

import { CursorColumn } from "../../../web/page/terminal/cursor_column.js";
import { LineDiscipline } from "../../../web/page/terminal/line_discipline.js";
import { TerminalScreen } from "../../../web/page/terminal/terminal_screen.js";

// Types each piece in turn (from column `start`); the echo of all and the lines sent.
function typed(pieces, start = 0) {
    const column = new CursorColumn();
    column.at = start;
    const discipline = new LineDiscipline(column);
    let echo = "";
    const sent = [];
    for (const piece of pieces) {
        const result = discipline.type(piece);
        echo += result.echo;
        sent.push(...result.sent);
    }
    return { echo, sent, column: column.at, line: discipline.text };
}

test("keys in, echo and lines out", async (t) => {
    const cases = [
        // [what, typed pieces, echo, sent, column after, line left, column before (0 if left out)]
        ["a line", ["12\r"], "12\n", ["12\n"], 0, ""],
        ["a line end as LF too", ["3\n"], "3\n", ["3\n"], 0, ""],
        ["a pasted block, its lines sent together", ["1\r2\r3"], "1\n2\n3", ["1\n2\n"], 1, "3"],
        ["Backspace takes back one character", ["12\x7f3\r"], "12\b \b3\n", ["13\n"], 0, ""],
        ["Backspace on an empty line echoes nothing", ["\x7f\x08"], "", [], 0, ""],
        ["Ctrl-H erases as Backspace does", ["12\x083\r"], "12\b \b3\n", ["13\n"], 0, ""],
        ["Backspace takes an emoji whole, erasing its two cells", ["a\u{1F600}\x7f\r"],
            "a\u{1F600}\b \b\b \b\n", ["a\n"], 0, ""],
        ["Backspace takes a narrow character beyond U+FFFF, one cell", ["a\u{1D400}\x7f"],
            "a\u{1D400}\b \b", [], 1, "a"],
        ["a wide character counts two columns", ["\u6f22"], "\u6f22", [], 2, "\u6f22"],
        // The first and last characters beyond U+FFFF of their halves' ranges; a fullwidth one
        // just below them.
        ["Backspace takes characters beyond U+FFFF whole, at the ends of their ranges",
            ["1\u{10000}\u{10FFFD}\u{1F3FF}", "\x7f\x7f\x7f\r"],
            "1\u{10000}\u{10FFFD}\u{1F3FF}" + "\b \b".repeat(4) + "\n", ["1\n"], 0, ""],
        ["Backspace after a fullwidth character takes it alone", ["\u6f22\uff21\x7f\r"],
            "\u6f22\uff21\b \b\b \b\n", ["\u6f22\n"], 0, ""],
        ["Ctrl-U erases the line", ["123\x15" + "4\r"], "123" + "\b \b".repeat(3) + "4\n", ["4\n"], 0,
            ""],
        ["Ctrl-U over typed pieces and a Tab", ["1", "\t", "23", "\x15"],
            "1\t23" + "\b \b".repeat(2) + "\b".repeat(7) + "\b \b", [], 0, ""],
        ["Ctrl-D at a line's start ends the input", ["\x04"], "", [null], 0, ""],
        ["Ctrl-D sends a line without its end", ["12\x04"], "12", ["12"], 2, ""],
        ["lines before the end of input come first", ["1\r\x04"], "1\n", ["1\n", null], 0, ""],
        ["Tab to the next tab stop, Backspace back from it", ["3\t\x7f1\r"], "3\t" + "\b".repeat(7) +
            "1\n", ["31\n"], 0, ""],
        ["Tab after a prompt counts from the prompt's column", ["\t\x7f"], "\t\b\b\b", [], 5, "", 5],
        ["other control characters type nothing", ["\x01\x02" + "4\x1b\r"], "4\n", ["4\n"], 0, ""],
        ["C1 control characters type nothing, the character after them does",
            ["\x80\x9f\xa0" + "5\r"], "\xa05\n", ["\xa05\n"], 0, ""],
        ["after Ctrl-U a Tab counts from the line's start again", ["12\x15", "3\t\x7f"],
            "12" + "\b \b".repeat(2) + "3\t" + "\b".repeat(7), [], 1, "3"],
    ];
    for (const [what, pieces, echo, sent, column, line, start = 0] of cases) {
        await t.test(what, () => {
            assert.deepEqual(typed(pieces, start), { echo, sent, column, line });
        });
    }
});

test("Ctrl-U on a 5 MB line takes it back in runs, not a character at a time", () => {
    const column = new CursorColumn();
    const discipline = new LineDiscipline(column);
    const size = 5 * 1024 * 1024;
    for (let at = 0; at < size; at += 64 * 1024) {
        discipline.type("7".repeat(64 * 1024));
    }
    const { echo, sent } = discipline.type("\x15");
    assert.equal(echo.length, 3 * size);
    assert.equal(echo.slice(0, 6), "\b \b\b \b");
    assert.deepEqual(sent, []);
    assert.equal(column.at, 0);
    assert.equal(discipline.type("1\r").sent[0], "1\n");
});

test("the game's output moves the column the discipline counts from", () => {
    const column = new CursorColumn();
    const encode = (text) => new TextEncoder().encode(text);
    column.follow(encode("Choose\naction:"));
    assert.equal(column.at, 7);
    column.follow(encode("\t\u00e9"));
    assert.equal(column.at, 9);
    column.follow(encode("\b\x07"));
    assert.equal(column.at, 8);
    column.follow(encode("x\r"));
    assert.equal(column.at, 0);
    // A wide character counts two, also when its bytes come in two writes.
    column.follow(encode("\u6f22\u{1F600}"));
    assert.equal(column.at, 4);
    const split = encode("\u5b57");
    column.follow(split.slice(0, 1));
    column.follow(split.slice(1));
    assert.equal(column.at, 6);
    column.reset();
    assert.equal(column.at, 0);
});

test("the column after the game's output, as the terminal shows it", async (t) => {
    const encode = (text) => new TextEncoder().encode(text);
    const cases = [
        // [what, the game's writes (texts or bytes), column after]
        ["a prompt after a line", ["Choose\naction:"], 7],
        ["a carriage return goes back to the start", ["action:\r12"], 2],
        ["the last of several line ends counts", ["a\rbc\ndef\rg"], 1],
        ["Tab to the next stop, from the column before it", ["ab\t", "12345678\tx"], 25],
        ["Backspace one back, never before the start", ["ab\b", "\n\b\bx"], 1],
        ["DEL, BEL, escape and other controls move nothing", ["a\x7f\x07\x00\x1bb"], 2],
        ["a C1 character is drawn, one cell", ["\u0085\u009f"], 2],
        ["a character beyond U+FFFF, narrow, one cell", ["a\u{1D400}b"], 3],
        ["a split character counts once, whole", [encode("\u5b57").slice(0, 2),
            encode("\u5b57").slice(2), encode("\u00e9").slice(0, 1), encode("\u00e9").slice(1)],
        3],
        // The terminal draws each byte that begins no character as one replacement character.
        ["a byte that begins no character, one cell", [Uint8Array.from([0x80, 0x31])], 2],
        ["a character cut short by a line end", [Uint8Array.from([0x31, 0xe5, 0xad, 0x0a, 0x32])],
            1],
    ];
    for (const [what, writes, at] of cases) {
        await t.test(what, () => {
            const column = new CursorColumn();
            for (const write of writes) {
                column.follow(typeof write === "string" ? encode(write) : write);
            }
            assert.equal(column.at, at);
        });
    }
    await t.test("a new game starts at column 0 with no character begun", () => {
        const column = new CursorColumn();
        column.follow(encode("ab").slice(0, 2));
        column.follow(encode("\u5b57").slice(0, 1));
        column.reset();
        assert.equal(column.at, 0);
        column.follow(encode("x"));
        assert.equal(column.at, 1);
    });
});

// What the player sees: the game writes its prompt (its bytes move the cursor's column), the
// player types, the echo goes to the screen; the line shown and what the game is sent.
function played(prompt, keys) {
    const column = new CursorColumn();
    const discipline = new LineDiscipline(column);
    const screen = new TerminalScreen({ cols: 80 });
    const bytes = new TextEncoder().encode(prompt);
    column.follow(bytes);
    screen.write(prompt);
    const sent = [];
    for (const key of keys) {
        const { echo, sent: lines } = discipline.type(key);
        screen.write(echo);
        sent.push(...lines);
    }
    return { line: screen.text().split("\n")[0], cursor: screen.at, sent };
}

test("the game's prompt, keys typed: the line the player sees", async (t) => {
    const prompt = "Choose action: ";
    const cases = [
        // [what, keys typed one by one, line shown, cursor's cell, sent]
        ["Tab then Backspace leaves the prompt whole", ["\t", "\x7f"], prompt, 15, []],
        ["Tab, Tab, Backspace, Backspace", ["\t", "\t", "\x7f", "\x7f"], prompt, 15, []],
        ["12, Backspace, Tab, Backspace: back after the 1", ["1", "2", "\x7f", "\t", "\x7f"],
            `${prompt}1`, 16, []],
        ["12, Backspace, Tab, Backspace, then 3 and Enter", ["12", "\x7f", "\t", "\x7f", "3\r"],
            `${prompt}13`, 0, ["13\n"]],
        ["two Backspaces after an emoji erase it and the character before",
            ["4", "\u{1F600}", "\x7f", "\x7f"], prompt, 15, []],
        ["Backspace after a wide character leaves no half of it", ["\u6f22", "\x7f", "7"],
            `${prompt}7`, 16, []],
        ["a Tab after a wide character goes to the tab stop it is drawn before",
            ["\u6f22", "\t", "\x7f", "x"], `${prompt}\u6f22x`, 18, []],
        ["Ctrl-U after wide characters and a Tab erases back to the prompt",
            ["\u{1F600}1", "\t", "\u6f22", "\x15"], prompt, 15, []],
    ];
    for (const [what, keys, line, cursor, sent] of cases) {
        await t.test(what, () => {
            assert.deepEqual(played(prompt, keys), { line: line.replace(/ +$/, ""), cursor, sent });
        });
    }
    await t.test("a prompt with a wide character: Tab then Backspace leaves it whole", () => {
        assert.deepEqual(played("\u6f22> ", ["\t", "\x7f"]), { line: "\u6f22>", cursor: 4,
            sent: [] });
    });
});
