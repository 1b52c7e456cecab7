// The terminal's text without a screen: the lines written, the cursor's cell in the last,
// the rows they take at a width, and the bound on what is kept.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TerminalScreen } from "../../../web/page/terminal/terminal_screen.js";

// The lines as text and the cursor [line, cell].
function shown(screen) {
    return { lines: screen.text().split("\n"), cursor: [screen.lines.length - 1, screen.at] };
}

function written(texts, cols = 10, bound = 10000) {
    const screen = new TerminalScreen({ cols, bound });
    for (const text of texts) {
        screen.write(text);
    }
    return screen;
}

test("text written, as lines and the cursor", async (t) => {
    const cases = [
        // [what, texts written, lines, cursor [line, cell]]
        ["lines", ["ab\ncd"], ["ab", "cd"], [1, 2]],
        ["a line end goes back to the start", ["ab\n", "\n"], ["ab", "", ""], [2, 0]],
        ["a long line stays one line", ["abcdefghijklmn"], ["abcdefghijklmn"], [0, 14]],
        ["Backspace erases the last character", ["action", "\b \b"], ["actio"], [0, 5]],
        ["text then erasures in one write erase as many", ["action:12\b \b3"], ["action:13"],
            [0, 9]],
        ["Backspace stops at the line's start", ["ab\ncd\b\b\b\bX"], ["ab", "Xd"], [1, 1]],
        ["erasures past the line's start blank its first cell",
            ["ab\ncd", "\b \b".repeat(3), "\bX"], ["ab", "X"], [1, 1]],
        ["erasures inside a line", ["abcdef\b\b", "\b \b".repeat(2), "X"], ["abX ef"], [0, 3]],
        ["a carriage return, then text over the line", ["abc\rX"], ["Xbc"], [0, 1]],
        ["an erasure at the line's start blanks its first cell", ["cd\r", "\b \b"], [" d"],
            [0, 0]],
        ["Tab to the next stop of the line", ["a\tb", "\n12345678\tc"],
            ["a       b", "12345678        c"], [1, 17]],
        ["Tab then Backspace back to where it began", ["3\t", "\b".repeat(7), "1"], ["31"],
            [0, 2]],
        ["escape sequences show nothing", ["a\x1b[31mb\x1b]0;title\x07c\x1b(Bd\x1b"], ["abcd"],
            [0, 4]],
        ["a string ended by ST shows nothing", ["a\x1b]0;title\x1b\\b"], ["ab"], [0, 2]],
        ["a sequence cut short by the text's end shows nothing", ["a\x1b[3", "b\x1b]0;tit"],
            ["ab"], [0, 2]],
        ["other control characters show nothing", ["a\x07\x00\x7fb"], ["ab"], [0, 2]],
        ["a character beyond U+FFFF, narrow, takes one cell", ["a\u{1D400}bc", "\b\b\bX"],
            ["aXbc"], [0, 2]],
        // Wide characters: two cells each, as a terminal draws them.
        ["an emoji takes two cells", ["a\u{1F600}b"], ["a\u{1F600}b"], [0, 4]],
        ["CJK and fullwidth characters take two cells", ["\u6f22\u5b57\uff21"],
            ["\u6f22\u5b57\uff21"], [0, 6]],
        ["erasing a wide character's two cells", ["a\u6f22", "\b \b\b \b", "b"], ["ab"], [0, 2]],
        ["erasing an emoji's two cells", ["x\u{1F600}", "\b \b\b \b"], ["x"], [0, 1]],
        ["erasing after a wide character leaves it whole", ["\u6f22ab", "\b \b\b \b", "c"],
            ["\u6f22c"], [0, 3]],
        ["one erasure over a wide character leaves a blank in its other half",
            ["a\u6f22", "\b \b", "b"], ["a b"], [0, 3]],
        ["text over a wide character's second half blanks its first",
            ["\u6f22\u5b57", "\b\b\bX"], [" X\u5b57"], [0, 2]],
        ["text over a wide character's first half blanks its second",
            ["\u6f22\u5b57", "\b\b\b\bX"], ["X \u5b57"], [0, 1]],
        ["text over a wide character's first half keeps what follows it",
            ["\u6f22ab", "\b\b\b\bX"], ["X ab"], [0, 1]],
        ["Backspace into a wide character leaves it whole until written over", ["\u6f22\b"],
            ["\u6f22"], [0, 1]],
        ["Tab stops count a wide character's two cells", ["\u6f22\tx"], ["\u6f22      x"],
            [0, 9]],
    ];
    for (const [what, texts, lines, cursor] of cases) {
        await t.test(what, () => {
            assert.deepEqual(shown(written(texts)), { lines, cursor });
        });
    }
});

