// End: the end of input (Ctrl-D) for a page without a keyboard, away from the keypad's Enter,
// and asked for twice: End opens "End the game?" with Keep playing and End the game beside
// it, and only End the game types Ctrl-D. A double tap on End opens and closes the question.
import { listenForTaps } from "./taps.js";

// box: the control's element (#end-ask, #end-confirm, #end-keep, #end-yes inside it);
// endInput() types Ctrl-D; done() is told when the question closes, to put the focus back.
export function createEndControl(box, { endInput, done }) {
    const ask = box.querySelector("#end-ask");
    const confirm = box.querySelector("#end-confirm");
    const setOpen = (open) => {
        confirm.hidden = !open;
        ask.setAttribute("aria-expanded", String(open));
    };
    const close = () => {
        setOpen(false);
        done();
    };
    listenForTaps(box, "button", (button) => {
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
    });
    box.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && !confirm.hidden) {
            event.preventDefault();
            close();
        }
    });
    return {
        // Only while a game runs: there is no input to end otherwise.
        set enabled(value) {
            box.hidden = !value;
            if (!value) {
                setOpen(false);
            }
        },
    };
}
