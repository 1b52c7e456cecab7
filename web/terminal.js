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
        fontSize: 15,
        theme: { background: "#101418" },
    });
    const fit = new FitAddon.FitAddon();
    term.loadAddon(fit);
    const box = document.getElementById("terminal");
    term.open(box);
    fit.fit();
    // Keys typed while the game loads go to the terminal too.
    term.focus();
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

    // The screen. Every text goes to the terminal in the order it comes; the game's output
    // as one write per flush. What the terminal has not parsed yet is counted, and the game
    // waits while that is above the high mark until it is down to the low one, so the
    // terminal (and the page with it) keeps pace with the game.
    const highMark = 256 * 1024;
    const lowMark = 64 * 1024;
    let unparsed = 0;
    let resumeOutput = null;
    // The cursor's column as a terminal driver counts it, for tab stops and for erasing a
    // Tab; as there, what the terminal wraps is not counted.
    let column = 0;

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
        const size = bytes.length;
        unparsed += size;
        term.write(bytes, () => {
            unparsed -= size;
            if (resumeOutput !== null && unparsed <= lowMark) {
                const resume = resumeOutput;
                resumeOutput = null;
                resume();
            }
        });
        return unparsed > highMark;
    }

    function awaitOutput() {
        if (unparsed <= lowMark) {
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
            const read = { resolve, capacity };
            reader = read;
            // Waiting is announced once the terminal has shown all that came before this
            // read, and only while this read still waits.
            term.write("", () => {
                if (reader === read) {
                    window.arenaWaiting = true;
                    if (window.arenaFirstPrompt === null) {
                        window.arenaFirstPrompt = performance.now();
                    }
                }
            });
        });
    }

    // The line being typed, not sent yet, one character per element; and the column where
    // it began, for erasing a Tab.
    let line = [];
    let lineStart = 0;

    // Takes back the line's last character: Backspace's echo, as a terminal driver's.
    function erase() {
        const c = line.pop();
        if (c === undefined) {
            return "";
        }
        if (c !== "\t") {
            column = Math.max(column - 1, 0);
            return "\b \b";
        }
        // A Tab ends at a tab stop: back to where it began, counted from the Tab before it
        // (which also ended at a tab stop) or from the line's start.
        let i = line.length;
        while (i > 0 && line[i - 1] !== "\t") {
            i--;
        }
        const begun = (i > 0 ? 0 : lineStart) + line.length - i;
        const width = Math.min(8 - (begun & 7), column);
        column -= width;
        return "\b".repeat(width);
    }

    // Arrow, function and other keys arrive as escape sequences: none is typed.
    const escapeSequence = /\x1b(?:\[[0-?]*[ -\/]*[@-~]|O.|.)?/gs;

    // The line discipline: what typed characters do. Enter sends the line, Backspace and
    // Ctrl-U edit it, Ctrl-D sends it without a line end (at its start, the end of input);
    // Tab is typed and echoed to the next tab stop; other control characters type nothing.
    function typeKeys(data) {
        if (!accepting) {
            return;
        }
        let shown = "";
        const typed = (c) => {
            if (line.length === 0) {
                lineStart = column;
            }
            line.push(c);
            shown += c;
            column = c === "\t" ? (column | 7) + 1 : column + 1;
        };
        for (const c of data.replace(escapeSequence, "")) {
            if (c === "\r" || c === "\n") {
                // Enter; a pasted block arrives with a CR at each line end.
                shown += "\n";
                column = 0;
                line.push("\n");
                send(encoder.encode(line.join("")));
                line = [];
            } else if (c === "\x7f" || c === "\b") {
                shown += erase();
            } else if (c === "\x15") {
                // Ctrl-U: the whole line goes.
                while (line.length > 0) {
                    shown += erase();
                }
            } else if (c === "\x04") {
                send(line.length === 0 ? null : encoder.encode(line.join("")));
                line = [];
            } else if (c === "\t" || (c >= " " && !(c >= "\x7f" && c <= "\x9f"))) {
                typed(c);
            }
        }
        if (shown !== "") {
            term.write(shown);
        }
    }
    term.onData(typeKeys);
    window.arenaType = typeKeys;

    let game = null;

    async function play() {
        accepting = true;
        window.arenaExitStatus = null;
        panel.hidden = true;
        term.focus();
        const status = await game.ccall("arenaPlay", "number", [], [], { async: true });
        // What was typed and not read goes with the game.
        accepting = false;
        line = [];
        sent = [];
        next = 0;
        reader = null;
        window.arenaWaiting = false;
        // The panel comes once the game's last words are on the screen.
        term.write("", () => {
            panelText.textContent = `Game over, exit status ${status}` +
                (status === 0 ? " (Exit)." : status === 1 ? " (end of input)." : ".");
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
    }).then((module) => {
        game = module;
        play();
    });
})();
