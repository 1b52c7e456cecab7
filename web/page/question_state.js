// The question the game asks, kept from its events alone, and the answers a player can give
// it in a tap: the menus' entries in the game's own words, the slots with their heroes, a
// bonus's attack or defence. No DOM: events in, the question and its answers out.
export const slotCount = 10;

// The game reads a bonus of 4 as the attack bonus and any other number as the defence bonus.
export const attackAnswer = 4;
export const defenceAnswer = 0;

const slotKinds = new Set(["slotToChange", "firstHero", "secondHero"]);
const menuKinds = new Set(["mainMenu", "fightMenu", "race", "class"]);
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

function isSlot(n) {
    return Number.isInteger(n) && n >= 1 && n <= slotCount;
}

// A menu's entries as the event gives them, those that are whole answers with a text.
function menuChoices(choices) {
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

    reset() {
        // The latest read the game named: {kind, choices} or for a bonus {kind, slot,
        // exchange}; null before the first and once the game is over.
        this.asked = null;
        // Each slot's hero as the player knows it ("Elf Wizard"), null while empty.
        this.heroes = new Array(slotCount).fill(null);
    }

    event(event) {
        switch (event.type) {
        case "question": {
            const asked = { kind: String(event.kind) };
            if (asked.kind === "bonus") {
                asked.slot = event.slot;
                asked.exchange = event.exchange;
            }
            if (menuKinds.has(asked.kind)) {
                asked.choices = menuChoices(event.choices);
            }
            this.asked = asked;
            break;
        }
        case "heroPlaced":
            if (isSlot(event.slot)) {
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
        if (menuKinds.has(asked.kind)) {
            return asked.choices.map((c) => ({ ...c }));
        }
        if (slotKinds.has(asked.kind)) {
            return this.heroes.map((hero, i) => ({ answer: i + 1, text: hero || "empty",
                                                   empty: hero === null }));
        }
        if (asked.kind === "bonus") {
            // The game's own words for the two, as its bonus prompt spells them.
            return [{ answer: attackAnswer, text: "Atack" },
                    { answer: defenceAnswer, text: "Defence" }];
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
            const hero = isSlot(asked.slot) ? this.heroes[asked.slot - 1] : null;
            const exchange = exchanges.has(asked.exchange) ? exchangeNames[asked.exchange]
                                                           : String(asked.exchange);
            return `${exchange} exchange: +4 bonus for ${asked.slot}${hero ? ` ${hero}` : ""}`;
        }
        return captions[asked.kind] || "";
    }
}
