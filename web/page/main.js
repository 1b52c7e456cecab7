// The page: wires the terminal, the line discipline, the game and the board together, and is
// the one place that sets the page's hooks for scripts and tests on window:
//
//   arenaTerminal     the terminal, read as xterm.js's is (buffer.active, cols, write,
//                     paste, ...)
//   arenaType(data)   types data as the keyboard does ("\r" Enter, "\x7f" Backspace,
//                     "\x04" Ctrl-D, "\t" Tab, other text as it is)
//   arenaWaiting      true while the game waits for a line not typed yet, with everything it
//                     wrote on the screen
//   arenaExitStatus   the last game's exit status (null while a game runs)
//   arenaFirstPrompt  when the first game first waited for the keyboard (ms from the page's
//                     start), null until then
//   arenaState()      the board's state as the game's events left it: {slots, fight, log,
//                     question}, question the read the game waits on (null once it is over),
//                     fight {first, second, winner, refused, health, turn}
//   arenaShareLink()  a link that opens this game, at this question, in any browser (the
//                     lines in its fragment); null for a game too long for a link
//   arenaRestored     the last game that began by replaying kept lines: {lines, ms}, ms from
//                     its start to its first wait for the keyboard; null until then
//   arenaVersus()     who plays which hero: {on, player, computer, answering}, on while the
//                     computer plays each fight's second hero, player and computer the last
//                     fight's slot numbers (computer null while the player plays both),
//                     answering while the computer's answer is on its way
//
// The game's runtime comes as window.createArenaModule, from the script before this one.
//
// First, so that the game's module compiles while everything else is set up.
import { gameModule } from "./game_module.js";

import { createAnswers } from "./answers.js";
import { createBoard } from "./board.js";
import { CursorColumn } from "./cursor_column.js";
import { createEndControl } from "./end_control.js";
import { routeKeys } from "./focus.js";
import { Game } from "./game.js";
import { instantiateFrom } from "./game_bytes.js";
import { createGameOver } from "./game_over.js";
import { createHowToPlay } from "./how_to_play.js";
import { InputQueue } from "./input_queue.js";
import { createKeptControls } from "./kept_controls.js";
import { KeptLines, codeIn, decode, encode, fragmentOf, limits } from "./kept_game.js";
import { createKeptStorage } from "./kept_storage.js";
import { createKeypad } from "./keypad.js";
import { LineDiscipline } from "./line_discipline.js";
import { OutputFlow } from "./output_flow.js";
import { createPageTurn } from "./page_turn.js";
import { createTerminalView } from "./terminal_view.js";
import { Typing } from "./typing.js";
import { createVersusComputer } from "./versus_computer.js";

// Where the main pointer is a finger, the keypad stands in for the on-screen keyboard, which
// loses keys in the terminal's hidden text box on some phones and covers the keypad. A
// touch screen with a mouse or touchpad as its main pointer (a laptop's) has a keyboard.
const coarse = window.matchMedia("(pointer: coarse)");

// The game's module compiles while the page sets up the rest (its hooks are called only once
// the game plays).
const loading = window.createArenaModule({
    instantiateWasm: instantiateFrom(gameModule),
    // No bytes: the input ended, and the game only unwinds from here.
    arenaReadInput: (capacity) => Promise.resolve(game.readInput(capacity)).then(ended),
    arenaReadReady: (capacity) => {
        const bytes = game.readReady(capacity);
        return bytes === null ? null : ended(bytes);
    },
    arenaWriteOutput: (bytes) => game.writeOutput(bytes),
    arenaAwaitOutput: () => game.awaitOutput(),
    arenaEvent: (event) => game.event(event),
});

function ended(bytes) {
    if (bytes.length === 0) {
        board.inputEnded();
    }
    return bytes;
}

const view = createTerminalView(document.getElementById("terminal"), { touch: coarse.matches });
const term = view.term;
window.arenaTerminal = term;
window.arenaWaiting = false;
window.arenaExitStatus = null;
window.arenaFirstPrompt = null;
// Keys typed while the game loads go to the terminal too.
view.focus();

const pageTurn = createPageTurn();
const column = new CursorColumn();
// Looked up at each write: scripts may watch the terminal's writes.
const flow = new OutputFlow((text, parsed) => term.write(text, parsed), pageTurn);
const discipline = new LineDiscipline(column);
let game = null;
const queue = new InputQueue(() => game.served());

// The game is its lines: each line given to the game is kept as it is given, and a game
// begins by replaying the lines of the one kept (or of a link's).
const controls = createKeptControls(document.getElementById("kept"), {
    onUndo: () => undo(),
    onShare: () => share(),
});
const storage = createKeptStorage(window, () => controls.say(
    "This game is not kept in this browser: its storage is refused or full."));
const kept = new KeptLines(startingLines());
// What the first game replays: the lines kept before the page took any key.
const firstLines = kept.lines.slice();
let saving = false;

// The game a link carries (then the link is this tab's game), else the game kept.
function startingLines() {
    const code = codeIn(window.location.hash);
    const from = code !== null ? "link" : "kept";
    if (code !== null) {
        try {
            window.history.replaceState(null, "", window.location.href.split("#")[0]);
        } catch {
            // The fragment stays; the game is kept all the same.
        }
    }
    const text = code !== null ? code : storage.load();
    if (text === null) {
        return [];
    }
    const read = decode(text);
    if (read.error) {
        storage.drop();
        controls.say(from === "link"
            ? `The link's game cannot be opened (${read.error}): a new game.`
            : "The kept game cannot be read: a new game.");
        return [];
    }
    return read.lines;
}

