// The How to play panel: a modal dialog opened from the page's heading, closed by its button,
// by Escape (the dialog's own), or by a click beside it. On closing, the keys go back to the
// game (done()). Its text, after its heading and its Close button, is put in here: the page
// reads it only once the first prompt is drawn, which needs none of it.
import text from "./how_to_play.html";

export function createHowToPlay(opener, dialog, { done = () => {} } = {}) {
    dialog.querySelector(".how-to-body").insertAdjacentHTML("beforeend", text);
    const open = () => dialog.showModal();
    const closeButton = dialog.querySelector("[data-close]");
    const close = () => dialog.close();
    // A click on the backdrop lands on the dialog itself, outside its content.
    const beside = (event) => {
        if (event.target === dialog) {
            dialog.close();
        }
    };
    const closed = () => done();
    const listeners = [[opener, "click", open], [closeButton, "click", close],
        [dialog, "click", beside], [dialog, "close", closed]];
    for (const [target, type, listener] of listeners) {
        target.addEventListener(type, listener);
    }
    return {
        dispose() {
            for (const [target, type, listener] of listeners) {
                target.removeEventListener(type, listener);
            }
        },
    };
}
