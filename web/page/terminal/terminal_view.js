// The terminal on the screen: in its box, fitted to what the window leaves it, its font
// following the box's width, its cursor still where the system asks for no motion, and the
// keyboard's way out of it (Escape, as Tab is typed in it).
import { fontSizeFor } from "./font_size.js";
import { Terminal } from "./terminal.js";

// touch: the page's keypad types, and the terminal's text box never takes the focus, which
// would bring up the phone's own keyboard over the keypad. media(query): a MediaQueryList.
// The first element that Tab (or Shift-Tab, back) reaches after (before) the element and
// what it holds, in the page's order; null if none.
const FOCUSABLE = "a[href], button, input, select, textarea, [tabindex]";
// Keys pressed on their way to Shift-Tab and the like.
const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph"]);
function nextFocusable(doc, element, back) {
    const all = Array.from(doc.querySelectorAll(FOCUSABLE)).filter((e) =>
        e.tabIndex >= 0 && !e.disabled && !element.contains(e) && !e.closest("[hidden], [inert]") &&
        e.getClientRects().length > 0);
    const after = (e) => Boolean(element.compareDocumentPosition(e) &
        Node.DOCUMENT_POSITION_FOLLOWING);
    return back ? all.filter((e) => !after(e)).pop() || null : all.find(after) || null;
}

export function createTerminalView(box, { touch, media = (q) => window.matchMedia(q) }) {
    const stillMotion = media("(prefers-reduced-motion: reduce)");
    const term = new Terminal(box, {
        scrollback: 10000,
        cursorBlink: !stillMotion.matches,
        fontSizeFor,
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
    const onFocus = () => {
        if (touchPage) {
            textBox.blur();
        }
    };
    textBox.addEventListener("focus", onFocus);

    // Setting the font size fits the terminal anew.
    const refit = () => {
        term.options.fontSize = fontSizeFor(box.clientWidth);
    };
    // The next Tab or Shift-Tab after Escape moves on from the terminal as from any other
    // part of the page.
    // (Escape during an input method's composition cancels the composition alone.)
    // WebKit starts the next Tab from the top of the page once the focus is let go, Chromium
    // and Firefox from where it was: the Tab after Escape is taken here, the same in every
    // engine.
    let escaped = false;
    const onEscape = (event) => {
        if (event.key === "Escape" && !event.isComposing && event.keyCode !== 229 &&
            !event.defaultPrevented) {
            term.blur();
            escaped = true;
        }
    };
    textBox.addEventListener("keydown", onEscape);
    const doc = box.ownerDocument;
    // (Before the text box's own listener: the Escape that lets go is not the key after it.)
    const onTab = (event) => {
        if (MODIFIER_KEYS.has(event.key)) {
            return;
        }
        const wasEscaped = escaped;
        escaped = false;
        // (WebKitGTK may name Shift-Tab's key "Unidentified"; its code is Tab.)
        const tab = event.key === "Tab" || event.code === "Tab" || event.keyCode === 9;
        if (!wasEscaped || !tab || event.ctrlKey || event.altKey ||
            event.metaKey || doc.activeElement !== doc.body) {
            return;
        }
        const next = nextFocusable(doc, term.element, event.shiftKey);
        if (next) {
            event.preventDefault();
            next.focus();
        }
    };
    doc.addEventListener("keydown", onTab, { capture: true });
    // The terminal fills what the window leaves it, also when a panel comes or goes or the
    // phone turns.
    const resizes = new ResizeObserver(refit);
    resizes.observe(box);
    const motion = () => {
        term.options.cursorBlink = !stillMotion.matches;
    };
    stillMotion.addEventListener("change", motion);
    const focus = () => {
        if (!touchPage) {
            term.focus();
        }
    };
    return {
        term,
        dispose() {
            resizes.disconnect();
            stillMotion.removeEventListener("change", motion);
            textBox.removeEventListener("focus", onFocus);
            textBox.removeEventListener("keydown", onEscape);
            doc.removeEventListener("keydown", onTab, { capture: true });
            term.dispose();
        },
        textBox,
        get touch() {
            return touchPage;
        },
        focus,
        // The page became a touch page, or no longer is: the keys go where they go now.
        touchMode(touch) {
            setTouch(touch);
            focus();
        },
        // Before a game that follows another: the last one's transcript goes.
        reset: () => term.reset(),
        // Held, the transcript is laid out only once let go (a kept game's replay).
        hold: (held) => term.hold(held),
    };
}
