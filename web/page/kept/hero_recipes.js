// How each slot's hero was built, as the lines that answered its questions: the race's, the
// class's, the Streinght's and the Agility's. A rematch types them again after Change and the
// slot, for a new game with the same heroes in the same slots. No DOM: the game's questions
// (as the game's state, GameState, keeps them), the texts it reads and the heroes it places
// in; lines out.
//
// A question's answer is known when the game read exactly one whole line for it; a hero whose
// answers came otherwise (a paste read at once, two numbers on one line, a blank line read on
// past, a word dropped and the question asked again) is not known, and a game with such a hero
// has no rematch.
const parts = ["race", "class", "streinght", "agility"];

export class HeroRecipes {
    // game: the game's state, told of the game's life before this is.
    constructor({ game }) {
        this.game = game;
        this.start();
    }

    // A new game.
    start() {
        // By slot: the hero's lines, or null for a hero whose lines are not known.
        this.slots = new Map();
        // The hero being built: its lines by question, or null when one is not known.
        this.building = null;
    }

    event(event) {
        if (event.type === "question" && this.game.question.kind === "race") {
            this.building = {};
        } else if (event.type === "heroPlaced") {
            this.placed(event.slot);
        }
    }

    // A text the game read, for the question asked last: none where the game read another
    // text for it before.
    read(text) {
        const game = this.game;
        const asked = game.reads === 1 && game.question !== null ? game.question.kind : null;
        if (this.building === null) {
            return;
        }
        // A read with no question named (the game reading on past a blank line for the
        // question before), one that is no whole line, or a question asked again: the hero's
        // lines are not known.
        if (!parts.includes(asked) || text.indexOf("\n") !== text.length - 1 ||
            asked in this.building) {
            this.building = null;
            return;
        }
        this.building[asked] = text;
    }

    placed(slot) {
        const b = this.building;
        this.slots.set(slot, b !== null && parts.every((p) => p in b)
            ? parts.map((p) => b[p]) : null);
        this.building = null;
    }

    // The lines of a new game with the same heroes in the same slots, at the main menu
    // (Change, the slot, the hero's answers), null when a hero's lines are not known, there is
    // no hero, or the game has not said which answer of its main menu is Change.
    rematch() {
        const change = this.game.action("mainMenu", "change");
        if (this.slots.size === 0 || change === null) {
            return null;
        }
        const lines = [];
        for (const slot of [...this.slots.keys()].sort((a, b) => a - b)) {
            const recipe = this.slots.get(slot);
            if (recipe === null) {
                return null;
            }
            lines.push(`${change.answer}\n`, `${slot}\n`, ...recipe);
        }
        return lines;
    }
}
