// The line discipline, keys in, echo and lines out, against what a terminal driver does.
import assert from "node:assert/strict";
import { test } from "node:test";

import { CursorColumn } from "../../../web/page/cursor_column.js";
import { LineDiscipline } from "../../../web/page/line_discipline.js";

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
        ["Backspace takes a whole character beyond U+FFFF", ["a\u{1F600}\x7f\r"], "a\u{1F600}\b \b\n",
            ["a\n"], 0, ""],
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
});
