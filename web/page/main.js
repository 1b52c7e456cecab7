// The page: creates its parts, connects them, and sets the page's hooks for scripts and tests
// on window; it owns no state of its own but which parts there are:
//
//   arenaTerminal     the terminal (cols, rows, cursorCell: the cursor's cell in its line,
//                     write, paste, input, options, textarea)
//   arenaScreenText() the transcript a player would copy: the lines kept, joined by "\n",
//                     the cursor's line last with what is typed on it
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
//   arenaStrip()      the fight strip: {state: "running" or "over", text}, null while hidden
//   arenaLines()      the lines of the game kept (and of its link), as typed
//   arenaRoomLink()   the link that joins this screen's room of the relay, null outside one
//   arenaRoom()       this screen's room: {role, turn, connects, ended, claimed, status}, turn
//                     "mine", "hold" or the words of another's turn, null outside a room
//   arenaShareLink()  a link that opens this game, at this question, in any browser (the
//                     lines in its fragment); null for a game too long for a link
//   arenaRestored     the last game that began by replaying kept lines: {lines, ms}, ms from
//                     its start to its first wait for the keyboard; null until then
//   arenaTapActs(x, y) whether a finger's tap at that point would act now: false for a tap
//                     too soon on a control that came under the finger since the last tap
//   arenaSettleTime   how soon that is (ms); a script tapping at its own pace may set it
//                     (0: never)
//   arenaVersus()     who plays which hero: {on, player, computer, answering}, on while the
//                     computer plays each fight's second hero, player and computer the last
//                     fight's slot numbers (computer null while the player plays both),
//                     answering while the computer's answer is on its way
//   arenaDispose()    stops the parts that listen to the page
//
// This list is the one list of the hooks (doc/building.md points here).
//
// The game's runtime comes as window.createArenaModule, from the script before this one.
//
// First, so that the game's module compiles while everything else is set up.
import { gameModule } from "./game/game_module.js";

import { createAnswers } from "./answers/answers.js";
import { createBoard } from "./board/board.js";
import { CursorColumn } from "./terminal/cursor_column.js";
import { createEndControl } from "./answers/end_control.js";
import { createFightStrip } from "./board/fight_strip.js";
import { routeKeys } from "./shell/focus.js";
import { Game } from "./game/game.js";
import { instantiateFrom } from "./game/game_bytes.js";
import { createGameOver } from "./board/game_over.js";
import { GameState } from "./board/game_state.js";
import { HeroRecipes } from "./kept/hero_recipes.js";
import { createHowToPlay } from "./shell/how_to_play.js";
import { createKeptSession } from "./kept/kept_session.js";
import { createKeypad } from "./answers/keypad.js";
import { LineDiscipline } from "./terminal/line_discipline.js";
import { OutputFlow } from "./terminal/output_flow.js";
import { createPageTurn } from "./game/page_turn.js";
import { createPlayFriend } from "./versus/play_friend.js";
import { roomIn } from "./versus/relay_room.js";
import { installApp } from "./shell/site_app.js";
import { createTapGuard } from "./answers/tap_guard.js";
import { summary } from "./board/tally.js";
import { createTerminalView } from "./terminal/terminal_view.js";
import { watchTouch } from "./shell/touch_mode.js";
import { TurnGate, free, hold, mine } from "./versus/turn_gate.js";
import { createVersusComputer } from "./versus/versus_computer.js";

const byId = (id) => document.getElementById(id);
// The game as its events left it, read by every part below.
const state = new GameState();

// A touch page (the keypad, no focus for the terminal's text box) where the main pointer is
// a finger; told to the parts below once they exist.
const touchMode = watchTouch(window, (touch) => setTouch(touch));

// ---- The terminal and the game ----
const view = createTerminalView(byId("terminal"), { touch: touchMode.touch });
const term = view.term;
window.arenaTerminal = term;
window.arenaScreenText = () => term.text();
window.arenaWaiting = false;
window.arenaExitStatus = null;
window.arenaFirstPrompt = null;
window.arenaRestored = null;
// Keys typed while the game loads go to the terminal too.
view.focus();
const pageTurn = createPageTurn();
const column = new CursorColumn();
// Looked up at each write: scripts may watch the terminal's writes.
const flow = new OutputFlow((text, parsed) => term.write(text, parsed), pageTurn);
const discipline = new LineDiscipline(column);
const game = new Game({ flow, discipline, column, pageTurn });
// Whose turn it is is told (turnChanged) once every part it needs is there.
let turnsReady = false;
// A friend on another screen: the room's lines played here, typing let through on our turn.
const relayRoom = createPlayFriend(byId("room"), {
    window,
    typeRaw: (data) => game.type(data),
    typeHidden: (line, mask) => game.typing.typeHidden(line, mask),
    lineTyped: () => discipline.text,
    lines: () => session.lines,
    playLines: (lines) => session.play(lines),
    state,
    enterRoom: (code) => session.enterRoom(code),
    onChange: () => turnChanged(),
});
// The keys, the taps and the keypad go to the game only on the player's own turn when another
// player is at the table (the computer, a friend); the computer's answers and the room's lines
// go their own way.
const gate = new TurnGate({ pass: (data) => relayRoom.type(data),
                            told: (words, text) => answers.idle(words, text) });
