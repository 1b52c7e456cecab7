// The keys' way to the game while another player sits at the table (the computer, a friend
// through the relay): the player's keys answer only the player's own questions, one line a
// question, in the order typed. Keys typed while the game works (between a line and its next
// question) or while the room has yet to give the turn wait for the player's next question;
// at a question that is another's, nothing of the player's is sent, and the player is told
// why. With nobody else at the table the keys go on at once, typed ahead as a terminal takes
// them.
//
// No DOM: keys in, text for the game out (pass), and what the player is to be told (told).

// What ends a line for the game: Enter (as typed or pasted) and Ctrl-D.
const lineEnd = /[\r\n\x04]/;

// The turns: nobody else plays, the player's question, keys wait; any other value is the
// words that say whose turn it is ("Your friend's turn").
export const free = "free";
export const mine = "mine";
export const hold = "hold";

export class TurnGate {
    // pass(text): keys for the game, in order; false when the line they end was not given
    // to the game (refused where it went). told(words, text): at another's turn, the keys
    // not sent (text, "" when none was waiting) and the words of whose turn it is.
    constructor({ pass, told = () => {} }) {
        Object.assign(this, { pass, told });
        this.turn = free;
        // Keys typed and not passed yet, in order.
        this.pending = "";
        this.feeding = false;
        // A line was given for the question the page last said was the player's: until the
        // page says the game no longer waits on it, that question is answered.
        this.spent = false;
    }

    // Whether the turn is another's.
    get others() {
        return this.turn !== free && this.turn !== mine && this.turn !== hold;
    }

    set(turn) {
        if (turn === mine && this.spent) {
            return;
        }
        if (turn !== mine) {
            this.spent = false;
        }
        if (turn === this.turn) {
            return;
        }
        this.turn = turn;
        if (this.others) {
            const dropped = this.pending;
            this.pending = "";
            this.told(turn, dropped);
        }
        this.feed();
    }

    type(data) {
        if (data === "") {
            return;
        }
        if (this.others) {
            this.told(this.turn, data);
            return;
        }
        this.pending += data;
        this.feed();
    }

    // Keys that waited go on while the turn lets them: all of them with nobody else at the
    // table, else one line, after which the game's next question says whose turn it is
    // (passing a line changes the turn at once, in set()).
    feed() {
        if (this.feeding) {
            return;
        }
        this.feeding = true;
        try {
            while (this.pending !== "" && (this.turn === free || this.turn === mine)) {
                let keys = this.pending;
                let line = false;
                if (this.turn === mine) {
                    const end = keys.search(lineEnd);
                    if (end >= 0) {
                        keys = keys.slice(0, end + 1);
                        // One line for this question: the next waits for the page to say
                        // whose the next question is (set()), however late the game takes it.
                        line = true;
                        this.turn = hold;
                        this.spent = true;
                    }
                }
                this.pending = this.pending.slice(keys.length);
                if (this.pass(keys) === false && line && this.spent) {
                    // Not given: the question is still the player's.
                    this.spent = false;
                    this.turn = mine;
                }
            }
        } finally {
            this.feeding = false;
        }
    }

    // A new game: nothing typed for the last one waits.
    clear() {
        this.pending = "";
    }
}
