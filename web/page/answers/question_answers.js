// The answers a player can give in a tap to the question the game asks, from the game's state
// (GameState) alone: the menus' entries and the bonus's answers in the game's own words, the
// slots (as many as the game's arena has) with their heroes; and what the question is, in a
// few words. No DOM: the state in, answers and words out.
import { capitalized } from "../board/capitalized.js";

const slotKinds = new Set(["slotToChange", "firstHero", "secondHero"]);
// The questions whose answers the game's event lists.
const listedKinds = new Set(["mainMenu", "fightMenu", "race", "class", "bonus"]);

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


// A question's answers as the event lists them, those that are whole answers with a text.
function listedChoices(choices) {
    if (!Array.isArray(choices)) {
        return [];
    }
    return choices.filter((c) => c && Number.isInteger(c.answer) && typeof c.text === "string")
        .map((c) => ({ answer: c.answer, text: c.text }));
}

// The answers to the question asked, each {answer, text} (a slot's also {empty}); none
// where the answer is a number of the player's own (Streinght, Agility) or nothing is asked.
export function answersTo(state) {
    const asked = state.question;
    if (asked === null) {
        return [];
    }
    if (listedKinds.has(asked.kind)) {
        return listedChoices(asked.choices);
    }
    if (slotKinds.has(asked.kind)) {
        return state.slots.map((_, i) => {
            const hero = state.heroName(i + 1);
            return { answer: i + 1, text: hero || "empty", empty: hero === null };
        });
    }
    return [];
}

// What the answers are for, in a few words.
export function captionOf(state) {
    const asked = state.question;
    if (asked === null) {
        return "";
    }
    if (asked.kind === "bonus") {
        const hero = state.heroName(asked.slot);
        return `${capitalized(String(asked.exchange))} exchange: +${asked.bonus} bonus for `
            + `${asked.slot}${hero ? ` ${hero}` : ""}`;
    }
    return captions[asked.kind] || "";
}