const type = (data) => gate.type(data);
// The game's module compiles while the page sets up the rest (its hooks are called only once
// the game plays).
const loading = window.createArenaModule({
    instantiateWasm: instantiateFrom(gameModule),
    ...game.moduleHooks(),
});

// ---- What the player sees and taps ----
const tapGuard = createTapGuard(document);
// The keys go back to the game: the terminal on a keyboard's page; on a touch page nothing
// keeps the focus, so that a keyboard's keys reach the game from the page.
function focusGame() {
    if (view.touch) {
        const active = document.activeElement;
        if (active && active !== document.body && !active.closest("dialog[open]")) {
            active.blur();
        }
    } else {
        view.focus();
    }
}
const board = createBoard(byId("slots"), byId("fight"), byId("fight-news"),
                          { state, playerOf: (slot) => playerOf(slot) });
// Who plays which fighter: the room's players, else the computer and the player.
const playerOf = (slot) => relayRoom.playerOf(slot) ?? versus.playerOf(slot);
const strip = createFightStrip(byId("fight-strip"), { state, playerOf });
const answers = createAnswers(byId("answers"), type, { state, onTapped: focusGame,
                                                       oneLineAQuestion: () => gate.turn !== free });
const keypad = createKeypad(byId("keypad"), type, byId("keypad-ask"));
const endControl = createEndControl(byId("end-ask"), byId("end-confirm"), {
    // The player's own end, even while another's answer is on its way.
    endInput: () => relayRoom.type("\x04"),
    done: focusGame,
});
const howToPlay = createHowToPlay(byId("how-to-open"), byId("how-to"), { done: focusGame });
const recipes = new HeroRecipes({ game: state });
const versus = createVersusComputer(document.querySelector('[data-action="versus-computer"]'),
    byId("versus-who"), (data) => game.type(data), {
        state,
        onToggle: () => {
            strip.refresh();
            turnChanged();
        },
        computerAnswer: () => game.computerAnswer(),
        reason: byId("computer-reason") });

// Whose turn it is, for the keys and the answers: another's (its words), the player's own
// ("mine"), keys held until it is known ("hold"), or nobody else at the table ("free").
function turnNow() {
    const room = relayRoom.turn();
    if (room !== null) {
        return room;
    }
    if (!versus.state().on) {
        return free;
    }
    if (!window.arenaWaiting) {
        return hold;
    }
    return versus.state().answering ? "The computer is choosing\u2026" : mine;
}
let roomRole = null;
function turnChanged() {
    if (!turnsReady) {
        return;
    }
    versus.inRoom(relayRoom.whoPlays());
    gate.set(turnNow());
    const idle = String(gate.others);
    if (document.documentElement.dataset.turnIdle !== idle) {
        document.documentElement.dataset.turnIdle = idle;
    }
    if (!gate.others) {
        answers.idle(null);
    }
    // The fighters' players are named anew where the room's role changed.
    const role = relayRoom.state().role;
    if (role !== roomRole) {
        roomRole = role;
        strip.refresh();
    }
}
turnsReady = true;
turnChanged();
const keyRoute = routeKeys(document, view, type);
term.onData(type);

// ---- The kept session ----
const session = createKeptSession(window, {
    box: byId("kept"),
    ready: () => game.module !== null,
    result: () => summary(state.fights),
    ahead: () => game.typing.aheadLines(),
    room: roomIn(window.location),
    leaveRoom: () => relayRoom.leave(),
    replace: (lines) => game.restart(lines),
    undoCount: (count) => versus.undoCount(count),
});
// Keys typed while a kept game comes back wait for it.
if (session.firstLines.length > 0) {
    game.typing.hold();
}
const gameOverPanel = byId("game-over");
const gameOver = createGameOver(gameOverPanel, {
    onNewGame: () => relayRoom.playing || session.newGame(),
    onRematch: () => {
        const lines = recipes.rematch();
        if (lines !== null) {
            session.rematch(lines);
        }
    },
});

