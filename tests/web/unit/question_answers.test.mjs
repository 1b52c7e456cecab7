// The answers to the question the game asks and what it is, from the game's state alone.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { answersTo, captionOf } from "../../../web/page/answers/question_answers.js";
import { GameState } from "../../../web/page/board/game_state.js";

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
    const state = new GameState();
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
            assert.deepEqual(state.questionAsked(), question);
            assert.deepEqual(answersTo(state), answers);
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
        await t.test(what, () => assert.deepEqual(answersTo(after(events, [])), answers));
    }
    // A new game has the last one's slots, empty, until its game says.
    const state = after([opened(3), placed(1, "Elf", "Wizard")], []);
    state.start();
    state.event(asked("firstHero"));
    assert.deepEqual(answersTo(state), slots([null, null, null]));
});

test("once the game is over nothing is asked; a new game forgets the heroes", () => {
    const state = after([placed(2, "Elf", "Warior"), mainMenu]);
    state.over(0);
    assert.equal(state.questionAsked(), null);
    assert.deepEqual([answersTo(state), captionOf(state)], [[], ""]);
    state.event(asked("slotToChange"));
    assert.equal(answersTo(state)[1].text, "Elf Warior");
    state.start();
    assert.equal(state.questionAsked(), null);
    state.event(asked("slotToChange"));
    assert.equal(answersTo(state)[1].text, "empty");
});

test("the answers are copies: changing them changes nothing", () => {
    const state = after([bonus(1, "direct")]);
    answersTo(state)[0].answer = 7;
    assert.equal(answersTo(state)[0].answer, 4);
    const menu = after([mainMenu]);
    answersTo(menu)[0].text = "changed";
    assert.equal(answersTo(menu)[0].text, "Add Hero to the Arena.");
});

// The kinds of question the game names (its own list, questions/questions.hpp).
const kinds = [...readFileSync(new URL("../../../questions/questions.hpp", import.meta.url), "utf8")
    .matchAll(/return "(\w+)";/g)].map((match) => match[1]);

test("every question the game asks has its caption, which tells it from the others", () => {
    assert.ok(kinds.length >= 10 && kinds.includes("bonus"), kinds.join());
    // Each kind asked with what a question of its kind may carry: a bonus's slot and exchange,
    // a menu's choices.
    const asking = (kind) => after([placed(1, "Elf", "Wizard"), asked(kind, { slot: 1,
        exchange: "magic", bonus: 4, choices: [{ answer: 1, text: "One" }] })]);
    const captions = new Map(kinds.map((kind) => [kind, captionOf(asking(kind))]));
    for (const [kind, caption] of captions) {
        assert.ok(caption !== "", kind);
        // A question of no answers to tap says what to type, and only such a one.
        const typed = answersTo(asking(kind)).length === 0;
        assert.equal(/^Type the \w+, then Enter$/.test(caption), typed, `${kind}: ${caption}`);
    }
    // Questions of different answers have different captions (the menus are both "Choose
    // action", as the game heads them).
    const distinct = new Set(kinds.filter((k) => k !== "fightMenu").map((k) => captions.get(k)));
    assert.equal(distinct.size, kinds.length - 1);
    assert.equal(captions.get("fightMenu"), captions.get("mainMenu"));
    assert.equal(captionOf(after([asked("somethingNew")])), "");
    assert.equal(captionOf(after([])), "");
});

test("a bonus's caption names the exchange, the bonus and the hero whose it is", async (t) => {
    const cases = [
        [[placed(1, "Human", "Warior"), bonus(1, "direct")],
            "Direct exchange: +4 bonus for 1 Human Warior"],
        [[placed(10, "Elf", "Wizard"), bonus(10, "magic")],
            "Magic exchange: +4 bonus for 10 Elf Wizard"],
        [[bonus(5, "magic")], "Magic exchange: +4 bonus for 5"],
        [[asked("bonus", { slot: 2, exchange: "special", bonus: 7, choices: bonusChoices })],
            "Special exchange: +7 bonus for 2"],
        // A slot beyond the arena holds no hero to name.
        [[placed(0, "Elf", "Wizard"), placed(-1, "Elf", "Wizard"), bonus(0, "direct")],
            "Direct exchange: +4 bonus for 0"],
        [[placed(11, "Elf", "Wizard"), bonus(11, "direct")], "Direct exchange: +4 bonus for 11"],
        // The exchange as the game names it, a new one too.
        [[bonus(1, "ranged")], "Ranged exchange: +4 bonus for 1"],
    ];
    for (const [events, caption] of cases) {
        await t.test(caption, () => assert.equal(captionOf(after(events)), caption));
    }
});
