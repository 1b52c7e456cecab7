// A room of the relay as one screen takes part in it: the room's lines against the lines this
// screen's game was given, whose turn it is, and what the page is to do as the relay's
// messages come. No DOM, no socket: messages and the game's waits in, actions out.
//
// The host answers every question but the second hero's bonus, which is the guest's; the host's
// page tells the relay whose each question is, the guest's page whose it sees, and a player may
// type only when the relay and the player's own copy of the game agree that it is their turn. A host's bonus answer that the
// guest is not to see yet is "held": the guest's and watchers' games are given a stand-in for
// it, shown masked, so that they come to the guest's question, and are played again from the
// room's lines once both answers are in.

// The relay's protocol, written once for the relay and the page: its patterns, the numbers a
// line may hold, the close codes.
import protocol from "../../../relay/protocol.json" with { type: "json" };

const whole = (pattern) => new RegExp(`^(?:${pattern})$`);

// A line a player may send in a room: one decimal number (what the game reads), as the relay
// takes it.
export const lineText = whole(protocol.patterns.number);
// The numbers the game reads as an answer: its 32-bit range. A number beyond it the game
// refuses and asks again, which in a room would let the next line go on out of its turn.
export const [smallest, largest] = protocol.numberRange;
// The codes a relay closes a screen's connection with.
export const closeCodes = protocol.close;
const roomCode = whole(protocol.patterns.room);

// Whether a line (without its line end) is one the game takes as one answer.
export function takesLine(text) {
    if (!lineText.test(text)) {
        return false;
    }
    const number = Number(text);
    return number >= smallest && number <= largest;
}
// What a held answer's stand-in gives the game, and how its echo shows (each character).
export const standIn = "0\n";
export const mask = "*";

const exchanges = new Set(protocol.exchanges);

