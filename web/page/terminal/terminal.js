// The terminal on the page: a transcript. Every line kept is text of the page, so that the
// browser's find finds it, a drag or Ctrl-A selects it and a copy gives the lines as written
// (the browser wraps a long line; no break is put in it). Finished lines never change: they
// are static text, a text node each in blocks of lines that are only ever added to or, at
// the bound, dropped from (so the browser lays out only what is new); the cursor's line alone
// is drawn anew, once a frame. The browser is not told to skip drawing the blocks out of view
// (content-visibility), as it then leaves them out of what a screen reader reads. A text box
// at the cursor takes the keyboard (and shows an input method's composition there); a live
// region tells a screen reader what the game writes, and the transcript itself is there for
// it to review.
//
// The view stays where the player reads: output arriving, and old lines going at the bound,
// move it only while it shows the last line; the echo of keys typed (or answers tapped)
// brings it back to the prompt.
//
// Scripts use write(data, parsed), onData(listener), input(data), paste(text), text() (the
// transcript as copied), hold(held), cursorCell, cols, rows, options (fontSize,
// cursorBlink, screenReaderMode) and textarea.
import { cellsOf, isPlain } from "./cell_width.js";
import { keyData } from "./keys.js";
import { TerminalScreen, withoutEndBlanks } from "./terminal_screen.js";

// Parsing the text written gives the page a turn after this long (ms).
const PARSE_SLICE = 8;
// Text written while nothing waits to be parsed is parsed at once, up to this much between
// two of the page's turns: a prompt is on the screen without waiting for a turn behind the
// page's drawing, and a flood of output still goes in slices.
const AT_ONCE = 64 * 1024;
// What the live region holds of the game's latest words.
const SPOKEN = 2000;
// Finished lines a block (chunk) of the transcript holds.
const CHUNK = 64;
// A flood: more finished lines than this not laid out yet while more text waits to be
// parsed; the newest lines shown meanwhile.
const FRAME_LINES = 256;
const RECENT_LINES = 128;
// The cursor's line, drawn anew at each change, shows at most its last rows of this many
// cells (only a paste makes a line so long); ended, it is drawn whole.
const LIVE = 64 * 1024;

// A long run of blanks, which the browser lays out in a time that grows as its square
// unless broken into pieces (by <wbr>, which changes neither the wrapping nor a copy). A piece
// of 1024 is short enough for that and few enough nodes: the longest line the screen keeps
// (a pasted one) lays out in about 0.1 s, against 0.3 s with pieces of 64.
const LONG_BLANKS = " ".repeat(128);
const PIECE = 1024;

// Narrow text into the fragment.
function appendText(fragment, text) {
    if (!text.includes(LONG_BLANKS)) {
        fragment.append(text);
        return;
    }
    const document = fragment.ownerDocument;
    for (let at = 0; at < text.length; at += PIECE) {
        fragment.append(text.slice(at, at + PIECE), document.createElement("wbr"));
    }
}

// A line's text as nodes, in a fragment: the text where each character is one cell, else
// runs of narrow characters and each wide one in a box two cells wide.
function lineNodes(document, text) {
    const fragment = document.createDocumentFragment();
    if (isPlain(text)) {
        appendText(fragment, text);
        return fragment;
    }
    let run = "";
    for (const c of text) {
        if (cellsOf(c.codePointAt(0)) === 2) {
            appendText(fragment, run);
            run = "";
            const wide = document.createElement("span");
            wide.className = "terminal-wide";
            wide.textContent = c;
            fragment.append(wide);
        } else {
            run += c;
        }
    }
    appendText(fragment, run);
    return fragment;
}

// Finished lines as the nodes of a block, each with its line end: a run of lines that are
// each one cell a character is one text node (the browser lays out fewer nodes), any other
// line a box of its own.
// The characters each line takes (its line end included) go to `sizes`.
function blockNodes(document, texts, sizes) {
    const fragment = document.createDocumentFragment();
    let run = "";
    for (const text of texts) {
        const trimmed = withoutEndBlanks(text);
        sizes.push(trimmed.length + 1);
        if (isPlain(trimmed) && !trimmed.includes(LONG_BLANKS)) {
            run += `${trimmed}\n`;
            continue;
        }
        if (run !== "") {
            fragment.append(run);
            run = "";
        }
        const span = document.createElement("span");
        span.append(lineNodes(document, trimmed), "\n");
        fragment.append(span);
    }
    if (run !== "") {
        fragment.append(run);
    }
    return fragment;
}

