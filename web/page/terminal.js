// The terminal on the page: the screen's rows drawn as text in a monospace font, the cursor,
// a scrollbar over the rows above the screen, a text box that takes the keyboard, and a live
// region that tells a screen reader what the game writes. Only the rows in view are drawn,
// once a frame, whatever was written since the last.
//
// Scripts read it as they read the page's terminal before: buffer.active (length, baseY,
// viewportY, cursorX, cursorY, getLine(row) with isWrapped and translateToString), cols, rows,
// options (fontSize, cursorBlink, screenReaderMode), write(data, parsed), onData(listener),
// input(data), paste(text) and textarea.
import { TerminalScreen } from "./terminal_screen.js";

// The text box's old name, which scripts written for the page before look for.
const TEXT_BOX_CLASSES = "terminal-input xterm-helper-textarea";
const ROWS_CLASSES = "terminal-rows xterm-rows";
// Parsing the text written gives the page a turn after this long (ms).
const PARSE_SLICE = 8;
// Text written while nothing waits to be parsed is parsed at once, up to this much between
// two of the page's turns: a prompt is on the screen without waiting for a turn behind the
// page's drawing, and a flood of output still goes in slices.
const AT_ONCE = 64 * 1024;
// What the live region holds of the game's latest words.
const SPOKEN = 2000;

// A row's text split at the cursor's cell: before it, under it (a blank past the end), after.
function splitAt(text, column) {
    const cells = Array.from(text);
    while (cells.length <= column) {
        cells.push(" ");
    }
    return [cells.slice(0, column).join(""), cells[column], cells.slice(column + 1).join("")];
}

// The keys that the text box types itself: Enter, Backspace, Tab, Ctrl and a letter, and
// characters; "" for keys that type nothing here (Shift-Tab); null for the rest, which the
// text box leaves to the page (arrows, Escape, Ctrl-C over a selection and Ctrl-V, which
// copy and paste as elsewhere).
function keyData(event, selected) {
    const { key, ctrlKey, altKey, metaKey } = event;
    if (metaKey) {
        return null;
    }
    if (ctrlKey && !altKey) {
        const letter = key.length === 1 ? key.toLowerCase() : "";
        if (letter < "a" || letter > "z" || letter === "v" || (letter === "c" && selected)) {
            return null;
        }
        return String.fromCharCode(letter.charCodeAt(0) - 96);
    }
    if (key === "Enter") {
        return "\r";
    }
    if (key === "Backspace") {
        return "\x7f";
    }
    // Tab is typed (Shift-Tab types nothing): Escape leaves the terminal.
    if (key === "Tab") {
        return event.shiftKey ? "" : "\t";
    }
    // AltGr (Ctrl with Alt) types characters of its own; Alt alone types none here.
    return [...key].length === 1 && (!altKey || ctrlKey) ? key : null;
}

