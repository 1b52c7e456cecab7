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
//   arenaPageReady    when this module had set the page up (ms from the page's start),
//                     undefined until then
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
// This list is the one list of the hooks (doc/building.md points here). load.js sets
// arenaTerminal, arenaScreenText and arenaFirstPrompt, which are there before this module.
//
// The terminal and the game come from load.js, the page's first module, which loads this one
// once the game's first prompt is drawn (or at once where a game may come back).
import { column, discipline, flow, game, listen, onTouch, pageTurn, play, term, touchMode, view }
    from "./load.js";
import { createAnswers } from "./answers/answers.js";
import { createBoard } from "./board/board.js";
import { createEndControl } from "./answers/end_control.js";
import { createFightStrip } from "./board/fight_strip.js";
import { routeKeys } from "./shell/focus.js";
import { createGameOver } from "./board/game_over.js";
import { HeroRecipes } from "./kept/hero_recipes.js";
import { createHowToPlay } from "./shell/how_to_play.js";
import { createKeptSession } from "./kept/kept_session.js";
import { createKeypad } from "./answers/keypad.js";
import { createPlayFriend } from "./versus/play_friend.js";
import { roomIn } from "./versus/relay_room.js";
import { installApp } from "./shell/site_app.js";
import { createTapGuard } from "./answers/tap_guard.js";
import { summary } from "./board/tally.js";
import { TurnGate, free, hold, mine } from "./versus/turn_gate.js";
import { createVersusComputer } from "./versus/versus_computer.js";

const byId = (id) => document.getElementById(id);

// A touch page (the keypad, no focus for the terminal's text box) where the main pointer is
// a finger; told to the parts below once they exist.
onTouch((touch) => setTouch(touch));

// ---- The terminal and the game ----
window.arenaWaiting = false;
window.arenaExitStatus = null;
window.arenaRestored = null;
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
    state: () => window.arenaState(),
    enterRoom: (code) => session.enterRoom(code),
    onChange: () => turnChanged(),
});
// The keys, the taps and the keypad go to the game only on the player's own turn when another
// player is at the table (the computer, a friend); the computer's answers and the room's lines
// go their own way.
const gate = new TurnGate({ pass: (data) => relayRoom.type(data),
                            told: (words, text) => answers.idle(words, text) });
const type = (data) => gate.type(data);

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
                          { playerOf: (slot) => playerOf(slot) });
// Who plays which fighter: the room's players, else the computer and the player.
const playerOf = (slot) => relayRoom.playerOf(slot, board.state().fight) ?? versus.playerOf(slot);
const strip = createFightStrip(byId("fight-strip"), { playerOf });
const answers = createAnswers(byId("answers"), type, { onTapped: focusGame,
                                                       oneLineAQuestion: () => gate.turn !== free });
const keypad = createKeypad(byId("keypad"), type, byId("keypad-ask"));
const endControl = createEndControl(byId("end-ask"), byId("end-confirm"), {
    // The player's own end, even while another's answer is on its way.
    endInput: () => relayRoom.type("\x04"),
    done: focusGame,
});
const howToPlay = createHowToPlay(byId("how-to-open"), byId("how-to"), { done: focusGame });
const recipes = new HeroRecipes();
const versus = createVersusComputer(document.querySelector('[data-action="versus-computer"]'),
    byId("versus-who"), (data) => game.type(data), {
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
    versus.inRoom(relayRoom.whoPlays(board.state().fight));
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

// ---- The kept session ----
const session = createKeptSession(window, {
    box: byId("kept"),
    ready: () => game.module !== null,
    result: () => summary(board.fights()),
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

listen({
    replaced() {
        window.arenaExitStatus = null;
        gameOver.hide();
        session.controls.placeControls(null);
    },
    start() {
        window.arenaExitStatus = null;
        showKeypad(true);
        gameOver.hide();
        session.controls.placeControls(null);
        endControl.enabled = true;
        board.reset();
        strip.reset();
        answers.reset();
        recipes.reset();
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
        board.event(event);
        strip.event(event);
        answers.event(event);
        versus.event(event);
        if (event.type === "question") {
            recipes.question(event.kind);
        } else if (event.type === "heroPlaced") {
            recipes.placed(event.slot);
        }
    },
    read(text) {
        recipes.read(text);
        versus.read(text);
    },
    typedAhead: () => session.typedAhead(),
    sent(line) {
        session.sent(line);
        relayRoom.sent(line);
    },
    inputEnded() {
        board.inputEnded();
        strip.inputEnded();
    },
    waiting(waiting) {
        window.arenaWaiting = waiting;
        answers.waiting(waiting);
        versus.waiting(waiting);
        relayRoom.waiting(waiting);
        turnChanged();
        if (waiting) {
            showKeypad(true);
        }
        if (waiting) {
            restored();
        }
    },
    ended: (unread) => session.ended(unread),
    over(status) {
        window.arenaExitStatus = status;
        showKeypad();
        restored();
        const ended = endControl.endedHere;
        endControl.enabled = false;
        answers.over();
        versus.over();
        board.over();
        strip.over();
        gameOver.show(status, board.fights(),
                      { ended, canRematch: recipes.rematch() !== null, focus: !view.touch });
        session.controls.placeControls(gameOverPanel.querySelector('[data-action="rematch"]'));
        relayRoom.over();
        turnChanged();
    },
});

window.arenaType = type;
window.arenaState = () => ({ ...board.state(), question: answers.question() });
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

window.arenaPageReady = performance.now();

// Parts a page that goes stops: for a test, or a part that replaces another.
window.arenaDispose = () => {
    for (const part of [view, tapGuard, touchMode, answers, keypad, endControl, howToPlay,
        session, gameOver, keyRoute, versus, relayRoom]) {
        part?.dispose?.();
    }
    window.removeEventListener("hashchange", onHashChange);
};

// The game, with the kept lines it brings back; the keys typed so far, and all after, typed.
play(session.firstLines, type).then(() => relayRoom.start());
