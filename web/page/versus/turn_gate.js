// The keys' way to the game while another player sits at the table (the computer, a friend
// through the relay): the player's keys answer only the player's own questions, one line a
// question, in the order typed. Keys typed while the game works (between a line and its next
// question) or while the room has yet to give the turn wait for the player's next question;
// at a question that is another's, nothing of the player's is sent, and the player is told
// why. With nobody else at the table the keys go on at once, typed ahead as a terminal takes
// them.
//
// In a room of the relay the gate is all that stands between the keys and the game: at the
// player's own question it lets through only what the game takes as one answer, and says why
// it takes nothing else.
//
// No DOM: keys in, text for the game out (pass), and what the player is to be told (told).
import { endOfInput, eraseLine } from "../terminal/keys.js";
import { largest, smallest, takesLine } from "./relay_room.js";

// What ends a line for the game: Enter (as typed or pasted) and Ctrl-D.
const lineEnd = /[\r\n\x04]/;
// Keys that edit a line, let through in a room with the digits and the minus sign.
const editing = new Set(["\x7f", "\b", eraseLine]);

// Why a key typed in a room goes nowhere, or null when it is taken; line: the line typed so far.
export function roomRefusal(key, line) {
    if (key === "\r" || key === "\n") {
        if (line === "") {
            return "Type a number, then Enter.";
        }
        return takesLine(line) ? null
            : `Only a number from ${smallest} to ${largest} answers: Backspace, then a number.`;
    }
    if (/[0-9-]/.test(key) || editing.has(key)) {
        return null;
    }
    return "In a room only numbers are typed.";
}

// The turns: nobody else plays, the player's question, keys wait; any other value is the
// words that say whose turn it is ("Your friend's turn").
export const free = "free";
export const mine = "mine";
export const hold = "hold";

export class TurnGate {
    // pass(text): keys for the game, in order. told(words, text): at another's turn, the keys
    // not sent (text, "" when none was waiting) and the words of whose turn it is.
    constructor({ pass, told = () => {} }) {
        Object.assign(this, { pass, told });
        // The room this screen plays in, null outside one: {lineTyped() (the line typed so
        // far), held() (the answer before is held: the player's goes to the room alone),
        // answerHeld(line), say(why) (why a key was not taken; null: nothing to say)}.
        this.room = null;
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
                if (this.give(keys) === false && line && this.spent) {
                    // Not given: the question is still the player's.
                    this.spent = false;
                    this.turn = mine;
                }
            }
        } finally {
            this.feeding = false;
        }
    }

    // Keys for the game: outside a room as they are; in one, only what the game takes as one
    // answer, each key not taken said. False when a line end typed was not given to the game.
    give(keys) {
        const room = this.room;
        if (room === null) {
            this.pass(keys);
            return true;
        }
        let given = true;
        for (const key of keys) {
            const why = roomRefusal(key, room.lineTyped());
            if (why !== null) {
                room.say(why);
                given = !lineEnd.test(key);
                continue;
            }
            room.say(null);
            if (key !== "\r" && key !== "\n") {
                this.pass(key);
            } else if (room.held()) {
                room.answerHeld(room.lineTyped());
            } else {
                this.pass("\r");
            }
        }
        return given;
    }

    // The player's own end of input (End), even while another's answer is on its way; in a
    // room, where it is no answer, said so at the player's own question.
    end() {
        if (this.room === null) {
            this.pass(endOfInput);
        } else if (this.turn === mine) {
            this.give(endOfInput);
        }
    }

    // A new game: nothing typed for the last one waits.
    clear() {
        this.pending = "";
    }
}