export class Terminal {
    constructor(box, { fontSize = 15, cursorBlink = true, screenReaderMode = true,
        scrollback = 10000 } = {}) {
        const document = box.ownerDocument;
        this.document = document;
        this.screen = new TerminalScreen({ scrollback });
        this.fontSize = fontSize;
        this.blinks = cursorBlink;
        this.speaks = screenReaderMode;
        this.listeners = [];
        this.decoder = new TextDecoder();
        // Texts written and not parsed yet: [data, parsed] pairs.
        this.queue = [];
        this.pumping = false;
        this.channel = new MessageChannel();
        this.channel.port1.onmessage = () => this.pump();
        this.atOnce = AT_ONCE;
        this.turns = new MessageChannel();
        this.turns.port1.onmessage = () => {
            this.atOnce = AT_ONCE;
        };
        this.frame = 0;
        // The view follows the last row, unless the player has scrolled up.
        this.following = true;
        this.spoken = "";
        this.drawn = [];
        this.height = -1;

        const make = (tag, className) => {
            const element = document.createElement(tag);
            element.className = className;
            return element;
        };
        this.element = make("div", "terminal");
        this.viewport = make("div", "terminal-viewport");
        this.scroller = make("div", "terminal-scroller");
        this.layer = make("div", ROWS_CLASSES);
        this.textarea = make("textarea", TEXT_BOX_CLASSES);
        this.textarea.setAttribute("aria-label", "Terminal input");
        this.textarea.setAttribute("autocomplete", "off");
        this.textarea.setAttribute("autocapitalize", "off");
        this.textarea.spellcheck = false;
        this.live = make("div", "terminal-live");
        this.live.setAttribute("aria-live", "polite");
        this.measurer = make("span", "terminal-measure");
        this.measurer.setAttribute("aria-hidden", "true");
        this.measurer.textContent = "W".repeat(32);
        this.scroller.append(this.layer, this.textarea);
        this.viewport.append(this.scroller);
        this.element.append(this.viewport, this.live, this.measurer);
        box.append(this.element);
        this.element.classList.toggle("blink", this.blinks);

        this.textarea.addEventListener("keydown", (event) => this.keyDown(event));
        // A character that no key names (a script's keys may type control characters so).
        this.textarea.addEventListener("keypress", (event) => {
            if (event.charCode > 0 && !event.metaKey) {
                event.preventDefault();
                this.input(String.fromCodePoint(event.charCode));
            }
        });
        this.textarea.addEventListener("input", (event) => this.typed(event));
        this.textarea.addEventListener("compositionend", (event) => {
            this.textarea.value = "";
            if (event.data) {
                this.input(event.data);
            }
        });
        this.textarea.addEventListener("paste", (event) => {
            event.preventDefault();
            this.paste(event.clipboardData.getData("text/plain"));
        });
        this.textarea.addEventListener("focus", () => this.element.classList.add("focused"));
        this.textarea.addEventListener("blur", () => this.element.classList.remove("focused"));
        // A click that selects nothing gives the terminal the keyboard.
        this.element.addEventListener("click", () => {
            const selection = document.getSelection();
            if (!selection || selection.isCollapsed) {
                this.focus();
            }
        });
        // A scroll to where the view was put to follow the last row (the browser tells of it
        // later, perhaps after a resize) or to the bottom follows it; any other, the player's,
        // leaves the view where it is.
        this.followedTop = 0;
        this.viewport.addEventListener("scroll", () => {
            const top = this.viewport.scrollTop;
            const bottom = this.viewport.scrollHeight - this.viewport.clientHeight;
            this.following = top === this.followedTop || top >= bottom - this.rowHeight / 2;
            this.draw();
        }, { passive: true });

        const terminal = this;
        this.options = {
            get fontSize() {
                return terminal.fontSize;
            },
            set fontSize(size) {
                terminal.fontSize = size;
                terminal.fit();
            },
            get cursorBlink() {
                return terminal.blinks;
            },
            set cursorBlink(blinks) {
                terminal.blinks = Boolean(blinks);
                terminal.element.classList.toggle("blink", terminal.blinks);
            },
            get screenReaderMode() {
                return terminal.speaks;
            },
            set screenReaderMode(speaks) {
                terminal.speaks = Boolean(speaks);
                terminal.spoken = "";
                terminal.live.textContent = "";
            },
        };
        this.buffer = { active: this.bufferView() };
        this.fit();
    }

    get cols() {
        return this.screen.cols;
    }

    get rows() {
        return this.screen.rows;
    }

    // The rows and columns that the terminal's box holds at its font size.
    fit() {
        const style = this.element.style;
        style.fontSize = `${this.fontSize}px`;
        const box = this.measurer.getBoundingClientRect();
        this.cellWidth = box.width / 32 || this.fontSize * 0.6;
        this.rowHeight = Math.ceil(box.height) || Math.ceil(this.fontSize * 1.2);
        style.setProperty("--row", `${this.rowHeight}px`);
        style.setProperty("--cell", `${this.cellWidth}px`);
        const padding = parseFloat(getComputedStyle(this.element).paddingTop) || 0;
        const cols = Math.max(2, Math.floor(this.viewport.clientWidth / this.cellWidth));
        const rows = Math.max(1, Math.floor((this.element.clientHeight - padding) /
            this.rowHeight));
        this.viewport.style.height = `${rows * this.rowHeight}px`;
        this.screen.resize(cols, rows);
        // Drawn at once: the rows on the page are those of the new size from now on.
        this.draw();
    }

    // parsed() is called once the text is parsed, after write() has returned.
    write(data, parsed) {
        if (!this.pumping && data.length <= this.atOnce) {
            if (this.atOnce === AT_ONCE) {
                this.turns.port2.postMessage(null);
            }
            this.atOnce -= data.length;
            this.parse(data);
            if (parsed) {
                queueMicrotask(parsed);
            }
            this.drawSoon();
            return;
        }
        this.queue.push([data, parsed]);
        if (!this.pumping) {
            this.pumping = true;
            this.channel.port2.postMessage(null);
        }
    }

    parse(data) {
        const text = typeof data === "string" ? data : this.decoder.decode(data, { stream: true });
        this.screen.write(text);
        // The game's words, not the echo of keys typed, which a screen reader says itself.
        if (this.speaks && typeof data !== "string") {
            this.spoken = (this.spoken + text).slice(-SPOKEN);
        }
    }

    // Parses what was written, for a slice of time at most; what parsing a text hands to
    // write() meanwhile is parsed in the same slice.
    pump() {
        const start = performance.now();
        while (this.queue.length > 0 && performance.now() - start < PARSE_SLICE) {
            const [data, parsed] = this.queue.shift();
            this.parse(data);
            if (parsed) {
                parsed();
            }
        }
        if (this.queue.length > 0) {
            this.channel.port2.postMessage(null);
        } else {
            this.pumping = false;
        }
        this.drawSoon();
    }

    onData(listener) {
        this.listeners.push(listener);
        return { dispose: () => {
            this.listeners = this.listeners.filter((l) => l !== listener);
        } };
    }

