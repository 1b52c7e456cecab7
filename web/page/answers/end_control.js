// End: the end of input (Ctrl-D) for a page without a keyboard, away from the keypad's Enter,
// and asked for twice: End opens a row below it, "End the game?" and Keep playing (under End),
// and only a tap on "End the game?" types Ctrl-D. A double tap on End opens and closes it.
import { listenForTaps } from "./taps.js";

// ask: End; confirm: its question's row, #end-keep and #end-yes in it; endInput() types
// Ctrl-D; done() is told when the question closes, to put the focus back.
export function createEndControl(ask, confirm, { endInput, done }) {
    const setOpen = (open) => {
        confirm.hidden = !open;
        ask.setAttribute("aria-expanded", String(open));
    };
    const close = () => {
        setOpen(false);
        done();
    };
    const taps = (group, selector) => listenForTaps(group, selector, act);
    // Whether the game's input was ended here, by the player, rather than by Ctrl-D.
    let ended = false;
    function act(button) {
        if (button === ask) {
            if (confirm.hidden) {
                setOpen(true);
            } else {
                close();
            }
        } else if (button.id === "end-keep") {
            close();
        } else if (button.id === "end-yes") {
            close();
            ended = true;
            endInput();
        }
    }
    const groups = [taps(ask.parentElement, "#end-ask"), taps(confirm, "button")];
    const onKey = (event) => {
        if (event.key === "Escape" && !confirm.hidden) {
            event.preventDefault();
            close();
        }
    };
    confirm.addEventListener("keydown", onKey);
    return {
        dispose() {
            groups.forEach((g) => g.dispose());
            confirm.removeEventListener("keydown", onKey);
        },
        // The player ended the game with End (true once, until the next game).
        get endedHere() {
            return ended;
        },
        // Only while a game runs: there is no input to end otherwise.
        start() {
            ended = false;
            ask.hidden = false;
        },
        over() {
            ask.hidden = true;
            setOpen(false);
        },
    };
}
