// The terminal on the screen: in its box, fitted to what the window leaves it, its font
// following the box's width, its cursor still where the system asks for no motion, and the
// keyboard's way out of it (Escape, as Tab is typed in it).
import { fontSizeFor } from "./font_size.js";
import { Terminal } from "./terminal.js";

// touch: the page's keypad types, and the terminal's text box never takes the focus, which
// would bring up the phone's own keyboard over the keypad. media(query): a MediaQueryList.
export function createTerminalView(box, { touch, media = (q) => window.matchMedia(q) }) {
    const stillMotion = media("(prefers-reduced-motion: reduce)");
    const term = new Terminal(box, {
        scrollback: 10000,
        cursorBlink: !stillMotion.matches,
        fontSize: fontSizeFor(box.clientWidth),
    });
    const textBox = term.textarea;
    let touchPage = false;
    const setTouch = (value) => {
        touchPage = value;
        // No on-screen keyboard for it, should it take the focus all the same.
        textBox.inputMode = value ? "none" : "text";
        if (value && box.ownerDocument.activeElement === textBox) {
            textBox.blur();
        }
    };
    setTouch(touch);
    // A tap on the terminal focuses its text box, as a click does: on a touch page the focus
    // goes at once.
    textBox.addEventListener("focus", () => {
        if (touchPage) {
            textBox.blur();
        }
    });

    // Setting the font size fits the terminal anew.
    const refit = () => {
        term.options.fontSize = fontSizeFor(box.clientWidth);
    };
    // The next Tab or Shift-Tab after Escape moves on from the terminal as from any other
    // part of the page.
    // (Escape during an input method's composition cancels the composition alone.)
    textBox.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && !event.isComposing && event.keyCode !== 229 &&
            !event.defaultPrevented) {
            term.blur();
        }
    });
    // The terminal fills what the window leaves it, also when a panel comes or goes or the
    // phone turns.
    new ResizeObserver(refit).observe(box);
    stillMotion.addEventListener("change", () => {
        term.options.cursorBlink = !stillMotion.matches;
    });
    return {
        term,
        textBox,
        get touch() {
            return touchPage;
        },
        set touch(value) {
            setTouch(value);
        },
        focus() {
            if (!touchPage) {
                term.focus();
            }
        },
    };
}
