// What the board shows, kept from the game's events alone: the ten slots, the last fight, its
// strikes and turn. No DOM: events in, state out.
export const slotCount = 10;

export class BoardState {
    constructor() {
        this.reset();
    }

    reset() {
        this.slots = new Array(slotCount).fill(null);
        // The last fight begun: {first, second, winner}; winner null while it runs, 0 when it
        // ended with no winner.
        this.fight = null;
        this.log = [];
        this.turn = 0;
        // The slot just added or changed, and how.
        this.marked = null;
        // Each fighter's Health when the fight began: the full length of its bar.
        this.fightMax = {};
    }

    hero(slot) {
        return slot >= 1 && slot <= slotCount ? this.slots[slot - 1] : null;
    }

    event(event) {
        switch (event.type) {
        case "heroPlaced": {
            const { slot, type, ...fields } = event;
            if (slot >= 1 && slot <= slotCount) {
                this.marked = { slot, how: this.slots[slot - 1] === null ? "added" : "changed" };
                this.slots[slot - 1] = { ...fields, weapon: { ...event.weapon } };
            }
            break;
        }
        case "fightBegun":
            this.fight = { first: event.first, second: event.second, winner: null };
            this.log = [];
            this.turn = 0;
            this.fightMax = {};
            for (const slot of [event.first, event.second]) {
                this.fightMax[slot] = this.hero(slot) ? this.hero(slot).health : 0;
            }
            break;
        case "turnBegun":
            this.turn = event.turn;
            break;
        case "strike":
            this.log.push({ ...event });
            if (this.hero(event.struck)) {
                this.hero(event.struck).health = event.health;
            }
            break;
        case "fightEnded":
            if (this.fight) {
                this.fight.winner = event.winner;
            }
            break;
        case "healthRestored":
            if (this.hero(event.slot)) {
                this.hero(event.slot).health = event.health;
            }
            break;
        }
    }

    // A copy for scripts and tests: {slots, fight, log}.
    snapshot() {
        return structuredClone({ slots: this.slots, fight: this.fight, log: this.log });
    }
}
