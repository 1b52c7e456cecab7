// The panel shown when a game is over: why, each hero's wins and the champion, the game's
// fights and how each ended, New game and a rematch (the same heroes in the same slots).
import { capitalized } from "./capitalized.js";
import { tally, wins } from "./tally.js";

const reasons = { 0: "You chose Exit.", 1: "The input ended." };
const endedHere = "You ended the game.";

// One fight of the game in words: [the pair, how it ended]. fight: as GameState keeps them.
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

// The reason a game is over, in the player's words: ended says the player ended it (End).
export function reason(status, ended = false) {
    if (status === 1 && ended) {
        return endedHere;
    }
    return reasons[status] || `The game stopped (status ${status}).`;
}

// panel: #game-over, with #game-over-text, #game-over-fights, #new-game and
// [data-action=rematch]; onNewGame(), onRematch(): told of a press. The panel is shown once a
// game is over, of the game's state (GameState); endedHere(): the player ended the game (End);
// canRematch(): the game's heroes can be built again; focus(): New game takes the focus (for
// a keyboard's Enter; a touch page leaves it); place(after): the kept game's controls go after
// the panel's last button, or back to their place with null.
export function createGameOver(panel, { onNewGame, onRematch, state, endedHere = () => false,
                                        canRematch = () => false, focus = () => true,
                                        place = () => {} }) {
    const text = panel.querySelector("#game-over-text");
    const list = panel.querySelector("#game-over-fights");
    const newGame = panel.querySelector("#new-game");
    const rematch = panel.querySelector('[data-action="rematch"]');
    const document = panel.ownerDocument;
    newGame.addEventListener("click", onNewGame);
    rematch.addEventListener("click", onRematch);

    function element(tag, textContent = "") {
        const e = document.createElement(tag);
        e.textContent = textContent;
        return e;
    }

    function tallyPart(fights) {
        const { rows, champion } = tally(fights);
        if (rows.length === 0) {
            return [];
        }
        const heading = element("h2", champion
            ? `Champion: ${capitalized(champion.name)}, `
              + `${wins(champion.wins)}` : "No champion: no hero won more than the others");
        heading.className = "champion";
        // A table of the heroes and their wins, the champion first.
        const table = element("table");
        table.className = "tally";
        const head = element("tr");
        head.append(element("th", "Hero"), element("th", "Wins"), element("th", "Fights"));
        head.querySelectorAll("th").forEach((th) => th.setAttribute("scope", "col"));
        table.append(head);
        for (const row of rows) {
            const tr = element("tr");
            const name = element("th", capitalized(row.name));
            name.setAttribute("scope", "row");
            tr.append(name, element("td", String(row.wins)), element("td", String(row.fights)));
            table.append(tr);
        }
        return [heading, table];
    }

    // status: the game's exit status; fights: the game's fights, in order; ended: the player
    // ended the game (End); canRematch: the game's heroes can be built again; focus: New game
    // takes the focus (for a keyboard's Enter; a touch page leaves it).
    function show(status, fights = [],
                  { ended = false, canRematch = false, focus: focused = true } = {}) {
        text.textContent = reason(status, ended);
        const heading = element("h2", fights.length ? "This game's fights"
                                                    : "No fight this game.");
        const items = fights.map((fight) => {
            const [pair, outcome] = fightLine(fight);
            const item = element("li");
            item.append(element("strong", pair), `: ${outcome}`);
            if (fight.refused) {
                item.className = "refused-pair";
            }
            return item;
        });
        const ol = element("ol");
        ol.append(...items);
        list.replaceChildren(...tallyPart(fights), heading, ...(items.length ? [ol] : []));
        rematch.hidden = !canRematch;
        panel.hidden = false;
        if (focused) {
            newGame.focus({ preventScroll: true });
        }
        // The panel has its box (the controls') to itself: its beginning first, whatever
        // was scrolled to there before.
        if (panel.parentElement) {
            panel.parentElement.scrollTop = 0;
        }
    }

    // Away while a game plays, and the kept game's controls back in their place.
    function away() {
        panel.hidden = true;
        place(null);
    }

    return {
        show,
        hide() {
            panel.hidden = true;
        },
        start: away,
        replaced: away,
        over(status) {
            show(status, structuredClone(state.fights),
                 { ended: endedHere(), canRematch: canRematch(), focus: focus() });
            place(rematch);
        },
        dispose() {
            newGame.removeEventListener("click", onNewGame);
            rematch.removeEventListener("click", onRematch);
        },
    };
}
