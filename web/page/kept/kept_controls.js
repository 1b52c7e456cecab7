// The kept game's controls: Undo, Share, My game (back from a friend's game to one's own),
// and the one-line notice beside them (a game not kept, a link refused, a link copied). Undo
// and Share stand beside New game and Rematch once a game is over.
//
// box: the controls' element, holding button[data-action=undo], button[data-action=share],
// button[data-action=own-game] and #notice; onUndo(), onShare(), onOwnGame(): told of a
// press.
export function createKeptControls(box, { onUndo, onShare, onOwnGame }) {
    const undo = box.querySelector('[data-action="undo"]');
    const share = box.querySelector('[data-action="share"]');
    const ownGame = box.querySelector('[data-action="own-game"]');
    const notice = box.querySelector("#notice");
    const home = undo.parentElement;
    const homeNext = share.nextElementSibling;
    const listeners = [[undo, onUndo], [share, onShare], [ownGame, onOwnGame]];
    for (const [button, listener] of listeners) {
        button.addEventListener("click", listener);
    }

    return {
        dispose() {
            for (const [button, listener] of listeners) {
                button.removeEventListener("click", listener);
            }
        },
        // My game is offered while a friend's game is played.
        friend(shown) {
            ownGame.hidden = !shown;
        },
        // Undo is offered while there is a line to take back.
        canUndo(can) {
            undo.disabled = !can;
        },
        // Undo and Share after this element (the game over's last button), or back in their
        // place with null.
        placeControls(after) {
            if (after) {
                after.after(undo, share);
            } else {
                home.insertBefore(undo, homeNext);
                home.insertBefore(share, homeNext);
            }
        },
        // A notice of one line; with link, the link to copy by hand, selected.
        say(text, link = null) {
            const field = link === null ? [] : [Object.assign(
                box.ownerDocument.createElement("input"),
                { value: link, readOnly: true, type: "url", ariaLabel: "The game's link" })];
            notice.replaceChildren(text, ...field);
            notice.hidden = false;
            if (field.length > 0) {
                field[0].select();
            }
        },
        get notice() {
            return notice.hidden ? "" : notice.textContent;
        },
    };
}
