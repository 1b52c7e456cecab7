// The panel shown when a game is over: why, and New game.
const reasons = { 0: "You chose Exit.", 1: "The input ended." };

export function createGameOver(panel, onNewGame) {
    const text = panel.querySelector("#game-over-text");
    const newGame = panel.querySelector("#new-game");
    newGame.addEventListener("click", onNewGame);
    return {
        show(status) {
            text.textContent = reasons[status] || `The game stopped (status ${status}).`;
            panel.hidden = false;
            newGame.focus();
        },
        hide() {
            panel.hidden = true;
        },
    };
}
