// Who sits at the table and whose turn it is: a friend through the relay's room, else the
// computer at each fight's second hero, else nobody but the player. The keys go to the game
// through the turn's gate (TurnGate), the one thing between them: at once with nobody else at
// the table, else one line at each of the player's own questions (in a room, only what the
// game takes as an answer); at another's, the answers say whose turn it is and take no tap.
import { TurnGate, free, hold, mine } from "./turn_gate.js";

// The words while the computer works out its answer.
const computerChoosing = "The computer is choosing\u2026";

// root: the page's root element (its data-turn-idle says another's turn to the stylesheet).
// Seated (seat()) with: state, the game's (GameState); room, the relay's room (play_friend.js:
// its turn(), playing, keys, playerOf()); computer, the computer's part (versus_computer.js);
// pass(text),
// keys for the game;
// told(words, text), another's turn said (null: the player's again), with keys not sent;
// playersChanged(), told as who plays which fighter may have changed. Whatever changes
// before it is seated is taken when it is.
export function createTable(root) {
    let seats = null;
    let shown = null;
    // Keys typed before the table is seated wait for it.
    const gate = new TurnGate({ pass: (text) => seats.pass(text),
                                told: (words, text) => seats.told(words, text) });
    gate.set(hold);

    // Whose turn it is, for the keys and the answers: another's (its words), the player's own
    // ("mine"), keys held until it is known ("hold"), or nobody else at the table ("free").
    function turn() {
        const { room, computer, state } = seats;
        const inRoom = room.turn();
        if (inRoom !== null) {
            return inRoom;
        }
        if (!computer.state().on) {
            return free;
        }
        if (!state.waits) {
            return hold;
        }
        return computer.state().answering ? computerChoosing : mine;
    }

    function changed() {
        if (seats === null) {
            return;
        }
        const { room, computer } = seats;
        computer.inRoom(room.whoPlays());
        gate.room = room.playing ? room.keys : null;
        gate.set(turn());
        const idle = String(gate.others);
        if (root.dataset.turnIdle !== idle) {
            root.dataset.turnIdle = idle;
        }
        if (!gate.others) {
            seats.told(null);
        }
        // The fighters' players are named anew where the room's role or the toggle changed.
        const players = `${room.state().role} ${computer.state().on}`;
        if (players !== shown) {
            shown = players;
            seats.playersChanged();
        }
    }

    return {
        seat(given) {
            seats = given;
            shown = `${given.room.state().role} ${given.computer.state().on}`;
            changed();
        },
        // Typed keys, on their way to the game.
        type(data) {
            gate.type(data);
        },
        // The player's own end of input (End), whoever's turn it is.
        end() {
            gate.end();
        },
        // Whether typing gives the game one line a question (another is at the table).
        get oneLineAQuestion() {
            return gate.turn !== free;
        },
        changed,
        // Who plays the hero of this slot in the last fight, in words ("you", "your friend",
        // "the computer"): the room's players, else the computer and the player; null where
        // the player plays both, or before the table is seated.
        playerOf(slot) {
            return seats === null ? null
                : seats.room.playerOf(slot) ?? seats.computer.playerOf(slot);
        },
        start() {
            gate.clear();
            changed();
        },
        waiting: changed,
        over: changed,
    };
}
