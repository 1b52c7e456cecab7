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
            endInput();
        }
    }
    taps(ask.parentElement, "#end-ask");
    taps(confirm, "button");
    confirm.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && !confirm.hidden) {
            event.preventDefault();
            close();
        }
    });
    return {
        // Only while a game runs: there is no input to end otherwise.
        set enabled(value) {
            ask.hidden = !value;
            if (!value) {
                setOpen(false);
            }
        },
    };
}
