// The keypad for touch screens: each key types through the line discipline (type), exactly as
// the same key on a keyboard would. It stands in while the question asked is answered by a
// number typed (Streinght, Agility), and else is away, for the answers' buttons, until asked
// for (ask, [data-action=keypad]).
import { listenForTaps } from "./taps.js";

const typed = { Enter: "\r", Backspace: "\x7f" };

// pad: the keypad's element, its keys button[data-key]; ask: the button that asks for it.
// state: the game's (GameState); touch(): whether the page is a touch page; typed(): whether
// the question asked is answered by a number typed. The keypad is a touch page's while a game
// takes keys (once the game is over, the panel that says so has its place).
export function createKeypad(pad, type, ask, { state, touch, typed: byNumber }) {
    const taps = listenForTaps(pad, "button[data-key]", (button) => {
        const key = button.dataset.key;
        type(typed[key] || key);
    });
    // What the page is now: {running: a touch page's game takes keys, typed: its question is
    // answered by a number typed}; asked: the player asked for the keypad at this question.
    let now = { running: false, typed: true };
    let asked = false;
    const draw = () => {
        pad.hidden = !(now.running && (now.typed || asked));
        ask.hidden = !now.running || !pad.hidden;
    };
    const onAsk = () => {
        asked = true;
        draw();
    };
    ask.addEventListener("click", onAsk);
    // The page as it is now; question: a new question is asked (the last one's ask goes).
    function show(question = false) {
        now = { running: touch() && state.status === null, typed: byNumber() };
        if (question) {
            asked = false;
        }
        draw();
    }
    return {
        start: () => show(true),
        waiting(waiting) {
            if (waiting) {
                show(true);
            }
        },
        over: () => show(),
        touchMode: () => show(),
        get shown() {
            return !pad.hidden;
        },
        dispose() {
            taps.dispose();
            ask.removeEventListener("click", onAsk);
        },
    };
}