test("the rows the lines take follow the width", async (t) => {
    const cases = [
        // [what, texts, columns, rows]
        ["one row a line", ["ab\ncd"], 10, 2],
        ["a long line wraps", ["abcdefghij"], 4, 3],
        ["a full row: the cursor waits on the next", ["abcd"], 4, 2],
        ["an ended full row has no row after it", ["abcd\nx"], 4, 2],
        ["blanks at a line's end take no rows", ["ab" + " ".repeat(10) + "\nc"], 4, 2],
        ["wide characters take their two cells", ["\u6f22\u5b57\u6f22\n"], 4, 3],
        ["erasures inside a line leave it as wide", ["abcdef\b\b" + "\b \b".repeat(2) + "\n"], 4,
            3],
        ["a carriage return: the line still takes its rows", ["abcdefghij\r"], 4, 3],
        ["the cursor on a blank of the next row takes that row", ["abcd    \b\b\b\b"], 4, 2],
    ];
    for (const [what, texts, cols, rows] of cases) {
        await t.test(what, () => {
            assert.equal(written(texts, cols).total, rows);
        });
    }
    await t.test("a narrower or wider terminal counts every line anew", () => {
        const screen = written(["Choose action\n", "action:1234567"], 10);
        assert.equal(screen.total, 4);
        screen.resize(6);
        assert.equal(screen.total, 6);
        screen.resize(40);
        assert.equal(screen.total, 2);
        assert.equal(screen.text(), "Choose action\naction:1234567");
    });
});

test("the bound: whole old lines go, the newest kept, the count held", async (t) => {
    const cases = [
        // [what, lines written, columns, bound, oldest line kept, lines kept]
        // Beyond the bound the oldest go until an eighth of it is free.
        ["one row a line", 1000, 80, 100, "910", 91],
        ["two rows a line", 1000, 4, 100, "952", 49],
        ["many lines, a large bound", 100000, 80, 10000, "90072", 9929],
    ];
    for (const [what, count, cols, bound, oldest, kept] of cases) {
        await t.test(what, () => {
            const screen = new TerminalScreen({ cols, bound });
            for (let n = 0; n < count; n++) {
                screen.write(cols === 4 ? `${n}`.padStart(5, "-") + "\n" : `${n}\n`);
            }
            assert.ok(screen.total <= bound, `${screen.total} rows`);
            const lines = screen.text().split("\n");
            assert.equal(lines[0].replace(/^-+/, ""), oldest);
            assert.equal(lines.length, kept);
            assert.equal(lines.at(-2).replace(/^-+/, ""), `${count - 1}`);
            assert.equal(screen.first + screen.lines.length, count + 1);
        });
    }
    await t.test("the line being written stays as it is while old lines go", () => {
        // Lines of three rows each, so that more rows than are over the bound may go at once.
        const screen = new TerminalScreen({ cols: 4, bound: 100 });
        let moved = 0;
        for (let n = 0; n < 1000; n++) {
            screen.write(`\n${`${n}`.padStart(9, "-")}`);
            moved += screen.at === 9 ? 0 : 1;
        }
        assert.equal(moved, 0);
        assert.equal(screen.lines.length, 30);
        screen.write("!");
        assert.ok(screen.text().endsWith("\n------998\n------999!"));
    });
    await t.test("a line longer than the bound loses its start", () => {
        const screen = new TerminalScreen({ cols: 4, bound: 100 });
        screen.write("end\n");
        // One line of 4,000 cells, written as a paste's echo is, in pieces.
        for (let n = 0; n < 100; n++) {
            screen.write("abcd".repeat(10));
        }
        screen.write("xy");
        assert.ok(screen.total <= 100, `${screen.total} rows`);
        assert.equal(screen.lines.length, 1);
        // The line's end as written, whole rows of its start gone.
        const kept = screen.text();
        assert.ok(kept.length < 4002 && kept.length % 4 === 2, `${kept.length} characters`);
        assert.equal(kept, ("abcd".repeat(1000) + "xy").slice(-kept.length));
        assert.equal(screen.at, screen.cursorLine.cells);
    });
});

test("clear: a blank screen, the cursor at the top, the lines before counted gone", () => {
    const screen = written(["abc\ndef"]);
    screen.clear();
    screen.write("x");
    assert.deepEqual(shown(screen), { lines: ["x"], cursor: [0, 1] });
    assert.equal(screen.first, 2);
});

test("a million characters erased at once, as Ctrl-U's echo erases a pasted line", () => {
    const screen = new TerminalScreen({ cols: 80, bound: 20000 });
    screen.write("action:");
    screen.write("7".repeat(1 << 20));
    screen.write("\b \b".repeat(1 << 20) + "4");
    assert.deepEqual(shown(screen), { lines: ["action:4"], cursor: [0, 8] });
});
