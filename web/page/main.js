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
//   arenaFirstPrompt  when the frame that drew the first game's first wait for the keyboard
//                     was drawn (ms from the page's start), null until then
//   arenaPageReady    when this module had set the page up (ms from the page's start),
//                     undefined until then
//   arenaState()      the game's state as its events left it: {slots, fight, log,
//                     question}, question the read the game waits on (null once it is over),
//                     fight {first, second, winner, refused, health, turn}
//   arenaStrip()      the fight strip: {state: "running" or "over", text}, null while hidden
//   arenaLines()      the lines of the game kept (and of its link), as typed
//   arenaRoomLink()   the link that joins this screen's room of the relay, null outside one
//   arenaRoom()       this screen's room: {role, turn, connects, ended, wait, claimed,
//                     status}, turn "mine", "hold" or the words of another's turn, wait the
//                     game's wait {n, who, exchange} as the room knows it (null when none)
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
// arenaTerminal, arenaScreenText and arenaFirstPrompt, which are there before this module (and
// arenaLoaded, its parts for this module alone).
//
// Each part the page runs has the one face of the game's life, each method optional where the
// part has nothing to do: start() as a game starts; event(event) for each of the game's
// events; read(text) for each text the game reads; sent(line) for each line typed and sent to
// it; typedAhead(); inputEnded(); waiting(waiting); ended(unread); over(status); replaced() as
// another game is asked for in this one's place; reset() before a game that follows another;
// hold(held) while a kept game's replay is not to be drawn; touchMode(touch) as the page
// becomes a touch page or stops being one; dispose() to let go of all it listens to. The game's
// state comes first, so that every part reads the game as the event or the wait left it.
//
// The terminal and the game come from load.js, the page's first module, which runs this one,
// a script of its own, once the game's first prompt is drawn (or at once where a game may come
// back), and leaves its parts for it in window.arenaLoaded.
import { createAnswers } from "./answers/answers.js";
import { createBoard } from "./board/board.js";
import { createEndControl } from "./answers/end_control.js";
import { createFightStrip } from "./board/fight_strip.js";
import { createFocus } from "./shell/focus.js";
import { createGameOver } from "./board/game_over.js";
import { GameState } from "./board/game_state.js";
import { HeroRecipes } from "./kept/hero_recipes.js";
import { createHowToPlay } from "./shell/how_to_play.js";
import { createKeptSession } from "./kept/kept_session.js";
import { createKeypad } from "./answers/keypad.js";
import { createPlayFriend } from "./versus/play_friend.js";
import { roomIn } from "./versus/relay_room.js";
import { createRestore } from "./kept/restore.js";
import { installApp } from "./shell/site_app.js";
import { createTable } from "./versus/table.js";
import { createTapGuard } from "./answers/tap_guard.js";
import { summary } from "./board/tally.js";
import { createVersusComputer } from "./versus/versus_computer.js";

const { discipline, game, listen, onTouch, play, touchMode, view } = window.arenaLoaded;
const byId = (id) => document.getElementById(id);

// The parts, in the order they are told of the game's life; told through life.
const parts = [];
const life = (name, ...args) => {
    for (const part of parts) {
        part[name]?.(...args);
    }
};

// A touch page (the keypad, no focus for the terminal's text box) where the main pointer is
// a finger; told to the parts once they exist.
onTouch((touch) => life("touchMode", touch));

// ---- The game's state ----
const state = new GameState();
// Who sits at the table (a friend, the computer) and whose turn it is: the keys' way to the
// game, seated once every part it needs is there.
const table = createTable(document.documentElement);
const type = (data) => table.type(data);
// A friend on another screen: the room's lines played here, typing let through on our turn.
const friend = createPlayFriend(byId("room"), {
    window,
    typeRaw: (data) => game.type(data),
    typeHidden: (line, mask) => game.typing.typeHidden(line, mask),
    lineTyped: () => discipline.text,
    lines: () => session.lines,
    playLines: (lines) => session.play(lines),
    state,
    enterRoom: (code) => session.enterRoom(code),
    onChange: table.changed,
});