// The events that end a drag of the view, by a finger or the mouse.
const LIFTS = ["touchend", "touchcancel", "pointerup", "pointercancel"];

export class Terminal {
    // fontSizeFor(width), if given, is the font size for the box's width, read once the
    // terminal is in the box (so that the page is laid out for the terminal's first measure
    // once, with the terminal in it), in place of fontSize.
    constructor(box, { fontSize = 15, fontSizeFor = null, cursorBlink = true,
        screenReaderMode = true, scrollback = 10000 } = {}) {
        const document = box.ownerDocument;
        this.document = document;
        this.screen = new TerminalScreen({ bound: scrollback });
        this.rowCount = 24;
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
        // The view follows the last line, unless the player has scrolled up.
        this.following = true;
        this.spoken = "";
        // The finished lines on the page: from line `shownFirst` (of the screen's count) up
        // to `shownEnd`, in chunks, each {element, sizes} (the characters of each line).
        this.chunks = [];
        this.shownFirst = 0;
        this.shownEnd = 0;
        // While a flood of lines comes, the newest, from line `from` to `to`, in a block of
        // their own after a gap: {element, from, to}; null with no gap.
        this.tail = null;
        this.held = false;
        this.drawnLine = null;
        this.composing = "";
        this.cancelled = false;

        const make = (tag, className) => {
            const element = document.createElement(tag);
            element.className = className;
            return element;
        };
        this.element = make("div", "terminal");
        // Focusable, so that keys pressed after a click in the transcript reach it.
        this.element.tabIndex = -1;
        this.viewport = make("div", "terminal-viewport");
        this.log = make("div", "terminal-log");
        this.log.setAttribute("role", "document");
        this.log.setAttribute("aria-label", "Game transcript");
        this.line = make("div", "terminal-line");
        this.textarea = make("textarea", "terminal-input");
        this.textarea.setAttribute("aria-label", "Terminal input");
        this.textarea.setAttribute("autocomplete", "off");
        this.textarea.setAttribute("autocapitalize", "off");
        this.textarea.spellcheck = false;
        this.live = make("div", "terminal-live");
        this.live.setAttribute("aria-live", "polite");
        this.measurer = make("span", "terminal-measure");
        this.measurer.setAttribute("aria-hidden", "true");
        this.measurer.textContent = "W".repeat(32);
        this.log.append(this.line);
        this.viewport.append(this.log, this.textarea);
        this.element.append(this.viewport, this.live, this.measurer);
        box.append(this.element);
        this.element.classList.toggle("blink", this.blinks);

        // Every listener of the terminal's, let go at once by dispose().
        this.listening = new AbortController();
        const on = (target, type, listener, options = {}) => target.addEventListener(type,
            listener, { ...options, signal: this.listening.signal });
        on(this.textarea, "keydown", (event) => this.keyDown(event));
        on(this.element, "keydown", (event) => {
            if (event.target !== this.textarea) {
                this.viewKey(event);
            }
        });
        // A character that no key names (a script's keys may type control characters so).
        on(this.textarea, "keypress", (event) => {
            if (event.charCode > 0 && !event.metaKey && !event.ctrlKey) {
                event.preventDefault();
                this.input(String.fromCodePoint(event.charCode));
            }
        });
        on(this.textarea, "input", (event) => this.typed(event));
        on(this.textarea, "compositionupdate", (event) => {
            this.composing = this.cancelled ? "" : event.data || "";
            this.drawSoon();
        });
        on(this.textarea, "compositionend", (event) => {
            this.textarea.value = "";
            this.composing = "";
            const cancelled = this.cancelled;
            this.cancelled = false;
            if (event.data && !cancelled) {
                this.input(event.data);
            }
            this.drawSoon();
        });
        on(this.textarea, "paste", (event) => {
            event.preventDefault();
            this.paste(event.clipboardData.getData("text/plain"));
        });
        // Ctrl-C with the focus in the text box copies the transcript's selection.
        on(this.textarea, "copy", (event) => {
            const selected = this.selectedText();
            if (selected !== null) {
                event.preventDefault();
                event.clipboardData.setData("text/plain", selected);
            }
        });
        on(this.textarea, "focus", () => this.element.classList.add("focused"));
        on(this.textarea, "blur", () => this.element.classList.remove("focused"));
        // A click that selects nothing gives the terminal the keyboard.
        on(this.element, "click", () => {
            const selection = document.getSelection();
            if (!selection || selection.isCollapsed) {
                this.focus();
            }
        });
        // The view stops following only when the player moves it up: a wheel, or a finger or
        // the mouse dragging it (the scrollbar, a selection); the keys that scroll it say for
        // themselves. The browser also scrolls the view on its own: when the terminal's box
        // grows or shrinks, for a moment or for good, or the screen turns, with the scroll
        // event a frame later, read against a layout that may have changed again. Such a
        // scroll leaves the view following as it was, and the next drawing (the resize's, the
        // output's) puts a following view back at the prompt. A view brought to the bottom
        // follows, whoever brought it there.
        this.dragging = false;
        const viewport = this.viewport;
        on(viewport, "wheel", (event) => {
            if (event.deltaY < 0 && !event.ctrlKey && viewport.scrollTop > 0) {
                this.following = false;
            }
        }, { passive: true });
        const press = (event) => {
            if (event.type === "touchstart" || event.pointerType === "mouse") {
                this.dragging = true;
            }
        };
        on(viewport, "touchstart", press, { passive: true });
        on(viewport, "pointerdown", press);
        // (A finger may lift, or the mouse be let go, anywhere on the page.)
        this.lift = (event) => {
            if (event.type.startsWith("touch") ? event.touches.length === 0
                : event.pointerType === "mouse") {
                this.dragging = false;
            }
        };
        for (const type of LIFTS) {
            on(document.defaultView, type, this.lift, { passive: true });
        }
        on(viewport, "scroll", () => {
            if (this.atBottom()) {
                this.following = true;
            } else if (this.dragging) {
                this.following = false;
            }
        }, { passive: true });
        // Nor does a change of the transcript's size or of its box's, within a frame, take a
        // following view from the prompt (the lines of a replay drawn in a box that the
        // controls' next drawing makes smaller, say).
        const window = document.defaultView;
        if (window.ResizeObserver) {
            const follow = () => {
                if (this.following && !this.held && !this.atBottom()) {
                    viewport.scrollTop = viewport.scrollHeight;
                }
            };
            this.resized = new window.ResizeObserver(follow);
            this.resized.observe(viewport);
            this.resized.observe(this.log);
        }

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
        if (fontSizeFor !== null) {
            this.fontSize = fontSizeFor(box.clientWidth);
        }
        // Nothing is written yet: drawn at the first frame, with the layout the page makes
        // for it, rather than laid out again here.
        this.fit(false);
        this.drawSoon();
    }