// ---- The page's state, from the game's life ----
// The keypad is a touch page's while a game takes keys (once the game is over, the panel
// that says so has its place).
function showKeypad(question = false) {
    keypad.show({ running: view.touch && window.arenaExitStatus === null,
                  typed: answers.typed() }, { question });
}
function setTouch(touch) {
    view.touch = touch;
    showKeypad();
    view.focus();
}
touchMode.start();

let restoring = null;
// A kept game's replay passes through states nobody sees: the transcript, the board and the
// strip are drawn once the game is back where it was.
function holdDrawing(held) {
    term.hold(held);
    board.hold(held);
    strip.hold(held);
}
function restored() {
    holdDrawing(false);
    if (restoring !== null) {
        window.arenaRestored = { lines: restoring.lines, ms: performance.now() - restoring.at };
        restoring = null;
    }
}

game.listen({
    replaced() {
        state.replaced();
        window.arenaExitStatus = null;
        gameOver.hide();
        session.controls.placeControls(null);
    },
    start() {
        state.start();
        window.arenaExitStatus = null;
        showKeypad(true);
        gameOver.hide();
        session.controls.placeControls(null);
        endControl.enabled = true;
        board.start();
        strip.start();
        answers.start();
        recipes.start();
        versus.start();
        gate.clear();
        turnChanged();
        focusGame();
        const lines = session.lines.length;
        restoring = lines > 0 ? { lines, at: performance.now() } : null;
        holdDrawing(restoring !== null);
    },
    reset() {
        term.reset();
        column.reset();
    },
    event(event) {
        state.event(event);
        board.event(event);
        strip.event(event);
        versus.event(event);
        recipes.event(event);
    },
    read(text) {
        state.read(text);
        recipes.read(text);
        versus.read(text);
    },
    typedAhead: () => session.typedAhead(),
    sent(line) {
        session.sent(line);
        relayRoom.sent(line);
    },
    inputEnded() {
        state.inputEnded();
        board.inputEnded();
        strip.inputEnded();
    },
    waiting(waiting) {
        state.waiting(waiting);
        window.arenaWaiting = waiting;
        answers.waiting(waiting);
        versus.waiting(waiting);
        relayRoom.waiting(waiting);
        turnChanged();
        if (waiting) {
            showKeypad(true);
        }
        if (waiting && window.arenaFirstPrompt === null) {
            window.arenaFirstPrompt = performance.now();
        }
        if (waiting) {
            restored();
        }
    },
    ended: (unread) => session.ended(unread),
    over(status) {
        state.over(status);
        window.arenaExitStatus = status;
        showKeypad();
        restored();
        const ended = endControl.endedHere;
        endControl.enabled = false;
        answers.over();
        versus.over();
        board.over();
        strip.over();
        gameOver.show(status, structuredClone(state.fights),
                      { ended, canRematch: recipes.rematch() !== null, focus: !view.touch });
        session.controls.placeControls(gameOverPanel.querySelector('[data-action="rematch"]'));
        relayRoom.over();
        turnChanged();
    },
});

window.arenaType = type;
window.arenaState = () => state.snapshot();
window.arenaStrip = () => strip.state();
window.arenaLines = () => session.lines;
window.arenaShareLink = session.shareLink;
window.arenaVersus = () => versus.state();
window.arenaTapActs = (x, y) => tapGuard.tapActs(x, y);
Object.defineProperty(window, "arenaSettleTime", {
    get: () => tapGuard.settleTime,
    set: (ms) => {
        tapGuard.settleTime = ms;
    },
});
window.arenaRoomLink = () => relayRoom.link();
window.arenaRoom = () => relayRoom.state();
// A link opened in this tab's address bar brings its game.
const onHashChange = () => {
    if (window.location.hash.startsWith("#game=")) {
        window.location.reload();
    }
};
window.addEventListener("hashchange", onHashChange);

installApp(window);

// Parts a page that goes stops: for a test, or a part that replaces another.
window.arenaDispose = () => {
    for (const part of [view, tapGuard, touchMode, answers, keypad, endControl, howToPlay,
        session, gameOver, keyRoute, versus, relayRoom]) {
        part?.dispose?.();
    }
    window.removeEventListener("hashchange", onHashChange);
};

loading.then((module) => {
    game.play(module, session.firstLines);
    relayRoom.start();
});
