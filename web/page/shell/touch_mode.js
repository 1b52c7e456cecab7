// Whether the page is a touch page: where the main pointer is a finger, the keypad stands in
// for the on-screen keyboard, which loses keys in the terminal's hidden text box on some
// phones and covers the keypad. A touch screen with a mouse or touchpad as its main pointer (a
// laptop's) has a keyboard. The page's class "touch" says so to the stylesheet; changed(touch)
// is told now and at each change.
export function watchTouch(win, changed) {
    const coarse = win.matchMedia("(pointer: coarse)");
    const set = () => {
        win.document.documentElement.classList.toggle("touch", coarse.matches);
        changed(coarse.matches);
    };
    coarse.addEventListener("change", set);
    return {
        get touch() {
            return coarse.matches;
        },
        // Told now: changed(touch) with what the page is.
        check: set,
        dispose() {
            coarse.removeEventListener("change", set);
        },
    };
}
