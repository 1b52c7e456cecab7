// The panel shown when a game is over: why, the game's fights and how each ended, and New
// game.
const reasons = { 0: "You chose Exit.", 1: "The input ended." };

// One fight of the game in words: [the pair, how it ended]. fight: as BoardState keeps them.
export function fightLine(fight) {
    const side = (slot, kind) => (kind ? `slot ${slot} ${kind}` : `slot ${slot}`);
    const pair = fight.kinds
        ? `Slot ${side(fight.first, fight.kinds[0]).slice(5)} against `
          + side(fight.second, fight.kinds[1])
        : `Slots ${fight.first} and ${fight.second}`;
    const turns = fight.turn === 1 ? "1 turn" : `${fight.turn} turns`;
    const outcome = fight.refused ? `refused (${fight.why})`
        : fight.winner === null ? `unfinished: the game ended in turn ${fight.turn}`
        : fight.winner === 0 ? `no winner after ${turns}`
        : `slot ${fight.winner} won in ${turns}`;
    return [pair, outcome];
}

export function createGameOver(panel, onNewGame) {
    const text = panel.querySelector("#game-over-text");
    const list = panel.querySelector("#game-over-fights");
    const newGame = panel.querySelector("#new-game");
    const document = panel.ownerDocument;
    newGame.addEventListener("click", onNewGame);
    return {
        // status: the game's exit status; fights: the game's fights, in order.
        show(status, fights = []) {
            text.textContent = reasons[status] || `The game stopped (status ${status}).`;
            const heading = document.createElement("h2");
            heading.textContent = fights.length ? "This game's fights" : "No fight this game.";
            const items = fights.map((fight) => {
                const [pair, outcome] = fightLine(fight);
                const item = document.createElement("li");
                const strong = document.createElement("strong");
                strong.textContent = pair;
                item.append(strong, `: ${outcome}`);
                if (fight.refused) {
                    item.className = "refused-pair";
                }
                return item;
            });
            const ol = document.createElement("ol");
            ol.append(...items);
            list.replaceChildren(heading, ...(items.length ? [ol] : []));
            panel.hidden = false;
            newGame.focus();
        },
        hide() {
            panel.hidden = true;
        },
    };
}
