// Where the keyboard's keys go, and the focus. The terminal takes them while it has the
// focus; keys typed while the focus is elsewhere on the page but on nothing that takes keys of
// its own (a link, a button, a field), on the board say, go to the game all the same, and the
// terminal takes the focus back for the next ones where the page has no keypad.
import { keyData } from "../terminal/keys.js";

const takesKeys = "a[href], button, input, select, textarea, summary, [contenteditable], " +
    "[role=button], [role=link], [role=textbox], [role=menuitem], [role=dialog]";

// view: the terminal view ({textBox, focus()}); type(data) types as the keyboard does.
// Returns {dispose}.
function routeKeys(document, view, type) {
    const route = (event) => {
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
    };
    document.addEventListener("keydown", route);
    return { dispose: () => document.removeEventListener("keydown", route) };
}

// The focus of the page: keys typed on it go to the game (routeKeys), and the keys go back to
// the game (game(), as a game starts, after a tap or a closed dialog): the terminal on a
// keyboard's page; on a touch page nothing keeps the focus, so that a keyboard's keys reach the
// game from the page.
export function createFocus(document, view, type) {
    const route = routeKeys(document, view, type);
    function game() {
        if (view.touch) {
            const active = document.activeElement;
            if (active && active !== document.body && !active.closest("dialog[open]")) {
                active.blur();
            }
        } else {
            view.focus();
        }
    }
    return {
        game,
        start: game,
        // Whether a control the page shows may take the focus (for a keyboard's Enter): not on
        // a touch page, where the focus brings up the phone's keyboard.
        keyboard: () => !view.touch,
        dispose: route.dispose,
    };
}
