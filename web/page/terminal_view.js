// The terminal on the screen: xterm.js in its box, fitted to what the window leaves it, its
// font following the box's width and its colours the page's theme, and the keyboard's way out
// of it (Escape, as Tab is typed in it).
import { Terminal } from "@xterm/xterm";
import { FitAddon } from "@xterm/addon-fit";

import { fontSizeFor } from "./font_size.js";

// The terminal's colours, from the stylesheet's custom properties of the theme in force.
function themeOf(element) {
    const style = getComputedStyle(element);
    const colour = (name) => style.getPropertyValue(name).trim();
    return {
        background: colour("--page"),
        foreground: colour("--text"),
        cursor: colour("--text"),
        cursorAccent: colour("--page"),
        selectionBackground: colour("--selection"),
    };
}

// The first row of the line that the cursor is on, which may wrap over several rows.
function lineStart(buffer) {
    let row = buffer.baseY + buffer.cursorY;
    while (row > 0 && buffer.getLine(row) && buffer.getLine(row).isWrapped) {
        row--;
    }
    return row;
}

// Puts the cursor where the text left it in its line, at column `at` of the line (as a
// terminal driver counts it), wrapped to the terminal's width now. At the end of a full row
// the cursor waits there for the next character to wrap it: rewriting the row's last
// character leaves it so.
function placeCursor(term, at) {
    const buffer = term.buffer.active;
    const start = lineStart(buffer);
    const full = at > 0 && at % term.cols === 0;
    const row = start + Math.floor(at / term.cols) - (full ? 1 : 0) - buffer.baseY;
    const column = full ? term.cols - 1 : at % term.cols;
    if (row < 0 || row >= term.rows) {
        return;
    }
    const move = `\x1b[${row + 1};${column + 1}H`;
    if (full) {
        const cell = buffer.getLine(buffer.baseY + row).getCell(column);
        term.write(move + (cell && cell.getChars() ? cell.getChars() : " "));
    } else if (row !== buffer.cursorY || column !== buffer.cursorX) {
        term.write(move);
    }
}

// touch: the page's keypad types, and the terminal's text box never takes the focus, which
// would bring up the phone's own keyboard over the keypad. idle(): true when everything
// written to the terminal is on the screen; cursorAt(): the cursor's column in its line as a
// terminal driver counts it (what the terminal wraps not counted). media(query): a
// MediaQueryList.
export function createTerminalView(box, { touch, idle = () => false, cursorAt = () => 0,
    media = (q) => window.matchMedia(q) }) {
    const root = box.ownerDocument.documentElement;
    const stillMotion = media("(prefers-reduced-motion: reduce)");
    const term = new Terminal({
        convertEol: true,
        // On once the first screen is drawn (screenReaderSoon): its copy of the rows for
        // screen readers forces a layout for each row at each resize and redraw, which with the
        // CPU slowed 6x holds the first prompt back by a fifth of a second.
        screenReaderMode: false,
        scrollback: 10000,
        cursorBlink: !stillMotion.matches,
        // The prompt and the answer typed after it are one line, which a narrower or wider
        // box wraps anew like any other.
        reflowCursorLine: true,
        fontSize: fontSizeFor(box.clientWidth),
        theme: themeOf(root),
    });
    // Backspace's echo goes back over the end of a row, as on a terminal wider than the line:
    // from the last column where the row is full and waits to wrap, and from the start of a
    // row up into the row that the line wrapped from (reverse wraparound, which a reset
    // turns off).
    const backOverRows = () => term.write("\x1b[?45h");
    backOverRows();
    const fit = new FitAddon();
    term.loadAddon(fit);
    term.open(box);
    const textBox = term.textarea;
    let touchPage = false;
    const setTouch = (value) => {
        touchPage = value;
        // No on-screen keyboard for it, should it take the focus all the same.
        textBox.inputMode = value ? "none" : "text";
        if (value && box.ownerDocument.activeElement === textBox) {
            textBox.blur();
        }
    };
    setTouch(touch);
    // A tap on the terminal focuses its text box (xterm.js does so): on a touch page the focus
    // goes at once.
    textBox.addEventListener("focus", () => {
        if (touchPage) {
            textBox.blur();
        }
    });

    const refit = () => {
        const size = fontSizeFor(box.clientWidth);
        const before = [term.cols, term.rows];
        if (size !== term.options.fontSize) {
            term.options.fontSize = size;
        }
        fit.fit();
        // xterm.js wraps the cursor's line anew but may leave the cursor at its old column,
        // where the next key would overwrite the prompt. With everything written on the
        // screen, the cursor goes back after the prompt and what was typed after it.
        if ((term.cols !== before[0] || term.rows !== before[1]) && idle()) {
            placeCursor(term, cursorAt());
        }
    };
    fit.fit();
    // The next Tab or Shift-Tab after Escape moves on from the terminal as from any other
    // part of the page.
    term.attachCustomKeyEventHandler((event) => {
        if (event.key !== "Escape") {
            return true;
        }
        if (event.type === "keydown") {
            term.blur();
        }
        return false;
    });
    // The terminal fills what the window leaves it, also when a panel comes or goes or the
    // phone turns.
    new ResizeObserver(refit).observe(box);
    stillMotion.addEventListener("change", () => {
        term.options.cursorBlink = !stillMotion.matches;
    });
    media("(prefers-color-scheme: light)").addEventListener("change", () => {
        term.options.theme = themeOf(root);
    });
    return {
        term,
        textBox,
        get touch() {
            return touchPage;
        },
        set touch(value) {
            setTouch(value);
        },
        // After the next frame is drawn.
        screenReaderSoon() {
            requestAnimationFrame(() => setTimeout(() => {
                term.options.screenReaderMode = true;
            }));
        },
        // A blank terminal for a new game.
        reset() {
            term.reset();
            backOverRows();
        },
        focus() {
            if (!touchPage) {
                term.focus();
            }
        },
    };
}