// The relay's address: the page's ?relay=ws://HOST:PORT, else the site's own host at /relay
// (null for a page opened from disk, which has no host).
export function relayAddress(location) {
    const given = new URLSearchParams(location.search).get("relay");
    if (given !== null) {
        return /^wss?:\/\/[^\s/?#]+(\/[^\s?#]*)?$/.test(given) ? given : null;
    }
    if (!/^https?:$/.test(location.protocol)) {
        return null;
    }
    return `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/relay`;
}

// The room's code in the page's address (?room=...), or null: 128 random bits, after the name
// of the relay that holds it and a dot where there are several.
export function roomIn(location) {
    const code = new URLSearchParams(location.search).get("room") ?? "";
    return roomCode.test(code) ? code : null;
}

// The link that opens this room, with the relay the page was given, if any.
export function roomLink(location, code) {
    // Set in the place of any room there was, and of every other.
    const params = new URLSearchParams(location.search);
    params.set("room", code);
    return `${location.origin === "null" ? location.protocol + "//" : location.origin}` +
        `${location.pathname}?${params.toString()}`;
}

// The relay's address for a screen of a room: the room's code in it too, for a load
// balancer in front of several relays to route by.
export function socketAddress(relay, code) {
    if (code === null) {
        return relay;
    }
    return `${relay}${relay.includes("?") ? "&" : "?"}room=${encodeURIComponent(code)}`;
}

// Whose question the game waits on, from the game's state (its question as the game asked
// it): the running fight's second hero's bonus (the question's `computer`) is the guest's,
// everything else the host's.
export function ownerOf({ question }) {
    return question && question.kind === "bonus" && question.computer === true ? "guest"
                                                                               : "host";
}

function sameLines(a, b) {
    return a.length === b.length && a.every((line, i) => line === b[i]);
}

export class RelayRoom {
    constructor() {
        this.role = null;
        this.code = null;
        // The lines every screen of the room has, as far as this one knows.
        this.lines = [];
        // Lines given to this screen's game (its own, the room's, a stand-in).
        this.given = 0;
        // Lines given by the room and not yet through the typing (they come back as sent).
        this.inFlight = 0;
        // The index of a held answer's stand-in given to the game, or null.
        this.standIn = null;
        // An answer sent while an answer before it is held: the game gets it with the room's.
        this.answered = false;
        // The relay's turn {n, who}, and the game's wait {n, who, exchange}, null when none.
        this.turn = null;
        this.wait = null;
        this.over = false;
        this.asked = null;
        // The index of an answer the relay holds back, and of a line another's page gave for
        // this player's question (never played here); null when none.
        this.heldAt = null;
        this.claim = null;
        this.peers = { host: false, guest: false, watchers: 0 };
    }

    get playing() {
        return this.role !== null;
    }

    // The player may type: the game waits on their question and the relay says so too.
    get canType() {
        const { wait, turn } = this;
        return !this.answered && wait !== null && turn !== null && wait.n === turn.n &&
            wait.who === this.role && turn.who === this.role;
    }

    // Whose turn it is, for the screen: "host", "guest", "over" or null (nothing asked yet).
    get whoseTurn() {
        if (this.over) {
            return "over";
        }
        if (this.wait !== null) {
            return this.wait.who;
        }
        return this.turn === null ? null : this.turn.who;
    }

    // The relay's messages; each returns the actions for the page, in order:
    //   {send}          a message for the relay
    //   {restart}       play the game again from these lines (and keep them)
    //   {type}          type this line for the game, as the keyboard would
    //   {hidden}        type this line for the game with its echo masked, unkept
    //   {error}         the relay refused something of ours, in its words
    //   {claimed}       another's page gave a line for this player's question (its index)
    // given: the lines this screen's game has been given so far (kept).
    message(message, given) {
        switch (message.t) {
        case "welcome":
            return this.welcome(message, given);
        case "lines":
            return this.take(message.n, message.lines);
        case "held":
            return this.held(message.n);
        case "turn":
            this.turn = { n: message.n, who: message.who };
            return [];
        case "peers":
            this.peers = { host: !!message.host, guest: !!message.guest,
                           watchers: Number(message.watchers) || 0 };
            return [];
        case "error":
            // Whatever of ours the relay refused, the room's lines are the game.
            return this.playing ? [{ error: String(message.why) }, { rejoin: true }]
                                : [{ error: String(message.why) }];
        default:
            return [];
        }
    }

    welcome({ room, role, lines, held, turn }, given) {
        // A stand-in the game was given is not among the lines kept: the game goes again.
        const hadStandIn = this.standIn !== null;
        this.code = room;
        this.role = role;
        this.lines = lines.slice();
        this.turn = turn;
        this.inFlight = 0;
        this.standIn = null;
        this.answered = false;
        this.asked = null;
        this.heldAt = Number.isInteger(held) ? held : null;
        this.claim = null;
        const actions = [];
        if (hadStandIn || !sameLines(given, lines)) {
            actions.push({ restart: lines.slice() });
        }
        this.given = lines.length;
        // The game's wait, if it waits, is to be told again (waiting()), for these lines; an
        // answer held at the room's end is given its stand-in there.
        this.wait = null;
        return actions;
    }

    held(n) {
        this.heldAt = n;
        return this.feed();
    }

    take(n, lines) {
        if (n > this.lines.length) {
            // Lines missed: the relay's whole room is asked for again.
            return [{ rejoin: true }];
        }
        this.lines.splice(n, lines.length, ...lines);
        if (this.standIn !== null && this.standIn < this.lines.length) {
            this.standIn = null;
            this.heldAt = null;
            this.answered = false;
            this.given = this.lines.length;
            this.inFlight = 0;
            return [{ restart: this.lines.slice() }];
        }
        return this.feed();
    }

    // The room's next line (or a held answer's stand-in) for this screen's game, once the game
    // waits on it: so that this screen's own copy of the game says whose question each line
    // answers, and a line for this player's own question that this player did not give is
    // never played here.
    feed() {
        const { wait, given } = this;
        if (wait === null || wait.n !== given || this.standIn !== null) {
            return [];
        }
        if (given < this.lines.length) {
            if (wait.who === this.role) {
                this.claim = given;
                return [{ claimed: given }];
            }
            this.given++;
            this.inFlight++;
            this.wait = null;
            return [{ type: this.lines[given] }];
        }
        if (this.heldAt === given) {
            this.standIn = given;
            this.given++;
            this.wait = null;
            return [{ hidden: standIn }];
        }
        return [];
    }

    // Another's page claims a question this screen's game says is this player's: by a turn
    // named for it, or a line given for it. Null when none is claimed.
    get claimed() {
        const { wait, turn } = this;
        if (this.claim !== null) {
            return this.claim;
        }
        if (wait !== null && turn !== null && this.role !== "watcher" && wait.n === turn.n &&
            wait.who === this.role && turn.who !== this.role && turn.who !== "none" &&
            turn.who !== "disputed") {
            return wait.n;
        }
        return null;
    }

    // A line this screen's typing sent the game: the room's coming through, or the player's
    // own, for the relay.
    sent(line) {
        if (this.inFlight > 0) {
            this.inFlight--;
            return [];
        }
        const n = this.given++;
        if (n === this.lines.length) {
            this.lines.push(line);
        }
        return [{ send: { t: "line", n, text: line } }];
    }

    // The player's answer while the answer before it is held: it goes to the relay only; the
    // game takes both once the room has them.
    answerHeld(text) {
        this.answered = true;
        return [{ send: { t: "line", n: this.given, text: `${text}\n` } }];
    }

    // The game waits on a question (state: the game's, GameState), or no longer.
    waiting(waiting, state) {
        if (!waiting) {
            this.wait = null;
            return [];
        }
        this.over = false;
        const { question } = state;
        const exchange = question && question.kind === "bonus" && exchanges.has(question.exchange)
            ? question.exchange : "";
        this.wait = { n: this.given, who: ownerOf(state), exchange };
        return [...this.ask(this.wait.n, this.wait.who, exchange), ...this.feed()];
    }

    ended() {
        this.over = true;
        this.wait = null;
        return this.ask(this.given, "none", "");
    }

    // The players' pages say whose each question is as each sees it: the host's word sets
    // the turn, the guest's checks it (the relay lets nobody answer a question the two pages
    // disagree on, its turn "disputed").
    ask(n, who, x) {
        if ((this.role !== "host" && this.role !== "guest") ||
            (this.asked && this.asked.n === n && this.asked.who === who)) {
            return [];
        }
        this.asked = { n, who };
        return [{ send: { t: "ask", n, who, x } }];
    }
}
