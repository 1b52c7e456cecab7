// The keypad for touch screens: each key types through the line discipline (type), exactly as
// the same key on a keyboard would.
const typed = { Enter: "\r", Backspace: "\x7f", EndInput: "\x04" };

// pad: the keypad's element, its keys button[data-key]; shown only where touch is true.
export function createKeypad(pad, type, touch) {
    for (const button of pad.querySelectorAll("button[data-key]")) {
        button.addEventListener("click", () => {
            const key = button.dataset.key;
            type(typed[key] || key);
        });
    }
    pad.hidden = !touch;
}