// Saved once for all the lines given at one time (a paste gives many).
function keep() {
    controls.canUndo(kept.lines.length > 0);
    if (saving || !storage.on) {
        return;
    }
    saving = true;
    queueMicrotask(() => {
        saving = false;
        let size = 0;
        for (const line of kept.lines) {
            size += line.length;
        }
        if (kept.lines.length === 0) {
            storage.drop();
        } else if (size > limits.text || kept.lines.length > limits.lines) {
            storage.stop();
        } else {
            storage.save(encode(kept.lines));
        }
    });
}

// A new game in this one's place, replaying lines; at once no longer over.
function replace(lines) {
    window.arenaExitStatus = null;
    gameOver.hide();
    controls.placeUndo(null);
    game.restart(lines);
}

function undo() {
    // Before the game has loaded, its first game is still to come.
    if (game.module !== null && kept.undo()) {
        versus.undone();
        keep();
        replace(kept.lines.slice());
    }
}

function newGame() {
    if (game.module === null) {
        return;
    }
    kept.lines = [];
    keep();
    replace([]);
}

function shareLink() {
    const fragment = fragmentOf(kept.lines);
    return fragment.length > limits.code ? null : window.location.href.split("#")[0] + fragment;
}

// The system's share sheet where there is one, else the clipboard, else the link to copy.
async function share() {
    const link = shareLink();
    if (link === null) {
        controls.say("This game is too long for a link.");
        return;
    }
    if (navigator.share) {
        try {
            await navigator.share({ title: document.title, url: link });
            return;
        } catch (error) {
            if (error.name === "AbortError") {
                return;
            }
        }
    }
    try {
        await navigator.clipboard.writeText(link);
        controls.say("The game's link is copied.");
    } catch {
        controls.say("The game's link:", link);
    }
}

const typing = new Typing({ discipline, queue, flow, pageTurn,
    onBusy: (busy) => game.typingBusy(busy),
    onSent: (line) => {
        kept.add(line);
        keep();
    } });
// Keys typed while a kept game comes back wait for it.
if (kept.lines.length > 0) {
    typing.hold();
}
keep();
const type = (data) => typing.type(data);
term.onData(type);
routeKeys(document, view, type);
const keypad = createKeypad(document.getElementById("keypad"), type);
const endControl = createEndControl(document.getElementById("end-ask"),
    document.getElementById("end-confirm"), {
    endInput: () => type("\x04"),
    done: () => view.focus(),
});
// The keypad is a touch page's while a game takes keys: once the game is over, the panel
// that says so has its place.
const showKeypad = () => {
    keypad.shown = view.touch && window.arenaExitStatus === null;
};
const setTouch = (touch) => {
    document.documentElement.classList.toggle("touch", touch);
    view.touch = touch;
    showKeypad();
    view.focus();
};
setTouch(coarse.matches);
coarse.addEventListener("change", () => setTouch(coarse.matches));

const answers = createAnswers(document.getElementById("answers"), type, {
    onTapped: () => view.focus(),
});
const board = createBoard(document.getElementById("slots"), document.getElementById("fight"),
                          document.getElementById("fight-news"));
createHowToPlay(document.getElementById("how-to-open"), document.getElementById("how-to"));
const versus = createVersusComputer(document.querySelector('[data-action="versus-computer"]'),
    document.getElementById("versus-who"), type);
const gameOverPanel = document.getElementById("game-over");
const gameOver = createGameOver(gameOverPanel, newGame);
window.arenaRestored = null;
let restoring = null;

game = new Game({ queue, flow, typing, discipline, column, pageTurn, hooks: {
    start() {
        window.arenaExitStatus = null;
        showKeypad();
        gameOver.hide();
        controls.placeUndo(null);
        endControl.enabled = true;
        board.reset();
        answers.reset();
        versus.start();
        view.focus();
        restoring = kept.lines.length > 0 ? { lines: kept.lines.length, at: performance.now() }
                                          : null;
    },
    reset() {
        term.reset();
        column.at = 0;
    },
    event(event) {
        board.event(event);
        answers.event(event);
        versus.event(event);
    },
    waiting(waiting) {
        window.arenaWaiting = waiting;
        answers.waiting(waiting);
        versus.waiting(waiting);
        if (waiting && window.arenaFirstPrompt === null) {
            window.arenaFirstPrompt = performance.now();
        }
        if (waiting && restoring !== null) {
            window.arenaRestored = { lines: restoring.lines, ms: performance.now() - restoring.at };
            restoring = null;
        }
    },
    ended({ unreadBytes, unreadEnd, unreplayed }) {
        kept.dropLast(unreplayed);
        kept.dropUnread(unreadBytes, unreadEnd);
        keep();
    },
    over(status) {
        window.arenaExitStatus = status;
        showKeypad();
        if (restoring !== null) {
            window.arenaRestored = { lines: restoring.lines, ms: performance.now() - restoring.at };
            restoring = null;
        }
        endControl.enabled = false;
        answers.over();
        versus.over();
        board.over();
        gameOver.show(status, board.fights());
        controls.placeUndo(gameOverPanel.querySelector("#new-game"));
    },
} });

window.arenaType = type;
window.arenaState = () => ({ ...board.state(), question: answers.question() });

window.arenaShareLink = shareLink;
window.arenaVersus = () => versus.state();
// A link opened in this tab's address bar brings its game.
window.addEventListener("hashchange", () => {
    if (codeIn(window.location.hash) !== null) {
        window.location.reload();
    }
});

// The site kept for play without a network, where it is served (from disk there is no
// worker, and none is needed).
if ("serviceWorker" in navigator && /^https?:$/.test(window.location.protocol)) {
    window.addEventListener("load", () => {
        navigator.serviceWorker.register("sw.js").catch(() => {});
    });
}

loading.then((module) => game.play(module, firstLines));
