// The page: a terminal for the game, with the line discipline a real terminal has (echo,
// Backspace, Enter, Ctrl-D, Ctrl-U, Tab to the next tab stop), and the panel shown when a
// game is over.
//
// For scripts and tests: window.arenaTerminal is the xterm.js terminal; window.arenaType(data)
// types data as the keyboard does ("\r" Enter, "\x7f" Backspace, "\x04" Ctrl-D, "\t" Tab,
// other text as it is); window.arenaWaiting is true while the game waits for a line that has
// not been typed yet and everything it wrote is on the screen; window.arenaExitStatus is the
// last game's exit status (null while a game runs); window.arenaFirstPrompt is the time (ms
// from the page's start) when the first game first waited for the keyboard.
"use strict";
(() => {
    const term = new Terminal({
        convertEol: true,
        screenReaderMode: true,
        scrollback: 10000,
        cursorBlink: true,
        // Smaller on a phone, so that most of the game's lines fit across.
        fontSize: window.matchMedia("(max-width: 600px)").matches ? 12 : 15,
        theme: { background: "#101418" },
    });
    const fit = new FitAddon.FitAddon();
    term.loadAddon(fit);
    const box = document.getElementById("terminal");
    term.open(box);
    fit.fit();
    // On a touch screen the keypad types; focus would bring up the on-screen keyboard.
    function focus() {
        if (!document.documentElement.classList.contains("touch")) {
            term.focus();
        }
    }
    // Keys typed while the game loads go to the terminal too.
    focus();
    // Tab is typed in the terminal, so the keyboard leaves it by Escape: the next Tab or
    // Shift-Tab then moves on from the terminal as from any other part of the page.
    term.attachCustomKeyEventHandler((event) => {
        if (event.key !== "Escape") {
            return true;
        }
        if (event.type === "keydown") {
            term.blur();
        }
        return false;
    });
    // The terminal fills what the window leaves it, also when the panel comes or goes.
    new ResizeObserver(() => fit.fit()).observe(box);
    window.arenaTerminal = term;
    window.arenaWaiting = false;
    window.arenaExitStatus = null;
    window.arenaFirstPrompt = null;

    const encoder = new TextEncoder();
    const panel = document.getElementById("game-over");
    const panelText = document.getElementById("game-over-text");
    const newGame = document.getElementById("new-game");

    // A turn for the page (input, timers, drawing) before the game goes on: a message to
    // itself, which, unlike a timer, browsers never delay.
    const turns = [];
    const channel = new MessageChannel();
    channel.port1.onmessage = () => turns.shift()();
    function pageTurn() {
        return new Promise((resolve) => {
            turns.push(resolve);
            channel.port2.postMessage(null);
        });
    }

    // The screen. Every text, the game's and the echo, goes to the terminal through show,
    // in the order it comes; the game's output one write per flush. The terminal is given
    // more only while what it has not parsed yet is under the high mark (the rest is held
    // here), and the game waits while the two together are over the high mark, until they
    // are down to the low one: the game goes at the terminal's pace, and the terminal never
    // holds more than a paste's echo or a flush beyond the high mark.
    const highMark = 256 * 1024;
    const lowMark = 64 * 1024;
    const echoPiece = 16 * 1024;
    let unparsed = 0;
    // Texts not handed to the terminal yet, held[heldAt..]: [text, callback] pairs.
    let held = [];
    let heldAt = 0;
    let heldSize = 0;
    let resumeOutput = null;
    // The cursor's column as a terminal driver counts it, for tab stops and for erasing a
    // Tab; as there, what the terminal wraps is not counted.
    let column = 0;

    function show(text, done) {
        if (heldAt === held.length && unparsed <= highMark) {
            hand(text, done);
        } else {
            held.push([text, done]);
            heldSize += text.length;
        }
    }

    function hand(text, done) {
        const size = text.length;
        unparsed += size;
        term.write(text, () => {
            unparsed -= size;
            if (done) {
                done();
            }
            release();
        });
    }

    function release() {
        while (heldAt < held.length && unparsed <= highMark) {
            const [text, done] = held[heldAt];
            held[heldAt++] = null;
            heldSize -= text.length;
            hand(text, done);
        }
        if (heldAt === held.length) {
            held = [];
            heldAt = 0;
        }
        if (resumeOutput !== null && unparsed + heldSize <= lowMark) {
            const resume = resumeOutput;
            resumeOutput = null;
            resume();
        }
    }

    // Where the game's bytes leave the cursor: after a line end, at column 0 plus what
    // follows (a UTF-8 character counts once, control characters other than Tab and
    // Backspace not at all).
    function follow(bytes) {
        const from = Math.max(bytes.lastIndexOf(10), bytes.lastIndexOf(13)) + 1;
        if (from > 0) {
            column = 0;
        }
        for (let i = from; i < bytes.length; i++) {
            const c = bytes[i];
            if (c === 9) {
                column = (column | 7) + 1;
            } else if (c === 8) {
                column = Math.max(column - 1, 0);
            } else if (c >= 0x20 && c !== 0x7f && (c & 0xc0) !== 0x80) {
                column++;
            }
        }
    }

    // Called by the game's output buffer at each flush; true when the game is to wait on
    // awaitOutput before it goes on.
    function writeOutput(bytes) {
        follow(bytes);
        show(bytes);
        return unparsed + heldSize > highMark;
    }

    function awaitOutput() {
        if (unparsed + heldSize <= lowMark) {
            return pageTurn();
        }
        return new Promise((resolve) => {
            resumeOutput = resolve;
        });
    }

    // The keyboard. Lines typed and not yet read by the game, in order, from the page's first
    // moment on: sent[next..] are byte arrays, or null for the end of input.
    let sent = [];
    let next = 0;
    // The game's read that is waiting for a line not typed yet, if any.
    let reader = null;
    // Keys are taken from the page's start until the game is over.
    let accepting = true;
    // Typed text the line discipline has yet to take, in order: a long paste goes through
    // in slices, with turns for the page between them.
    let typing = [];
    let typingBusy = false;
    const typingSlice = 64 * 1024;

    // Up to capacity typed bytes, across lines; the end of input comes alone.
    function take(capacity) {
        if (sent[next] === null) {
            // The game never reads again after the end of input.
            sent = [];
            next = 0;
            return new Uint8Array(0);
        }
        const pieces = [];
        let size = 0;
        while (next < sent.length && sent[next] !== null && size < capacity) {
            const head = sent[next];
            const room = capacity - size;
            if (head.length <= room) {
                pieces.push(head);
                next++;
                size += head.length;
            } else {
                pieces.push(head.subarray(0, room));
                sent[next] = head.subarray(room);
                size = capacity;
            }
        }
        if (next > 1024 && next * 2 > sent.length) {
            sent = sent.slice(next);
            next = 0;
        }
        if (pieces.length === 1) {
            return pieces[0];
        }
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const piece of pieces) {
            bytes.set(piece, at);
            at += piece.length;
        }
        return bytes;
    }

    function send(bytes) {
        sent.push(bytes);
        if (reader !== null) {
            const { resolve, capacity } = reader;
            reader = null;
            window.arenaWaiting = false;
            resolve(take(capacity));
        }
    }

    // Called by the game's input buffer: the next typed bytes, once there are any. Typed
    // ahead, they come after a turn for the page, so that a long paste leaves it responsive.
    function readInput(capacity) {
        if (next < sent.length) {
            const bytes = take(capacity);
            return pageTurn().then(() => bytes);
        }
        return new Promise((resolve) => {
            const read = { resolve, capacity, shown: false };
            reader = read;
            // Waiting is announced once the terminal has shown all that came before this
            // read, and only while this read still waits.
            show("", () => {
                read.shown = true;
                announce();
            });
        });
    }

    // The game waits for a line not typed yet, with all it wrote on the screen (and no
    // paste still on its way through the line discipline).
    function announce() {
        if (reader !== null && reader.shown && !typingBusy && !window.arenaWaiting) {
            window.arenaWaiting = true;
            if (window.arenaFirstPrompt === null) {
                window.arenaFirstPrompt = performance.now();
            }
        }
    }

    // The line being typed, not sent yet: runs of characters without a Tab, and Tabs alone.
    // For erasing a Tab: the column where the line began, the characters typed since the
    // line's last Tab (or its start), and that count as it was at each Tab.
    let line = [];
    let lineStart = 0;
    let sinceTab = 0;
    let tabs = [];

    function clearLine() {
        line = [];
        sinceTab = 0;
        tabs = [];
    }

    function lineText() {
        const text = line.join("");
        clearLine();
        return text;
    }

    function isControl(unit) {
        return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f);
    }

    // The second half of a character beyond U+FFFF, which counts with the first.
    function isSecondHalf(text, i) {
        const unit = text.charCodeAt(i);
        const before = i > 0 ? text.charCodeAt(i - 1) : 0;
        return unit >= 0xdc00 && unit <= 0xdfff && before >= 0xd800 && before <= 0xdbff;
    }

    // Starts a line at the cursor's column, or adds to it.
    function begin(piece) {
        if (line.length === 0) {
            lineStart = column;
        }
        line.push(piece);
    }

    // Takes back the line's last character; its echo, as a terminal driver's.
    function erase() {
        const last = line.length - 1;
        if (last < 0) {
            return "";
        }
        const run = line[last];
        if (run === "\t") {
            // A Tab ends at a tab stop: back to where it began, counted from the Tab before
            // it (which also ended at a tab stop) or from the line's start.
            line.pop();
            sinceTab = tabs.pop();
            const begun = (tabs.length > 0 ? 0 : lineStart) + sinceTab;
            const width = Math.min(8 - (begun & 7), column);
            column -= width;
            return "\b".repeat(width);
        }
        const end = isSecondHalf(run, run.length - 1) ? 2 : 1;
        if (run.length === end) {
            line.pop();
        } else {
            line[last] = run.slice(0, -end);
        }
        sinceTab--;
        column = Math.max(column - 1, 0);
        return "\b \b";
    }

    // The line discipline: what typed characters do. Enter sends the line, Backspace and
    // Ctrl-U edit it, Ctrl-D sends it without a line end (at its start, the end of input);
    // Tab is typed and echoed to the next tab stop; other control characters type nothing.
    function discipline(data) {
        let shown = "";
        // Lines ended here, sent together.
        let ended = "";
        for (let i = 0; i < data.length;) {
            const c = data.charCodeAt(i);
            if (!isControl(c)) {
                let end = i;
                let count = 0;
                for (; end < data.length && !isControl(data.charCodeAt(end)); end++) {
                    count += isSecondHalf(data, end) ? 0 : 1;
                }
                const run = data.slice(i, end);
                begin(run);
                sinceTab += count;
                column += count;
                shown += run;
                i = end;
                continue;
            }
            i++;
            if (c === 13 || c === 10) {
                // Enter; a pasted block arrives with a CR at each line end.
                shown += "\n";
                column = 0;
                ended += lineText() + "\n";
            } else if (c === 0x7f || c === 8) {
                shown += erase();
            } else if (c === 0x15) {
                // Ctrl-U: the whole line goes.
                while (line.length > 0) {
                    shown += erase();
                }
            } else if (c === 4) {
                if (line.length > 0) {
                    ended += lineText();
                } else {
                    if (ended !== "") {
                        send(encoder.encode(ended));
                        ended = "";
                    }
                    send(null);
                }
            } else if (c === 9) {
                begin("\t");
                tabs.push(sinceTab);
                sinceTab = 0;
                column = (column | 7) + 1;
                shown += "\t";
            }
        }
        if (ended !== "") {
            send(encoder.encode(ended));
        }
        // A long echo (a paste's) goes in pieces: the terminal parses each piece in one go,
        // and the page gets its turns between them.
        for (let at = 0; at < shown.length;) {
            let end = Math.min(at + echoPiece, shown.length);
            end -= end < shown.length && isSecondHalf(shown, end) ? 1 : 0;
            show(shown.slice(at, end));
            at = end;
        }
    }

    // Arrow, function and other keys arrive as escape sequences: none is typed.
    const escapeSequence = /\x1b(?:\[[0-?]*[ -\/]*[@-~]|O.|.)?/gs;
    function typeKeys(data) {
        if (!accepting) {
            return;
        }
        typing.push(data.replace(escapeSequence, ""));
        if (!typingBusy) {
            takeTyping();
        }
    }

    async function takeTyping() {
        typingBusy = true;
        while (typing.length > 0 && accepting) {
            let data = typing.shift();
            if (data.length > typingSlice) {
                const end = typingSlice - (isSecondHalf(data, typingSlice) ? 1 : 0);
                typing.unshift(data.slice(end));
                data = data.slice(0, end);
            }
            discipline(data);
            if (typing.length > 0) {
                window.arenaWaiting = false;
                await pageTurn();
            }
        }
        typing = [];
        typingBusy = false;
        announce();
    }
    term.onData(typeKeys);
    window.arenaType = typeKeys;

    let game = null;

    async function play() {
        accepting = true;
        window.arenaExitStatus = null;
        panel.hidden = true;
        window.arenaBoard.reset();
        focus();
        const status = await game.ccall("arenaPlay", "number", [], [], { async: true });
        // What was typed and not read goes with the game.
        accepting = false;
        typing = [];
        clearLine();
        sent = [];
        next = 0;
        reader = null;
        window.arenaWaiting = false;
        // The panel comes once the game's last words are on the screen.
        show("", () => {
            panelText.textContent = status === 0 ? "You chose Exit."
                : status === 1 ? "The input ended." : `The game stopped (status ${status}).`;
            panel.hidden = false;
            window.arenaExitStatus = status;
            newGame.focus();
        });
    }

    newGame.addEventListener("click", () => {
        term.reset();
        column = 0;
        play();
    });

    createArenaModule({
        arenaReadInput: readInput,
        arenaWriteOutput: writeOutput,
        arenaAwaitOutput: awaitOutput,
        arenaEvent: window.arenaBoard.event,
    }).then((module) => {
        game = module;
        play();
    });
})();
