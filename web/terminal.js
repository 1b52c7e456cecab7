// The page: a terminal for the game, with the line discipline a real terminal has (echo,
// Backspace, Enter, Ctrl-D), and the panel shown when a game is over.
//
// For scripts and tests: window.arenaTerminal is the xterm.js terminal; window.arenaWaiting
// is true while the game waits for a line that has not been typed yet and everything it
// wrote is on the screen; window.arenaExitStatus is the last game's exit status (null while
// a game runs); window.arenaFirstPrompt is the time (ms from the page's start) when the
// first game first waited for the keyboard.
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

    // The line being typed, not sent yet.
    let line = "";
    // Bytes sent and not yet read by the game, in order; null stands for the end of input.
    let sent = [];
    // The game's read that is waiting, if any: its promise's resolve and its capacity.
    let reader = null;
    let playing = false;

    function take(capacity) {
        const head = sent[0];
        if (head === null) {
            // The game never reads again after the end of input.
            sent = [];
            return new Uint8Array(0);
        }
        if (head.length <= capacity) {
            sent.shift();
            return head;
        }
        sent[0] = head.subarray(capacity);
        return head.subarray(0, capacity);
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

    // Called by the game's input buffer: the next typed bytes, once there are any.
    function readInput(capacity) {
        if (sent.length > 0) {
            return Promise.resolve(take(capacity));
        }
        return new Promise((resolve) => {
            reader = { resolve, capacity };
            // Waiting is announced once the terminal has shown all that came before.
            term.write("", () => {
                if (reader !== null) {
                    window.arenaWaiting = true;
                    if (window.arenaFirstPrompt === null) {
                        window.arenaFirstPrompt = performance.now();
                    }
                }
            });
        });
    }

    // Arrow, function and other keys arrive as escape sequences: none is typed.
    const escapeSequence = /\x1b(?:\[[0-?]*[ -\/]*[@-~]|O.|.)?/gs;

    // Keys typed on the keyboard or the keypad: "\r" Enter, "\x7f" Backspace, "\x04" Ctrl-D.
    function typeKeys(data) {
        if (!playing) {
            return;
        }
        let echo = "";
        for (const c of data.replace(escapeSequence, "")) {
            if (c === "\r" || c === "\n") {
                // Enter; a pasted block arrives with a CR at each line end.
                echo += "\n";
                send(encoder.encode(line + "\n"));
                line = "";
            } else if (c === "\x7f" || c === "\b") {
                if (line.length > 0) {
                    line = Array.from(line).slice(0, -1).join("");
                    echo += "\b \b";
                }
            } else if (c === "\x15") {
                // Ctrl-U: the whole line goes.
                echo += "\b \b".repeat(Array.from(line).length);
                line = "";
            } else if (c === "\x04") {
                // Ctrl-D: the line so far is sent without a line end; on an empty line that
                // is the end of input.
                send(line === "" ? null : encoder.encode(line));
                line = "";
            } else if (c >= " " && !(c >= "\x7f" && c <= "\x9f")) {
                line += c;
                echo += c;
            }
        }
        if (echo !== "") {
            term.write(echo);
        }
    }
    term.onData(typeKeys);
    window.arenaType = typeKeys;

    let game = null;

    async function play() {
        line = "";
        sent = [];
        reader = null;
        playing = true;
        window.arenaExitStatus = null;
        panel.hidden = true;
        window.arenaBoard.reset();
        // On a touch screen the keypad types; focus would bring up the on-screen keyboard.
        if (!document.documentElement.classList.contains("touch")) {
            term.focus();
        }
        const status = await game.ccall("arenaPlay", "number", [], [], { async: true });
        playing = false;
        window.arenaWaiting = false;
        // The panel comes once the game's last words are on the screen.
        term.write("", () => {
            panelText.textContent = status === 0 ? "You chose Exit."
                : status === 1 ? "The input ended." : `The game stopped (status ${status}).`;
            panel.hidden = false;
            window.arenaExitStatus = status;
            newGame.focus();
        });
    }

    newGame.addEventListener("click", () => {
        term.reset();
        play();
    });

    createArenaModule({
        arenaReadInput: readInput,
        arenaWriteOutput: (bytes) => term.write(bytes),
        arenaEvent: window.arenaBoard.event,
    }).then((module) => {
        game = module;
        play();
    });
})();