    get cols() {
        return this.screen.cols;
    }

    get rows() {
        return this.rowCount;
    }

    // What the terminal listens to, let go.
    dispose() {
        this.listening.abort();
        this.resized?.disconnect();
    }

    // The cursor's cell in its line.
    get cursorCell() {
        return this.screen.at;
    }

    atBottom() {
        const viewport = this.viewport;
        return viewport.scrollTop >= viewport.scrollHeight - viewport.clientHeight -
            this.rowHeight / 2;
    }

    // The rows and columns that the terminal's box holds at its font size; drawn anew at
    // once, unless draw is false.
    fit(draw = true) {
        const style = this.element.style;
        style.fontSize = `${this.fontSize}px`;
        const box = this.measurer.getBoundingClientRect();
        this.cellWidth = box.width / 32 || this.fontSize * 0.6;
        this.rowHeight = Math.ceil(box.height) || Math.ceil(this.fontSize * 1.2);
        const cols = Math.max(2, Math.floor((this.viewport.clientWidth - 1) / this.cellWidth));
        const padding = parseFloat(getComputedStyle(this.element).paddingTop) || 0;
        this.rowCount = Math.max(1, Math.floor((this.element.clientHeight - padding) /
            this.rowHeight));
        style.setProperty("--row", `${this.rowHeight}px`);
        style.setProperty("--cell", `${this.cellWidth}px`);
        style.setProperty("--cols", `${cols}`);
        if (cols !== this.screen.cols) {
            this.screen.resize(cols);
        }
        if (draw) {
            this.draw();
        }
    }

