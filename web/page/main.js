// The page: wires the terminal, the line discipline, the game and the board together, and is
// the one place that sets the page's hooks for scripts and tests on window:
//
//   arenaTerminal     the xterm.js terminal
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
//
// The game itself comes as window.createArenaModule, from the script before this one.
import { createAnswers } from "./answers.js";
import { createBoard } from "./board.js";
import { CursorColumn } from "./cursor_column.js";
import { createEndControl } from "./end_control.js";
import { routeKeys } from "./focus.js";
import { Game } from "./game.js";
import { createGameOver } from "./game_over.js";
import { createHowToPlay } from "./how_to_play.js";
import { InputQueue } from "./input_queue.js";
import { createKeypad } from "./keypad.js";
import { LineDiscipline } from "./line_discipline.js";
import { OutputFlow } from "./output_flow.js";
import { createPageTurn } from "./page_turn.js";
import { createTerminalView } from "./terminal_view.js";
import { Typing } from "./typing.js";

// Where the main pointer is a finger, the keypad stands in for the on-screen keyboard, which
// loses keys in the terminal's hidden text box on some phones and covers the keypad. A
// touch screen with a mouse or touchpad as its main pointer (a laptop's) has a keyboard.
const coarse = window.matchMedia("(pointer: coarse)");

const view = createTerminalView(document.getElementById("terminal"), {
    touch: coarse.matches,
    // Asked only once the page runs, after the output's flow and the column exist.
    idle: () => flow.behind === 0,
    cursorAt: () => column.at,
});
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
const typing = new Typing({ discipline, queue, flow, pageTurn,
    onBusy: (busy) => game.typingBusy(busy) });
const type = (data) => typing.type(data);
term.onData(type);
routeKeys(document, view, type);
const keypad = createKeypad(document.getElementById("keypad"), type);
const endControl = createEndControl(document.getElementById("end-ask"),
    document.getElementById("end-confirm"), {
    endInput: () => type("\x04"),
    done: () => view.focus(),
});
const setTouch = (touch) => {
    document.documentElement.classList.toggle("touch", touch);
    view.touch = touch;
    keypad.shown = touch;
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
const gameOver = createGameOver(document.getElementById("game-over"), () => {
    term.reset();
    column.at = 0;
    game.again();
});

game = new Game({ queue, flow, typing, column, pageTurn, hooks: {
    start() {
        window.arenaExitStatus = null;
        gameOver.hide();
        endControl.enabled = true;
        board.reset();
        answers.reset();
        view.focus();
    },
    waiting(waiting) {
        window.arenaWaiting = waiting;
        answers.waiting(waiting);
        if (waiting && window.arenaFirstPrompt === null) {
            window.arenaFirstPrompt = performance.now();
        }
    },
    over(status) {
        window.arenaExitStatus = status;
        endControl.enabled = false;
        answers.over();
        board.over();
        gameOver.show(status, board.fights());
    },
} });

window.arenaType = type;
window.arenaState = () => ({ ...board.state(), question: answers.question() });

window.createArenaModule({
    // No bytes: the input ended, and the game only unwinds from here.
    arenaReadInput: (capacity) => game.readInput(capacity).then((bytes) => {
        if (bytes.length === 0) {
            board.inputEnded();
        }
        return bytes;
    }),
    arenaWriteOutput: (bytes) => game.writeOutput(bytes),
    arenaAwaitOutput: () => game.awaitOutput(),
    arenaEvent: (event) => {
        board.event(event);
        answers.event(event);
    },
}).then((module) => game.play(module));
