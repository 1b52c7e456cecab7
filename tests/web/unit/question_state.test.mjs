// The question the game asks and its answers, from the game's events alone.
import assert from "node:assert/strict";
import { test } from "node:test";

import { QuestionState } from "../../../web/page/answers/question_state.js";

const mainMenu = { type: "question", kind: "mainMenu", choices: [
    { answer: 1, text: "Add Hero to the Arena." }, { answer: 2, text: "Change Hero" },
    { answer: 3, text: "Start the fight" }, { answer: 4, text: "Exit" }] };
const race = { type: "question", kind: "race", choices: [
    { answer: 1, text: "Human: +1 to Power , +1 to Armor" },
    { answer: 2, text: "Elf: +1 to Agility,+1 to Magic" },
    { answer: 3, text: "Ogre: +3 to Power,+10 to Defence" }] };
const placed = (slot, race, heroClass) => ({ type: "heroPlaced", slot, race, class: heroClass,
    streinght: 8, agility: 2, magic: 10, health: 50, armor: 4,
    weapon: { name: "Wong Sword", bonus: 5 } });
const asked = (kind, fields = {}) => ({ type: "question", kind, ...fields });
// The bonus question as the game asks it: its answers and its size in the game's words.
const bonusChoices = [{ answer: 4, text: "Atack" }, { answer: 0, text: "Defence" }];
const bonus = (slot, exchange) => asked("bonus", { slot, exchange, bonus: 4,
                                                   choices: bonusChoices });
const opened = (slots) => ({ type: "arenaOpened", slots });
const slots = (names) => names.map((name, i) => ({ answer: i + 1, text: name || "empty",
                                                    empty: !name }));
const empty = new Array(10).fill(null);

// The state after a game's events, which open with the arena's ten slots.
function after(events, start = [opened(10)]) {
    const state = new QuestionState();
    for (const event of [...start, ...events]) {
        state.event(event);
    }
    return state;
}

test("the question waited on and its answers, after the events", async (t) => {
    const cases = [
        // [what, events, question, answers]
        ["nothing asked yet", [], null, []],
        ["the main menu: its entries in the game's words", [mainMenu], { kind: "mainMenu" },
            mainMenu.choices],
        ["the race menu, what each gives", [mainMenu, race], { kind: "race" }, race.choices],
        ["Streinght and Agility: a number of the player's own", [race, asked("streinght")],
            { kind: "streinght" }, []],
        ["Agility", [asked("agility")], { kind: "agility" }, []],
        ["the slot to change: all ten, empty ones too", [asked("slotToChange")],
            { kind: "slotToChange" }, slots(empty)],
        ["heroes placed name their slots, a change the new hero",
            [placed(1, "Elf", "Wizard"), placed(3, "Ogre", "Warior"),
             placed(1, "Human", "Murderer"), asked("firstHero")], { kind: "firstHero" },
            slots(["Human Murderer", null, "Ogre Warior", ...empty.slice(3)])],
        ["a slot beyond the arena names nothing",
            [placed(11, "Elf", "Wizard"), placed(0, "Elf", "Wizard"), asked("secondHero")],
            { kind: "secondHero" }, slots(empty)],
        ["the arena's last slot names its hero",
            [placed(10, "Ogre", "Murderer"), asked("firstHero")], { kind: "firstHero" },
            slots([...empty.slice(1), "Ogre Murderer"])],
        ["a bonus: the slot, the exchange; the answers the game lists",
            [bonus(2, "special")], { kind: "bonus", slot: 2, exchange: "special" },
            bonusChoices],
        ["a bonus's answers are the game's, whatever they are",
            [asked("bonus", { slot: 1, exchange: "magic", bonus: 4,
                              choices: [{ answer: 9, text: "Up" }, { answer: 1, text: "Down" }] })],
            { kind: "bonus", slot: 1, exchange: "magic" },
            [{ answer: 9, text: "Up" }, { answer: 1, text: "Down" }]],
        ["a question asked again is still the question", [mainMenu, mainMenu],
            { kind: "mainMenu" }, mainMenu.choices],
        ["a menu's entries that are no whole answer with a text are left out",
            [asked("fightMenu", { choices: [{ answer: 1, text: "See Heroes" }, { answer: "2" },
                                             null, { answer: 1.5, text: "x" },
                                             { answer: 3, text: 7 }, { answer: 4 }] })],
            { kind: "fightMenu" }, [{ answer: 1, text: "See Heroes" }]],
        ["a menu without entries has no answers", [asked("class")], { kind: "class" }, []],
        ["the class menu, what each gives",
            [asked("class", { choices: [{ answer: 1, text: "Warior" }, { answer: 2, text: "Wizard" }] })],
            { kind: "class" }, [{ answer: 1, text: "Warior" }, { answer: 2, text: "Wizard" }]],
    ];
    for (const [what, events, question, answers] of cases) {
        await t.test(what, () => {
            const state = after(events);
            assert.deepEqual(state.snapshot(), question);
            assert.deepEqual(state.answers(), answers);
        });
    }
});

