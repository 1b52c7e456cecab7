// The question the game asks, kept from its events alone, and the answers a player can give
// it in a tap: the menus' entries and the bonus's answers in the game's own words, the slots
// (as many as the game's arena has) with their heroes. No DOM: events in, the question and its
// answers out.
const slotKinds = new Set(["slotToChange", "firstHero", "secondHero"]);
// The questions whose answers the game's event lists.
const listedKinds = new Set(["mainMenu", "fightMenu", "race", "class", "bonus"]);
const exchanges = new Set(["direct", "special", "magic"]);

// What each question is, said above its answers.
const captions = {
    mainMenu: "Choose action",
    fightMenu: "Choose action",
    race: "Race",
    class: "Class",
    slotToChange: "Slot to change or fill",
    firstHero: "First hero to fight",
    secondHero: "Second hero to fight",
    streinght: "Type the Streinght, then Enter",
    agility: "Type the Agility, then Enter",
};
const exchangeNames = { direct: "Direct", special: "Special", magic: "Magic" };

// A question's answers as the event lists them, those that are whole answers with a text.
function listedChoices(choices) {
    if (!Array.isArray(choices)) {
        return [];
    }
    return choices.filter((c) => c && Number.isInteger(c.answer) && typeof c.text === "string")
        .map((c) => ({ answer: c.answer, text: c.text }));
}

export class QuestionState {
    constructor() {
        this.reset();
    }

    // A new game: its arena has as many slots as the last one's, until the game says.
    reset() {
        // The latest read the game named: {kind, choices} or for a bonus {kind, slot,
        // exchange, bonus, choices}; null before the first and once the game is over.
        this.asked = null;
        // Each slot's hero as the player knows it ("Elf Wizard"), null while empty.
        this.heroes = new Array(this.heroes ? this.heroes.length : 0).fill(null);
    }

    isSlot(n) {
        return Number.isInteger(n) && n >= 1 && n <= this.heroes.length;
    }

    event(event) {
        switch (event.type) {
        case "arenaOpened":
            if (Number.isInteger(event.slots) && event.slots >= 0) {
                this.heroes = new Array(event.slots).fill(null);
            }
            break;
        case "question": {
            const asked = { kind: String(event.kind) };
            if (asked.kind === "bonus") {
                asked.slot = event.slot;
                asked.exchange = event.exchange;
                asked.bonus = event.bonus;
            }
            if (listedKinds.has(asked.kind)) {
                asked.choices = listedChoices(event.choices);
            }
            this.asked = asked;
            break;
        }
        case "heroPlaced":
            if (this.isSlot(event.slot)) {
                this.heroes[event.slot - 1] = `${event.race} ${event.class}`;
            }
            break;
        }
    }

    // The game is over: it asks nothing more.
    over() {
        this.asked = null;
    }

    // The question for scripts and tests: {kind}, for a bonus {kind, slot, exchange}, or null.
    snapshot() {
        if (this.asked === null) {
            return null;
        }
        const { kind, slot, exchange } = this.asked;
        return kind === "bonus" ? { kind, slot, exchange } : { kind };
    }

    // The answers to the question asked, each {answer, text} (a slot's also {empty}); none
    // where the answer is a number of the player's own (Streinght, Agility) or nothing is asked.
    answers() {
        const asked = this.asked;
        if (asked === null) {
            return [];
        }
        if (listedKinds.has(asked.kind)) {
            return asked.choices.map((c) => ({ ...c }));
        }
        if (slotKinds.has(asked.kind)) {
            return this.heroes.map((hero, i) => ({ answer: i + 1, text: hero || "empty",
                                                   empty: hero === null }));
        }
        return [];
    }

    // What the answers are for, in a few words.
    caption() {
        const asked = this.asked;
        if (asked === null) {
            return "";
        }
        if (asked.kind === "bonus") {
            const hero = this.isSlot(asked.slot) ? this.heroes[asked.slot - 1] : null;
            const exchange = exchanges.has(asked.exchange) ? exchangeNames[asked.exchange]
                                                           : String(asked.exchange);
            return `${exchange} exchange: +${asked.bonus} bonus for ${asked.slot}`
                + (hero ? ` ${hero}` : "");
        }
        return captions[asked.kind] || "";
    }
}