// ---- What the player sees and taps ----
const tapGuard = createTapGuard(document);
const focus = createFocus(document, view, type);
const playerOf = (slot) => table.playerOf(slot);
const board = createBoard(byId("slots"), byId("fight"), byId("fight-news"), { state, playerOf });
const strip = createFightStrip(byId("fight-strip"), { state, playerOf });
const answers = createAnswers(byId("answers"), type, {
    state, onTapped: focus.game, oneLineAQuestion: () => table.oneLineAQuestion });
const keypad = createKeypad(byId("keypad"), type, byId("keypad-ask"),
                            { state, touch: () => view.touch, typed: () => answers.typed() });
const endControl = createEndControl(byId("end-ask"), byId("end-confirm"), {
    // The player's own end, even while another's answer is on its way.
    endInput: () => table.end(),
    done: focus.game,
});
const howToPlay = createHowToPlay(byId("how-to-open"), byId("how-to"), { done: focus.game });
const recipes = new HeroRecipes({ game: state });
const versus = createVersusComputer(document.querySelector('[data-action="versus-computer"]'),
    byId("versus-who"), (data) => game.type(data), {
        state,
        onToggle: table.changed,
        computerAnswer: () => game.computerAnswer(),
        reason: byId("computer-reason") });
table.seat({ state, room: friend, computer: versus, pass: (data) => game.type(data),
             told: (words, text) => answers.idle(words, text),
             playersChanged: () => strip.refresh() });

// ---- The kept session ----
const session = createKeptSession(window, {
    box: byId("kept"),
    ready: () => game.module !== null,
    result: () => summary(state.fights),
    ahead: () => game.typing.aheadLines(),
    room: roomIn(window.location),
    inRoom: () => friend.playing,
    leaveRoom: () => friend.leave(),
    replace: (lines) => game.restart(lines),
    undoCount: (count) => versus.undoCount(count),
});
const gameOver = createGameOver(byId("game-over"), {
    state,
    onNewGame: () => session.newGame(),
    onRematch: () => session.rematch(recipes.rematch()),
    endedHere: () => endControl.endedHere,
    canRematch: () => recipes.rematch() !== null,
    focus: focus.keyboard,
    place: (after) => session.controls.placeControls(after),
});
const restore = createRestore({ lines: () => session.lines.length, typing: game.typing,
                                hold: (held) => life("hold", held) });
// What scripts may wait on: the page writes it anew at each change, a script may clear it.
const waits = {
    waiting(waiting) {
        window.arenaWaiting = waiting;
    },
};
window.arenaWaiting = false;

parts.push(state, waits, view, board, strip, answers, recipes, versus, session, friend,
           endControl, gameOver, table, keypad, focus, restore, tapGuard, touchMode, howToPlay);
touchMode.check();
listen(Object.fromEntries(["start", "event", "read", "sent", "typedAhead", "inputEnded",
    "waiting", "ended", "over", "replaced", "reset"].map((name) => [
    name, (...args) => life(name, ...args)])));

window.arenaType = type;
Object.defineProperties(window, {
    arenaExitStatus: { get: () => state.status, configurable: true },
    arenaRestored: { get: () => restore.restored, configurable: true },
    arenaSettleTime: {
        get: () => tapGuard.settleTime,
        set: (ms) => {
            tapGuard.settleTime = ms;
        },
        configurable: true,
    },
});
window.arenaState = () => state.snapshot();
window.arenaStrip = () => strip.state();
window.arenaLines = () => session.lines;
window.arenaShareLink = session.shareLink;
window.arenaVersus = () => versus.state();
window.arenaTapActs = (x, y) => tapGuard.tapActs(x, y);
window.arenaRoomLink = () => friend.link();
window.arenaRoom = () => friend.state();

parts.push(installApp(window));
window.arenaPageReady = performance.now();

// Parts a page that goes stops: for a test, or a part that replaces another.
window.arenaDispose = () => life("dispose");

// The game, with the kept lines it brings back; the keys typed so far, and all after, typed.
play(session.firstLines, type);