test("the arena has the slots the game says it has", async (t) => {
    const cases = [
        // [what, events, the slots offered]
        ["none before the game says", [placed(1, "Elf", "Wizard"), asked("firstHero")], []],
        ["three", [opened(3), placed(3, "Elf", "Wizard"), placed(4, "Elf", "Warior"),
                   asked("firstHero")], slots([null, null, "Elf Wizard"])],
        ["twelve", [opened(12), placed(12, "Human", "Wizard"), asked("slotToChange")],
            slots([...new Array(11).fill(null), "Human Wizard"])],
        ["none when the game says none", [opened(3), opened(0), placed(1, "Elf", "Wizard"),
                                          asked("firstHero")], []],
        // What is no count of slots is not taken: the arena keeps the three it has.
        ...[-1, 2.5, "3", undefined].map((told) => [`not ${told}`,
            [opened(3), opened(told), asked("firstHero")], slots([null, null, null])]),
    ];
    for (const [what, events, answers] of cases) {
        await t.test(what, () => assert.deepEqual(after(events, []).answers(), answers));
    }
    // A new game has the last one's slots, empty, until its game says.
    const state = after([opened(3), placed(1, "Elf", "Wizard")], []);
    state.reset();
    state.event(asked("firstHero"));
    assert.deepEqual(state.answers(), slots([null, null, null]));
});

test("once the game is over nothing is asked; a new game forgets the heroes", () => {
    const state = after([placed(2, "Elf", "Warior"), mainMenu]);
    state.over();
    assert.equal(state.snapshot(), null);
    assert.deepEqual(state.answers(), []);
    state.event(asked("slotToChange"));
    assert.equal(state.answers()[1].text, "Elf Warior");
    state.reset();
    assert.equal(state.snapshot(), null);
    state.event(asked("slotToChange"));
    assert.equal(state.answers()[1].text, "empty");
});

test("the snapshot is a copy: changing it or the answers changes nothing", () => {
    const state = after([bonus(1, "direct")]);
    state.snapshot().slot = 9;
    state.answers()[0].answer = 7;
    assert.deepEqual(state.snapshot(), { kind: "bonus", slot: 1, exchange: "direct" });
    assert.equal(state.answers()[0].answer, 4);
    const menu = after([mainMenu]);
    menu.answers()[0].text = "changed";
    assert.equal(menu.answers()[0].text, "Add Hero to the Arena.");
});

test("captions say what is asked; a bonus names the hero and the exchange", async (t) => {
    const cases = [
        [[mainMenu], "Choose action"],
        [[asked("class")], "Class"],
        [[asked("firstHero")], "First hero to fight"],
        [[placed(1, "Human", "Warior"), bonus(1, "direct")],
            "Direct exchange: +4 bonus for 1 Human Warior"],
        [[placed(10, "Elf", "Wizard"), bonus(10, "magic")],
            "Magic exchange: +4 bonus for 10 Elf Wizard"],
        [[bonus(5, "magic")], "Magic exchange: +4 bonus for 5"],
        [[asked("bonus", { slot: 2, exchange: "special", bonus: 7, choices: bonusChoices })],
            "Special exchange: +7 bonus for 2"],
        [[asked("streinght")], "Type the Streinght, then Enter"],
        [[asked("agility")], "Type the Agility, then Enter"],
        [[asked("fightMenu")], "Choose action"],
        [[asked("race")], "Race"],
        [[asked("slotToChange")], "Slot to change or fill"],
        [[asked("secondHero")], "Second hero to fight"],
        // A slot beyond the arena holds no hero to name.
        [[placed(0, "Elf", "Wizard"), placed(-1, "Elf", "Wizard"), bonus(0, "direct")],
            "Direct exchange: +4 bonus for 0"],
        [[placed(11, "Elf", "Wizard"), bonus(11, "direct")], "Direct exchange: +4 bonus for 11"],
        [[asked("somethingNew")], ""],
        [[], ""],
    ];
    for (const [events, caption] of cases) {
        await t.test(caption || "no caption", () => assert.equal(after(events).caption(), caption));
    }
});
