// The How to play panel: a modal dialog opened from the page's heading, closed by its button,
// by Escape (the dialog's own), or by a click beside it. On closing, the focus goes back where
// it was before the opener took it (the terminal, say, for a player who clicked the opener
// while typing), or else to the opener.
export function createHowToPlay(opener, dialog) {
    const document = opener.ownerDocument;
    let before = null;
    // A press moves the focus to the opener before its click: see where it was first.
    opener.addEventListener("pointerdown", () => {
        before = document.activeElement;
    });
    opener.addEventListener("click", () => {
        dialog.showModal();
    });
    dialog.querySelector("[data-close]").addEventListener("click", () => dialog.close());
    // A click on the backdrop lands on the dialog itself, outside its content.
    dialog.addEventListener("click", (event) => {
        if (event.target === dialog) {
            dialog.close();
        }
    });
    dialog.addEventListener("close", () => {
        const back = before && before !== document.body && before.isConnected ? before : opener;
        before = null;
        back.focus();
    });
}
