// The terminal on the screen: xterm.js in its box, fitted to what the window leaves it, and
// the keyboard's way out of it (Escape, as Tab is typed in it).
import { Terminal } from "@xterm/xterm";
import { FitAddon } from "@xterm/addon-fit";

// touch: the keypad types; focus would bring up the on-screen keyboard.
export function createTerminalView(box, { touch }) {
    const term = new Terminal({
        convertEol: true,
        screenReaderMode: true,
        scrollback: 10000,
        cursorBlink: true,
        // Smaller on a phone, so that most of the game's lines fit across.
        fontSize: window.matchMedia("(max-width: 600px)").matches ? 12 : 15,
        theme: { background: "#101418" },
    });
    const fit = new FitAddon();
    term.loadAddon(fit);
    term.open(box);
    fit.fit();
    // The next Tab or Shift-Tab after Escape moves on from the terminal as from any other
    // part of the page.
    term.attachCustomKeyEventHandler((event) => {
        if (event.key !== "Escape") {
            return true;
        }
        if (event.type === "keydown") {
            term.blur();
        }
        return false;
    });
    // The terminal fills what the window leaves it, also when the panel comes or goes.
    new ResizeObserver(() => fit.fit()).observe(box);
    return {
        term,
        focus() {
            if (!touch) {
                term.focus();
            }
        },
    };
}
