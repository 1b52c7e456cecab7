// What a key types into the game, in the terminal (its text box has the focus) or elsewhere
// on the page: null for a key that is the browser's or the page's. Of the shortcuts, only
// Ctrl-D (the line sent, or the end of input) and Ctrl-U (the line erased) are the game's;
// every other Ctrl or Meta shortcut (find, reload, copy, paste...) stays the browser's.
// In the terminal Tab is typed and Shift-Tab types nothing ("", the key taken); elsewhere
// Tab moves the focus. AltGr (Ctrl with Alt) types its characters in the terminal.
// What Ctrl-U types: the line being typed erased (a tap's answer or another's line types it
// first, whatever was half typed before), and Ctrl-D: the line sent, or the end of input.
export const eraseLine = "\x15";
export const endOfInput = "\x04";

export function keyData({ key, code = "", ctrlKey = false, metaKey = false, altKey = false,
    shiftKey = false }, { terminal = false } = {}) {
    if (metaKey || (altKey && !(terminal && ctrlKey))) {
        return null;
    }
    if (ctrlKey && !altKey) {
        return { d: endOfInput, u: eraseLine }[key.toLowerCase()] ?? null;
    }
    if (key === "Enter") {
        return "\r";
    }
    if (key === "Backspace") {
        return "\x7f";
    }
    // (WebKitGTK may name Shift-Tab's key "Unidentified"; its code is Tab.)
    if (key === "Tab" || (key === "Unidentified" && code === "Tab")) {
        return terminal ? (shiftKey ? "" : "\t") : null;
    }
    // A printable key is named by the one character it types.
    return [...key].length === 1 ? key : null;
}