    // Text typed: to the listeners, and the view back to the last row.
    input(data) {
        this.following = true;
        this.drawSoon();
        for (const listener of this.listeners) {
            listener(data);
        }
    }

    // A paste types its lines as Enter does.
    paste(text) {
        this.input(text.replace(/\r?\n/g, "\r"));
    }

    focus() {
        this.textarea.focus({ preventScroll: true });
    }

    blur() {
        this.textarea.blur();
    }

    // Blank, the cursor at the top, for a new game.
    reset() {
        this.screen.clear();
        this.decoder = new TextDecoder();
        this.spoken = "";
        this.following = true;
        this.drawSoon();
    }

    keyDown(event) {
        if (event.isComposing || event.keyCode === 229) {
            return;
        }
        const selection = this.document.getSelection();
        const data = keyData(event, Boolean(selection && !selection.isCollapsed));
        if (data !== null) {
            event.preventDefault();
        }
        if (data) {
            this.input(data);
        }
    }

    // What a keyboard without key events types (a phone's, an input method's), and what a
    // key typed outside composition leaves in the text box.
    typed(event) {
        if (event.isComposing) {
            return;
        }
        const value = this.textarea.value;
        this.textarea.value = "";
        if (value) {
            this.input(value);
        }
    }

    drawSoon() {
        if (this.frame === 0) {
            this.frame = requestAnimationFrame(() => this.draw());
        }
    }

    // The rows in view, the cursor among them, the text box at the cursor (for an input
    // method's window), and the live region.
    draw() {
        if (this.frame !== 0) {
            cancelAnimationFrame(this.frame);
            this.frame = 0;
        }
        const screen = this.screen;
        const rows = screen.rows;
        const rowHeight = this.rowHeight;
        const length = screen.length;
        // In pixels: a new font size (a phone turned) changes it with the same rows.
        if (this.height !== length * rowHeight) {
            this.height = length * rowHeight;
            this.scroller.style.height = `${this.height}px`;
        }
        if (this.following) {
            this.viewport.scrollTop = screen.baseY * rowHeight;
            this.followedTop = this.viewport.scrollTop;
        }
        const first = this.topRow();
        this.layer.style.transform = `translateY(${first * rowHeight}px)`;
        while (this.layer.childElementCount < rows + 1) {
            this.layer.append(this.document.createElement("div"));
            this.drawn.push(null);
        }
        while (this.layer.childElementCount > rows + 1) {
            this.layer.lastElementChild.remove();
            this.drawn.pop();
        }
        const cursor = screen.cursor();
        const divs = this.layer.children;
        for (let k = 0; k <= rows; k++) {
            const row = screen.row(first + k);
            const text = row === null ? "" : row.text;
            const column = first + k === cursor.row ? cursor.column : -1;
            const key = `${column}:${text}`;
            if (this.drawn[k] === key) {
                continue;
            }
            this.drawn[k] = key;
            const div = divs[k];
            if (column < 0) {
                div.textContent = text;
                continue;
            }
            const [before, under, after] = splitAt(text, column);
            const mark = this.document.createElement("span");
            mark.className = "terminal-cursor";
            mark.textContent = under;
            div.replaceChildren(before, mark, after);
        }
        const box = this.textarea.style;
        box.top = `${cursor.row * rowHeight}px`;
        box.left = `${Math.min(cursor.column, screen.cols - 1) * this.cellWidth}px`;
        if (this.speaks && this.spoken !== "") {
            this.live.textContent = this.spoken.replace(/[\x00-\x1f\x7f]+/g, " ");
            this.spoken = "";
        }
    }

    // The first row in view, as the view is scrolled now.
    topRow() {
        return Math.max(0, Math.min(Math.floor(this.viewport.scrollTop / this.rowHeight),
            this.screen.baseY));
    }

    // The rows as scripts read them.
    bufferView() {
        const terminal = this;
        const screen = this.screen;
        const lineView = (row) => {
            const shown = screen.row(row);
            const text = shown === null ? "" : shown.text;
            return {
                isWrapped: shown !== null && shown.wrapped,
                translateToString(trimRight = false, start = 0, end = screen.cols) {
                    const cells = Array.from(text).slice(start, end);
                    const joined = cells.join("");
                    return trimRight ? joined.replace(/ +$/, "") :
                        joined + " ".repeat(Math.max(0, end - start - cells.length));
                },
            };
        };
        return {
            get length() {
                return screen.length;
            },
            get baseY() {
                return screen.baseY;
            },
            // Following the last row, the view shows it at its next frame.
            get viewportY() {
                return terminal.following ? screen.baseY : terminal.topRow();
            },
            get cursorX() {
                return screen.cursor().column;
            },
            get cursorY() {
                return screen.cursor().row - this.baseY;
            },
            getLine(row) {
                return row >= 0 && row < this.length ? lineView(row) : undefined;
            },
        };
    }
}
