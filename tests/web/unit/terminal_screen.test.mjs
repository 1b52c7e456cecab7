// The terminal's text without a screen: what is written, wrapped into rows when read, and
// where the cursor is.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TerminalScreen } from "../../../web/page/terminal_screen.js";

// Every row as text, "+" before a row that continues the line above; and the cursor.
function shown(screen) {
    const rows = [];
    for (let r = 0; r < screen.total; r++) {
        const row = screen.row(r);
        rows.push((row.wrapped ? "+" : "") + row.text);
    }
    const { row, column } = screen.cursor();
    return { rows, cursor: [row, column] };
}

function written(texts, cols) {
    const screen = new TerminalScreen({ cols, rows: 5 });
    for (const text of texts) {
        screen.write(text);
    }
    return screen;
}

test("text written, as rows and the cursor", async (t) => {
    const cases = [
        // [what, texts written, columns, rows, cursor [row, column]]
        ["lines", ["ab\ncd"], 10, ["ab", "cd"], [1, 2]],
        ["a line end goes back to the start", ["ab\n", "\n"], 10, ["ab", "", ""], [2, 0]],
        ["a long line wraps", ["abcdefghij"], 4, ["abcd", "+efgh", "+ij"], [2, 2]],
        ["a full row: the cursor waits on the next", ["abcd"], 4, ["abcd", "+"], [1, 0]],
        ["an ended full row has no row after it", ["abcd\nx"], 4, ["abcd", "x"], [1, 1]],
        ["Backspace erases the last character", ["action", "\b \b"], 4, ["acti", "+o"],
            [1, 1]],
        ["Backspace back over a row start", ["abcde", "\b \b", "\b \b"], 4, ["abc"], [0, 3]],
        ["Backspace stops at the line's start", ["ab\ncd\b\b\b\bX"], 10, ["ab", "Xd"], [1, 1]],
        ["erasures past the line's start blank its first cell", ["ab\ncd", "\b \b".repeat(3), "\bX"],
            10, ["ab", "X"], [1, 1]],
        ["erasures inside a line", ["abcdef\b\b", "\b \b".repeat(2), "X"], 10, ["abX ef"],
            [0, 3]],
        ["a carriage return, then text over the line", ["abc\rX"], 10, ["Xbc"], [0, 1]],
        ["Tab to the next stop of the line", ["a\tb", "\n12345678\tc"], 20,
            ["a       b", "12345678        c"], [1, 17]],
        ["Tab then Backspace back to where it began", ["3\t", "\b".repeat(7), "1"], 20, ["31"],
            [0, 2]],
        ["escape sequences show nothing", ["a\x1b[31mb\x1b]0;title\x07c\x1b(Bd\x1b"], 10,
            ["abcd"], [0, 4]],
        ["other control characters show nothing", ["a\x07\x00\x7fb"], 10, ["ab"], [0, 2]],
        ["a character beyond U+FFFF takes one cell", ["a\u{1F600}bc", "\b\b\bX"], 3,
            ["aXb", "+c"], [0, 2]],
        ["blanks at a line's end take no rows", ["ab" + " ".repeat(10) + "\nc"], 4, ["ab", "c"],
            [1, 1]],
    ];
    for (const [what, texts, cols, rows, cursor] of cases) {
        await t.test(what, () => {
            assert.deepEqual(shown(written(texts, cols)), { rows, cursor });
        });
    }
});

test("a narrower or wider terminal wraps every line anew, the cursor at its place", () => {
    const screen = written(["Choose action\n", "action:1234567"], 10);
    assert.deepEqual(shown(screen).rows, ["Choose act", "+ion", "action:123", "+4567"]);
    screen.resize(6, 5);
    assert.deepEqual(shown(screen), { rows: ["Choose", "+ actio", "+n", "action", "+:12345",
        "+67"], cursor: [5, 2] });
    screen.resize(40, 5);
    assert.deepEqual(shown(screen), { rows: ["Choose action", "action:1234567"],
        cursor: [1, 14] });
});

test("the scrollback keeps the newest rows, a line longer than it cut at its start", () => {
    const screen = new TerminalScreen({ cols: 4, rows: 3, scrollback: 100 });
    for (let n = 0; n < 1000; n++) {
        screen.write(`${n}\n`);
    }
    screen.write("end");
    const rows = shown(screen).rows;
    assert.ok(rows.length <= 100 + 3 + 64, `${rows.length} rows`);
    assert.deepEqual(rows.slice(-3), ["998", "999", "end"]);
    screen.write("\n");
    // One line of 4,000 cells, written as a paste's echo is, in pieces.
    for (let n = 0; n < 100; n++) {
        screen.write("abcd".repeat(10));
    }
    screen.write("xy");
    const { rows: after, cursor } = shown(screen);
    assert.ok(after.length <= 100 + 3 + 64, `${after.length} rows`);
    assert.equal(after[0], "+abcd");
    assert.deepEqual(after.slice(-2), ["+abcd", "+xy"]);
    assert.deepEqual(cursor, [after.length - 1, 2]);
});

test("clear: a blank screen, the cursor at the top", () => {
    const screen = written(["abc\ndef"], 10);
    screen.clear();
    screen.write("x");
    assert.deepEqual(shown(screen), { rows: ["x"], cursor: [0, 1] });
});

test("a million characters erased at once, as Ctrl-U's echo erases a pasted line", () => {
    const screen = new TerminalScreen({ cols: 80, rows: 24, scrollback: 20000 });
    screen.write("action:");
    screen.write("7".repeat(1 << 20));
    screen.write("\b \b".repeat(1 << 20) + "4");
    assert.deepEqual(shown(screen), { rows: ["action:4"], cursor: [0, 8] });
});
