// The game as its events left it, folded once for every part of the page that reads it (the
// board, the fight strip, the answers, the computer, the rematch's recipes, the relay's room):
// the arena's slots (as many as the game says it has), the question it asked last with every
// field it sent, the kind of the hero being built, the last fight as it went (or the pair
// refused, and why), its strikes by turn, every fight of the game, the computer's reason for
// the answer it owes; and the game's life around them: whether it waits for a line, the texts
// it read for its question, its exit status. No DOM: events in, state out.

import { capitalized } from "./capitalized.js";

const kindOf = (hero) => `${hero.race} ${hero.class}`;

// Why the game refused a pair, as it says: the fault it found and the number at fault.
export function refusal({ why, slot }) {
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

// A copy of a value the game sent (its events are JSON: objects, arrays, texts, numbers), made
// by hand: structuredClone at each event cost a kept game's replay a quarter of its time.
function copied(value) {
    if (Array.isArray(value)) {
        return value.map(copied);
    }
    if (value !== null && typeof value === "object") {
        const copy = {};
        for (const key of Object.keys(value)) {
            copy[key] = copied(value[key]);
        }
        return copy;
    }
    return value;
}

// The fields of an event, without its type, each a copy.
function fieldsOf(event) {
    const fields = {};
    for (const key of Object.keys(event)) {
        if (key !== "type") {
            fields[key] = copied(event[key]);
        }
    }
    return fields;
}

export class GameState {
    constructor() {
        // The menus that choose the game's next action, as the game asked them last (in this
        // game or one before: they are the game's own): by kind, {choices, actions}, actions
        // the answer of each action by its name ({add, change, fight, exit}).
        this.menus = {};
        this.start();
    }

    // A new game: its arena has as many slots as the last one's, until the game says.
    start() {
        this.slots = new Array(this.slots ? this.slots.length : 0).fill(null);
        // The last question the game asked, with every field of its event (kind; a bonus's
        // slot, exchange, bonus, choices and computer, true where it is the fight's second
        // hero's; a menu's choices), null before the first and once the game is over.
        this.question = null;
        // The texts the game read since that question (a blank line read on past, the rest of
        // a paste).
        this.reads = 0;
        // The kind of the hero being built, as the game told it (kindChosen: its race, class,
        // the sum of Streinght, Agility and Magic, and what the kind adds), null between heroes.
        this.kind = null;
        // The game's reason for the answer the computer owes (its computerChoice event), null
        // until it gives one for the question asked.
        this.computerChoice = null;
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
        // Every fight of the game, in order: {first, second, kinds, winner, refused, turn}, a
        // refused pair's also why, in words.
        this.fights = [];
        // The slot just added or changed, and how; kept until the player's next action.
        this.marked = null;
        // The bonus the game waits on in the running fight: {slot, exchange}, or null.
        this.asked = null;
        // The game waits for a line not typed yet, with everything it wrote on the screen.
        this.waits = false;
        // The game is over: it waits on nothing, and a fight it was in stays unfinished.
        this.finished = false;
        // The game's exit status once it is over; null while it runs or another is asked for.
        this.status = null;
        // The input ended: the game answers every read with nothing and unwinds, writing
        // nothing more; what it does on its way out (a fight played out, a hero built of no
        // numbers) never reaches the screen, so it does not reach the board either.
        this.inputClosed = false;
    }

    isSlot(n) {
        return Number.isInteger(n) && n >= 1 && n <= this.slots.length;
    }

    hero(slot) {
        return this.isSlot(slot) ? this.slots[slot - 1] : null;
    }

    // The hero of a slot as the player knows it ("Elf Wizard"), null for an empty slot or
    // none of the arena's.
    heroName(slot) {
        const hero = this.hero(slot);
        return hero === null ? null : kindOf(hero);
    }

    event(event) {
        if (event.type === "question") {
            // Told again when the same read starts over: a question of its own all the same.
            this.question = fieldsOf(event);
            this.question.kind = String(event.kind);
            this.reads = 0;
            this.computerChoice = null;
            const { actions, choices } = this.question;
            if (actions !== null && typeof actions === "object") {
                this.menus[this.question.kind] = copied({ choices, actions });
            }
        } else if (event.type === "computerChoice") {
            this.computerChoice = fieldsOf(event);
        }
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
        case "kindChosen":
            this.kind = { ...fieldsOf(event), race: String(event.race), class: String(event.class) };
            break;
        case "heroPlaced": {
            const { slot, ...fields } = fieldsOf(event);
            this.kind = null;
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
                               refused: true, turn: 0, why: refusal(event) });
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

    // A text the game read, for the question it asked last.
    read() {
        this.reads += 1;
    }

    // The game read the end of its input.
    inputEnded() {
        this.inputClosed = true;
        this.asked = null;
    }

    // The game starts or stops waiting for a line not typed yet.
    waiting(waiting) {
        this.waits = waiting;
    }

    // The game is over, with its exit status: it asks nothing more.
    over(status) {
        this.finished = true;
        this.status = status;
        this.waits = false;
        this.asked = null;
        this.question = null;
    }

    // Another game is asked for in this one's place: this one is over no more.
    replaced() {
        this.status = null;
    }

    // A refused pair has its outcome (winner 0) at once: it never runs.
    running() {
        return this.fight !== null && this.fight.winner === null;
    }

    lastFight() {
        return this.fights[this.fights.length - 1];
    }

    // The fight running, {first, second}, else null (before one, or once it is over).
    fightRunning() {
        return this.running() ? { first: this.fight.first, second: this.fight.second } : null;
    }

    // The bonus the game asks of the running fight's second hero (its `computer`): the
    // question the computer, or a friend in a room, answers.
    secondHerosBonus() {
        const q = this.question;
        return q !== null && q.kind === "bonus" && q.computer === true;
    }

    // The answer of a menu's action ("mainMenu", "change"), a whole number, or null where the
    // game has not named it; with its text in the menu, {answer, text} (text "" for none).
    action(menu, name) {
        const told = this.menus[menu];
        const answer = told ? told.actions[name] : undefined;
        if (!Number.isInteger(answer)) {
            return null;
        }
        const choice = Array.isArray(told.choices)
            ? told.choices.find((c) => c && c.answer === answer) : undefined;
        return { answer, text: typeof choice?.text === "string" ? choice.text : "" };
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
        return `${capitalized(won)} beats ${lost} ${turns}.`;
    }

    // The question for scripts and tests: {kind}, for a bonus {kind, slot, exchange}, or null.
    questionAsked() {
        if (this.question === null) {
            return null;
        }
        const { kind, slot, exchange } = this.question;
        return kind === "bonus" ? { kind, slot, exchange } : { kind };
    }

    // A copy for scripts and tests: {slots, fight, log, question}.
    snapshot() {
        return { ...structuredClone({ slots: this.slots, fight: this.fight, log: this.log }),
                 question: this.questionAsked() };
    }
}
