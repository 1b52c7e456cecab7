// The keypad for touch screens: each key types into the terminal's own line discipline
// (window.arenaType), exactly as the same key on a keyboard would.
"use strict";
(() => {
    const pad = document.getElementById("keypad");
    // data-key names the key; what it types into the line discipline.
    const typed = { Enter: "\r", Backspace: "\x7f", EndInput: "\x04" };
    for (const button of pad.querySelectorAll("button[data-key]")) {
        button.addEventListener("click", () => {
            const key = button.dataset.key;
            if (window.arenaType) {
                window.arenaType(typed[key] || key);
            }
        });
    }
    // Shown where the main pointer is a finger; the keypad then stands in for the on-screen
    // keyboard, which loses keys in the terminal's hidden text box on some phones.
    const touch = window.matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
    pad.hidden = !touch;
    document.documentElement.classList.toggle("touch", touch);
})();
