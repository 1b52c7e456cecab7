// The keypad for touch screens: each key types through the line discipline (type), exactly as
// the same key on a keyboard would.
import { listenForTaps } from "./taps.js";

const typed = { Enter: "\r", Backspace: "\x7f" };

// pad: the keypad's element, its keys button[data-key]; shown only on a touch page.
export function createKeypad(pad, type) {
    listenForTaps(pad, "button[data-key]", (button) => {
        const key = button.dataset.key;
        type(typed[key] || key);
    });
    return {
        set shown(value) {
            pad.hidden = !value;
        },
    };
}
