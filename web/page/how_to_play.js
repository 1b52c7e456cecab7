// The How to play panel: a modal dialog opened from the page's heading, closed by its button,
// by Escape (the dialog's own), or by a click beside it; the focus goes back to the opener.
export function createHowToPlay(opener, dialog) {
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
    dialog.addEventListener("close", () => opener.focus());
}
