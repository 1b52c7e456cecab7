// Where the keyboard's keys go. The terminal takes them while it has the focus; keys typed
// while the focus is elsewhere on the page but on nothing that takes keys of its own (a link,
// a button, a field), on the board say, go to the game all the same, and the terminal takes
// the focus back for the next ones where the page has no keypad.

// What a key typed outside the terminal types, as the terminal would: null for a key that
// types nothing there or that the page keeps (Tab moves the focus, Escape leaves).
export function keyData({ key, ctrlKey = false, metaKey = false, altKey = false }) {
    if (metaKey || altKey) {
        return null;
    }
    if (ctrlKey) {
        return { d: "\x04", u: "\x15" }[key.toLowerCase()] || null;
    }
    if (key === "Enter") {
        return "\r";
    }
    if (key === "Backspace") {
        return "\x7f";
    }
    // A printable key is named by the one character it types.
    return [...key].length === 1 ? key : null;
}

const takesKeys = "a[href], button, input, select, textarea, summary, [contenteditable], " +
    "[role=button], [role=link], [role=textbox], [role=menuitem], [role=dialog]";

// view: the terminal view ({textBox, focus()}); type(data) types as the keyboard does.
export function routeKeys(document, view, type) {
    document.addEventListener("keydown", (event) => {
        const target = event.target;
        if (event.defaultPrevented || event.isComposing || target === view.textBox ||
            (target instanceof Element && target.closest(takesKeys))) {
            return;
        }
        const data = keyData(event);
        if (data === null) {
            return;
        }
        event.preventDefault();
        type(data);
        view.focus();
    });
}
