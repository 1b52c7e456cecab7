// The key map: what each key types into the game, in the terminal and elsewhere on the page.
import assert from "node:assert/strict";
import { test } from "node:test";

import { keyData } from "../../../web/page/terminal/keys.js";

test("what a key types, in the terminal and elsewhere on the page", () => {
    const ctrl = (key) => ({ key, ctrlKey: true });
    const meta = (key) => ({ key, metaKey: true });
    for (const [event, inTerminal, onPage] of [
        // [key event, what it types in the terminal, elsewhere on the page]
        [{ key: "1" }, "1", "1"], [{ key: " " }, " ", " "], [{ key: "-" }, "-", "-"],
        [{ key: "é" }, "é", "é"], [{ key: "😀" }, "😀", "😀"],
        [{ key: "Enter" }, "\r", "\r"], [{ key: "Backspace" }, "\x7f", "\x7f"],
        // The game's two shortcuts.
        [ctrl("d"), "\x04", "\x04"], [ctrl("D"), "\x04", "\x04"], [ctrl("u"), "\x15", "\x15"],
        // Tab types in the terminal, moves the focus elsewhere; Shift-Tab types nothing.
        [{ key: "Tab" }, "\t", null], [{ key: "Tab", shiftKey: true }, "", null],
        [{ key: "Unidentified", code: "Tab", shiftKey: true }, "", null],
        // The page's: Escape leaves, arrows and function keys type nothing.
        [{ key: "Escape" }, null, null], [{ key: "ArrowDown" }, null, null],
        [{ key: "F5" }, null, null], [{ key: "Shift" }, null, null],
        // The browser's shortcuts, with Ctrl or Meta, stay the browser's.
        ...["a", "c", "v", "x", "f", "r", "R", "l", "p", "s", "t", "w", "n", "g", "k", "z"]
            .flatMap((key) => [[ctrl(key), null, null], [meta(key), null, null]]),
        [meta("d"), null, null], [meta("u"), null, null],
        [{ key: "r", ctrlKey: true, shiftKey: true }, null, null],
        // Alt alone types nothing; AltGr (Ctrl with Alt) types its character in the terminal.
        [{ key: "1", altKey: true }, null, null],
        [{ key: "@", ctrlKey: true, altKey: true }, "@", null],
    ]) {
        assert.equal(keyData(event, { terminal: true }), inTerminal,
            `in the terminal: ${JSON.stringify(event)}`);
        assert.equal(keyData(event), onPage, `on the page: ${JSON.stringify(event)}`);
    }
});