    // parsed() is called once the text is parsed, after write() has returned. Text (not
    // bytes) is the echo of what was typed: the view goes back to the prompt with it.
    write(data, parsed) {
        if (typeof data === "string") {
            this.following = true;
        }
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

    // Text typed: to the listeners, and the view back to the prompt.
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

    // Held, nothing is drawn until let go: a kept game's replay, in pieces with frames
    // between them, is laid out once, when it is over.
    hold(held) {
        if (this.held !== Boolean(held)) {
            this.held = Boolean(held);
            this.drawSoon();
        }
    }

    focus() {
        this.textarea.focus({ preventScroll: true });
    }

    blur() {
        this.textarea.blur();
    }

    // The transcript as a player would copy it: the lines kept, the cursor's last.
    text() {
        return this.screen.text();
    }

    // Blank, the cursor at the top, for a new game.
    reset() {
        this.screen.clear();
        this.decoder = new TextDecoder();
        this.spoken = "";
        this.following = true;
        this.drawSoon();
    }

    // The text selected in the transcript, null if none is.
    selectedText() {
        const selection = this.document.getSelection();
        if (!selection || selection.isCollapsed || !this.log.contains(selection.anchorNode)) {
            return null;
        }
        return selection.toString();
    }

    selectAll() {
        this.document.getSelection().selectAllChildren(this.log);
    }

    // Keys that move the view or select the transcript, wherever in the terminal the focus
    // is; true when the key was one of them.
    viewKey(event) {
        const { key, ctrlKey, metaKey, altKey } = event;
        const viewport = this.viewport;
        const page = Math.max(this.rowHeight, viewport.clientHeight - this.rowHeight);
        let top = null;
        if ((ctrlKey || metaKey) && !altKey && key.toLowerCase() === "a") {
            event.preventDefault();
            this.selectAll();
            return true;
        }
        if (key === "PageUp" && !ctrlKey && !altKey && !metaKey) {
            top = viewport.scrollTop - page;
        } else if (key === "PageDown" && !ctrlKey && !altKey && !metaKey) {
            top = viewport.scrollTop + page;
        } else if (key === "Home" && ctrlKey && !altKey && !metaKey) {
            top = 0;
        } else if (key === "End" && ctrlKey && !altKey && !metaKey) {
            top = viewport.scrollHeight;
        }
        if (top === null) {
            return false;
        }
        event.preventDefault();
        viewport.scrollTop = top;
        this.following = this.atBottom();
        return true;
    }

    keyDown(event) {
        if (event.isComposing || event.keyCode === 229) {
            // Escape cancels the composition (the focus stays).
            if (event.key === "Escape") {
                event.preventDefault();
                event.stopPropagation();
                this.cancelled = true;
                this.composing = "";
                this.textarea.value = "";
                this.textarea.blur();
                this.focus();
                this.drawSoon();
            }
            return;
        }
        if (this.viewKey(event)) {
            return;
        }
        const data = keyData(event, { terminal: true });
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
        if (value && !this.cancelled) {
            this.input(value);
        }
    }

    drawSoon() {
        if (this.frame === 0) {
            this.frame = requestAnimationFrame(() => this.draw());
        }
    }

    // The lines finished since the last frame into the transcript, those dropped at the
    // bound out of it (the view held on what the player reads), the cursor's line anew,
    // the text box at the cursor, and the live region.
    draw() {
        if (this.frame !== 0) {
            cancelAnimationFrame(this.frame);
            this.frame = 0;
        }
        if (this.held) {
            return;
        }
        const screen = this.screen;
        const viewport = this.viewport;
        const first = screen.first;
        const finished = first + screen.lines.length - 1;
        if (this.shownFirst < first && this.chunks.length > 0) {
            // The line the player reads keeps its place on the screen.
            const anchor = this.line;
            const before = anchor.getBoundingClientRect().top;
            this.dropShown(Math.min(first, this.shownEnd) - this.shownFirst);
            if (!this.following) {
                viewport.scrollTop += anchor.getBoundingClientRect().top - before;
            }
        }
        if (this.chunks.length === 0) {
            this.shownFirst = first;
            this.shownEnd = first;
        }
        // A flood of lines (a kept game's replay, say) is laid out once it has come, in one
        // go, rather than a frame's worth at a time while it is parsed: meanwhile the newest
        // lines show after a gap.
        if (this.pumping && finished - this.shownEnd > FRAME_LINES) {
            this.showTail(Math.max(this.shownEnd, finished - RECENT_LINES), finished);
        } else {
            if (this.tail !== null) {
                this.tail.element.remove();
                this.tail = null;
            }
            this.appendLines(this.shownEnd, finished);
        }
        this.drawLine();
        if (this.following) {
            viewport.scrollTop = viewport.scrollHeight;
        }
        if (this.document.activeElement === this.textarea) {
            const box = this.textarea.style;
            box.top = `${this.cursor.offsetTop}px`;
            box.left = `${this.cursor.offsetLeft}px`;
        }
        if (this.speaks && this.spoken !== "") {
            this.live.textContent = this.spoken.replace(/[\x00-\x1f\x7f]+/g, " ");
            this.spoken = "";
        }
    }

    // The oldest `count` lines shown out of the transcript: whole blocks, and the lines at
    // the start of the first block left, whose text alone goes (a selection in the rest of
    // it stays).
    dropShown(count) {
        while (count > 0 && this.chunks.length > 0) {
            const chunk = this.chunks[0];
            if (chunk.sizes.length <= count) {
                count -= chunk.sizes.length;
                this.shownFirst += chunk.sizes.length;
                chunk.element.remove();
                this.chunks.shift();
                continue;
            }
            let chars = 0;
            for (const size of chunk.sizes.splice(0, count)) {
                chars += size;
            }
            this.shownFirst += count;
            count = 0;
            const element = chunk.element;
            while (chars > 0) {
                const node = element.firstChild;
                const size = node.nodeType === 3 ? node.length : node.textContent.length;
                if (size <= chars) {
                    node.remove();
                    chars -= size;
                } else {
                    node.deleteData(0, chars);
                    chars = 0;
                }
            }
        }
        this.shownEnd = Math.max(this.shownEnd, this.shownFirst);
    }

    // The screen's lines from `from` to `to` after the last block, in blocks of CHUNK lines.
    appendLines(from, to) {
        const document = this.document;
        const lines = this.screen.lines;
        const first = this.screen.first;
        while (from < to) {
            let chunk = this.chunks[this.chunks.length - 1];
            if (!chunk || chunk.sizes.length >= CHUNK) {
                const element = document.createElement("div");
                element.className = "terminal-chunk";
                chunk = { element, sizes: [] };
                this.chunks.push(chunk);
                this.log.insertBefore(element, this.line);
            }
            const end = Math.min(to, from + CHUNK - chunk.sizes.length);
            const texts = [];
            for (let n = from; n < end; n++) {
                texts.push(lines[n - first].text);
            }
            chunk.element.append(blockNodes(document, texts, chunk.sizes));
            from = end;
        }
        this.shownEnd = Math.max(this.shownEnd, to);
    }

    // The screen's lines from `from` to `to` in a block of their own before the cursor's
    // line, after a gap.
    showTail(from, to) {
        if (this.tail === null) {
            const element = this.document.createElement("div");
            element.className = "terminal-chunk";
            this.log.insertBefore(element, this.line);
            this.tail = { element, from, to: from };
        }
        const tail = this.tail;
        if (tail.from !== from) {
            tail.element.replaceChildren();
            tail.from = from;
            tail.to = from;
        }
        const lines = this.screen.lines;
        const first = this.screen.first;
        const texts = [];
        for (let n = tail.to; n < to; n++) {
            texts.push(lines[n - first].text);
        }
        tail.element.append(blockNodes(this.document, texts, []));
        tail.to = to;
    }

    // The cursor's line: the text before the cursor, a composition, the cursor's cell (a
    // blank past the line's end), the rest.
    drawLine() {
        const screen = this.screen;
        const line = screen.cursorLine;
        const document = this.document;
        let before;
        let under;
        let after;
        if (screen.at >= line.cells) {
            before = line.text + " ".repeat(screen.at - line.cells);
            under = " ";
            after = "";
        } else {
            const at = line.locate(screen.at);
            const c = String.fromCodePoint(line.text.codePointAt(at.unit));
            before = line.text.slice(0, at.unit) + " ".repeat(screen.at - at.start);
            under = c;
            after = withoutEndBlanks(line.text.slice(at.unit + c.length));
        }
        if (before.length > LIVE && line.plain) {
            const cols = screen.cols;
            before = before.slice(Math.ceil((before.length - LIVE) / cols) * cols);
        }
        const key = `${this.composing}\0${before}\0${under}\0${after}`;
        if (key === this.drawnLine) {
            return;
        }
        this.drawnLine = key;
        const cursor = document.createElement("span");
        cursor.className = "terminal-cursor";
        cursor.append(lineNodes(document, under));
        const nodes = lineNodes(document, before);
        if (this.composing !== "") {
            const composition = document.createElement("span");
            composition.className = "terminal-composition";
            composition.append(lineNodes(document, this.composing));
            nodes.append(composition);
        }
        nodes.append(cursor, lineNodes(document, after));
        this.line.replaceChildren(nodes);
        this.cursor = cursor;
    }
}
