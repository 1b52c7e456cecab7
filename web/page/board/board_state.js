// What the board shows, kept from the game's events alone: the arena's slots (as many as the
// game says it has), the last fight as it went (or the pair refused, and why), its strikes by
// turn, and every fight of the game. No DOM: events in, state out.

const kindOf = (hero) => `${hero.race} ${hero.class}`;

export class BoardState {
    constructor() {
        this.reset();
    }

    // A new game: its arena has as many slots as the last one's, until the game says.
    reset() {
        this.slots = new Array(this.slots ? this.slots.length : 0).fill(null);
        // The last fight asked for: {first, second, winner, refused, health, turn}. winner is
        // null while it runs, 0 when it ended with no winner or was refused; health is
        // [first's, second's] as the fight left them (null when refused); turn is the turn
        // played last (0 when refused).
        this.fight = null;
        // The turns the last fight asked for lasts at most (the game's fight length).
        this.fightTurns = null;
        this.log = [];
        // The fight's heroes as they began it: [{slot, kind, start}] for first and second.
        // A Change after the fight does not rename it, and the bars keep their length.
        this.fighters = null;
        // The fight's strikes by turn: [{turn, strikes: [{strike, fallen}]}]; fallen: the
        // striker was down already (the second hero strikes back in the exchange it falls).
        this.turns = [];
        // Every fight of the game, in order: {first, second, kinds, winner, refused, turn}.
        this.fights = [];
        // The slot just added or changed, and how; kept until the player's next action.
        this.marked = null;
        // The bonus the game waits on: {slot, exchange}, or null.
        this.asked = null;
        // The game is over: it waits on nothing, and a fight it was in stays unfinished.
        this.over = false;
        // The input ended: the game answers every read with nothing and unwinds, writing
        // nothing more; what it does on its way out (a fight played out, a hero built of no
        // numbers) never reaches the screen, so it does not reach the board either.
        this.inputClosed = false;
    }

    inputEnded() {
        this.inputClosed = true;
        this.asked = null;
    }

    gameOver() {
        this.over = true;
        this.asked = null;
    }

    isSlot(n) {
        return Number.isInteger(n) && n >= 1 && n <= this.slots.length;
    }

    hero(slot) {
        return this.isSlot(slot) ? this.slots[slot - 1] : null;
    }

    event(event) {
        if (this.inputClosed) {
            return;
        }
        // Any event ends the wait on a bonus; a bonus's question sets it anew.
        this.asked = null;
        switch (event.type) {
        case "arenaOpened":
            if (Number.isInteger(event.slots) && event.slots >= 0) {
                this.slots = new Array(event.slots).fill(null);
            }
            break;
        case "heroPlaced": {
            const { slot, type, ...fields } = event;
            if (this.isSlot(slot)) {
                this.marked = { slot, how: this.slots[slot - 1] === null ? "added" : "changed" };
                this.slots[slot - 1] = { ...fields, weapon: { ...event.weapon } };
            }
            break;
        }
        case "question":
            // Any question but the main menu's follows the player's choice of a next action:
            // the mark of the last one has said what it had to.
            if (event.kind !== "mainMenu") {
                this.marked = null;
            }
            this.asked = event.kind === "bonus" && this.running()
                ? { slot: event.slot, exchange: event.exchange } : null;
            break;
        case "fightBegun": {
            const { first, second } = event;
            this.fightTurns = event.turns;
            this.fighters = [first, second].map((slot) => {
                const h = this.hero(slot);
                return { slot, kind: h ? kindOf(h) : "", start: h ? h.health : 0 };
            });
            this.fight = { first, second, winner: null, refused: false,
                           health: this.fighters.map((f) => f.start), turn: 0 };
            this.log = [];
            this.turns = [];
            this.marked = null;
            this.fights.push({ first, second, kinds: this.fighters.map((f) => f.kind),
                               winner: null, refused: false, turn: 0 });
            break;
        }
        case "fightRefused":
            this.fight = { first: event.first, second: event.second, winner: 0, refused: true,
                           health: null, turn: 0 };
            this.log = [];
            this.turns = [];
            this.fighters = null;
            this.marked = null;
            this.fights.push({ first: event.first, second: event.second, kinds: null, winner: 0,
                               refused: true, turn: 0, why: this.refusal(event) });
            break;
        case "turnBegun":
            if (this.running()) {
                this.fight.turn = event.turn;
                this.lastFight().turn = event.turn;
                this.turns.push({ turn: event.turn, strikes: [] });
            }
            break;
        case "strike": {
            this.log.push({ ...event });
            if (this.hero(event.struck)) {
                this.hero(event.struck).health = event.health;
            }
            if (!this.running()) {
                break;
            }
            const side = (slot) => (slot === this.fight.first ? 0 : 1);
            const fallen = this.fight.health[side(event.striker)] <= 0;
            this.fight.health[side(event.struck)] = event.health;
            // The game begins each turn before its strikes.
            this.turns[this.turns.length - 1].strikes.push({ strike: { ...event }, fallen });
            break;
        }
        case "fightEnded":
            if (this.running()) {
                this.fight.winner = event.winner;
                this.lastFight().winner = event.winner;
            }
            break;
        case "healthRestored":
            // The slots get their Health back; the fight keeps what it left.
            if (this.hero(event.slot)) {
                this.hero(event.slot).health = event.health;
            }
            break;
        }
    }

    // A refused pair has its outcome (winner 0) at once: it never runs.
    running() {
        return this.fight !== null && this.fight.winner === null;
    }

    lastFight() {
        return this.fights[this.fights.length - 1];
    }

    // Why the game refused a pair, as it says: the fault it found and the number at fault.
    refusal({ why, slot }) {
        switch (why) {
        case "noSlot":
            return `there is no slot ${slot}`;
        case "noHero":
            return `slot ${slot} holds no hero`;
        case "sameSlot":
            return "a hero cannot fight itself";
        }
        return "the game refused them";
    }

    // The fight's outcome in a sentence, or null while none has one.
    result() {
        const f = this.fight;
        if (f === null || f.winner === null) {
            return null;
        }
        if (f.refused) {
            return `Slots ${f.first} and ${f.second} cannot fight: ${this.lastFight().why}.`;
        }
        const [a, b] = this.fighters.map((x) => `slot ${x.slot} (${x.kind})`);
        if (f.winner === 0) {
            return `No winner after ${this.fightTurns} turns: ${a} and ${b} both stand.`;
        }
        const turns = f.turn === 1 ? "in the first turn" : `in turn ${f.turn}`;
        if (f.health[0] <= 0 && f.health[1] <= 0) {
            return `Both fall ${turns}; ${b}, the second hero, is the winner.`;
        }
        const [won, lost] = f.winner === f.first ? [a, b] : [b, a];
        return `${won[0].toUpperCase()}${won.slice(1)} beats ${lost} ${turns}.`;
    }

    // A copy for scripts and tests: {slots, fight, log}.
    snapshot() {
        return structuredClone({ slots: this.slots, fight: this.fight, log: this.log });
    }
}
