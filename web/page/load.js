// What the page loads when. The page's first module: the terminal and the game, which play
// the game's first prompt as soon as its module is compiled; the rest of the page (main.js:
// the board, the answers, the kept session, the computer, the relay's room, How to play, the
// app), a script of its own, fetched and run once that prompt is drawn, which takes the parts
// made here from window.arenaLoaded. Where a game may have to come back first (a kept game, a
// link's, a room's: their lines are the kept session's), the rest comes at once and starts
// the game, as it would with nothing before it.
//
// Until the rest is here, what the game tells its hooks is kept, and told to the rest's hooks
// in order as they are given (listen). Keys typed meanwhile go to the game as the rest would
// send them with nobody else at the table (a new game has neither the computer nor a room);
// where the rest comes first, they wait until it has set up its way to the game (play).
//
// First, so that the game's module compiles while everything else is set up.
import { gameModule } from "./game/game_module.js";

import { CursorColumn } from "./terminal/cursor_column.js";
import { Game } from "./game/game.js";
import { instantiateFrom } from "./game/game_bytes.js";
import { LineDiscipline } from "./terminal/line_discipline.js";
import { OutputFlow } from "./terminal/output_flow.js";
import { createPageTurn } from "./game/page_turn.js";
import { createTerminalView } from "./terminal/terminal_view.js";
import { startsAfresh } from "./game/fresh_start.js";
import { watchTouch } from "./shell/touch_mode.js";

// The hooks a game tells (game.js), each kept until the rest listens.
const HOOKS = ["start", "reset", "waiting", "event", "read", "typedAhead", "sent", "inputEnded",
    "ended", "over", "replaced"];

const byId = (id) => document.getElementById(id);

// A touch page (no focus for the terminal's text box, the keypad) where the main pointer is
// a finger; the rest is told of each change once it listens (onTouch). Said to the page (its
// class) before the terminal first measures it, so that its styles are worked out once.
let touched = null;
let viewMade = false;
const touchMode = watchTouch(window, (touch) => {
    if (touched !== null) {
        touched(touch);
    } else if (viewMade) {
        view.touchMode(touch);
    }
});
function onTouch(listener) {
    touched = listener;
}
touchMode.check();

const view = createTerminalView(byId("terminal"), { touch: touchMode.touch });
viewMade = true;
const term = view.term;
window.arenaTerminal = term;
window.arenaScreenText = () => term.text();
window.arenaFirstPrompt = null;
const pageTurn = createPageTurn();
const column = new CursorColumn();
// Looked up at each write: scripts may watch the terminal's writes.
const flow = new OutputFlow((text, parsed) => term.write(text, parsed), pageTurn);
const discipline = new LineDiscipline(column);
const game = new Game({ flow, discipline, column, pageTurn });

// The game's hooks: kept until the rest listens, then the rest's. The first prompt
// (window.arenaFirstPrompt, ms from the page's start): when the frame that draws the game's
// first wait for the keyboard, with all it wrote, is drawn.
let prompted = false;
const told = [];
let hooks = null;
game.listen(Object.fromEntries(HOOKS.map((name) => [name, (...args) => {
    if (name === "waiting" && args[0] && !prompted) {
        prompted = true;
        afterFrame(() => {
            window.arenaFirstPrompt = performance.now();
            takeKeys();
            loadRest();
        });
    }
    if (name === "over") {
        afterFrame(loadRest);
    }
    if (hooks === null) {
        told.push([name, args]);
    } else {
        hooks[name]?.(...args);
    }
}])));
// The rest's hooks, told first what the game told before.
function listen(rest) {
    hooks = rest;
    for (const [name, args] of told.splice(0)) {
        hooks[name]?.(...args);
    }
}

const afresh = startsAfresh(window);
// Keys typed before the rest has its way to the game: to the game, or kept here.
const typed = [];
let typeKeys = afresh ? (data) => game.type(data) : (data) => typed.push(data);
term.onData((data) => typeKeys(data));

const loading = window.createArenaModule({
    instantiateWasm: instantiateFrom(gameModule),
    ...game.moduleHooks(),
});
if (afresh) {
    loading.then((module) => game.play(module, []));
}

// The terminal takes the keyboard once the first prompt is drawn: its focus, which that prompt
// does not need, costs the page a good part of its work before it (the focus itself, the text
// box placed at the cursor at each frame). At once where a game may come back, whose keys are
// kept meanwhile; and at the latest this long after this script (ms), where the game comes
// slowly (keys typed while it loads go to it too). Not where the player has put the focus on
// something else meanwhile.
const KEYS_AT_THE_LATEST = 500;
const takeKeys = once(() => {
    if (document.activeElement === null || document.activeElement === document.body) {
        view.focus();
    }
});
setTimeout(takeKeys, KEYS_AT_THE_LATEST);

// What the rest takes from here.
window.arenaLoaded = { discipline, game, listen, onTouch, play, touchMode, view };

// The rest of the page, once: after the frame that draws the first prompt, or at once where a
// game may come back.
// The rest's script, as this script's data names it (data-rest), with its digest.
const REST_SCRIPT = document.currentScript.dataset.rest;
const loadRest = once(() => {
    document.head.append(Object.assign(document.createElement("script"), { src: REST_SCRIPT }));
});
// How long done() waits for the frame at the most (ms): a page that is not hidden may still
// draw none for a while (a window covered by another, a browser that throttles its frames).
const FRAME_AT_THE_LATEST = 500;
// done() once the next frame is drawn, at the page's next turn after it (at once in a hidden
// page, which draws no frames).
function afterFrame(done) {
    const doneOnce = once(done);
    if (document.hidden) {
        doneOnce();
        return;
    }
    requestAnimationFrame(() => pageTurn().then(doneOnce));
    setTimeout(doneOnce, FRAME_AT_THE_LATEST);
}

// f, called the first time only.
function once(f) {
    let called = false;
    return () => {
        if (!called) {
            called = true;
            f();
        }
    };
}
if (!afresh) {
    takeKeys();
    loadRest();
}
// Nor does the rest wait for a game whose module fails to compile or to start.
gameModule.catch(loadRest);
loading.catch(loadRest);

// The rest starts the game with the lines it brings back (where the game started afresh, a
// game kept meanwhile, in another tab, takes its place), then types the keys kept so far and
// those after through type(data). A promise of the game's module.
function play(lines, type) {
    if (afresh && lines.length > 0) {
        loading.then(() => game.restart(lines));
    } else if (!afresh) {
        loading.then((module) => game.play(module, lines));
    }
    typeKeys = type;
    for (const data of typed.splice(0)) {
        type(data);
    }
    return loading;
}
