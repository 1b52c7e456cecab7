// The computer's turn at the second hero's bonus questions: what it types, and when.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Element, Window } from "./fake_dom.mjs";
import {
    VersusComputer, beat, createVersusComputer, playerOf, wordsOf,
} from "../../../web/page/versus_computer.js";

// A computer on a timer that runs only when told, typing into a list.
function computer() {
    const typed = [];
    const timers = new Map();
    let next = 1;
    const versus = new VersusComputer({
        type: (text) => typed.push(text),
        later: (run, ms) => {
            assert.equal(ms, beat);
            timers.set(next, run);
            return next++;
        },
        cancel: (handle) => timers.delete(handle),
    });
    const elapse = () => {
        const due = [...timers.values()];
        timers.clear();
        due.forEach((run) => run());
    };
    return { versus, typed, elapse, pending: () => timers.size };
}

const fightBegun = { type: "fightBegun", first: 1, second: 2 };
const firstBonus = { type: "question", kind: "bonus", slot: 1, exchange: "direct" };
const secondBonus = (computer) => ({ type: "question", kind: "bonus", slot: 2,
                                     exchange: "magic", computer });
const mainMenu = { type: "question", kind: "mainMenu", choices: [] };

// Each row: what happens, in order, and what the computer has typed at the end. Steps:
// "on"/"off" the toggle, an event object, true/false the game waiting, "beat" the time
// passing, "undo", "start", "over".
const rows = [
    ["the second hero's attack, after the beat", ["on", fightBegun, secondBonus(4), true, "beat"],
     ["\x154\r"]],
    ["its defence", ["on", secondBonus(0), true, "beat"], ["\x150\r"]],
    ["nothing before the beat", ["on", secondBonus(4), true], []],
    ["nothing before the game waits", ["on", secondBonus(4), "beat"], []],
    ["nothing while off", [secondBonus(4), true, "beat"], []],
    ["nothing for the first hero", ["on", firstBonus, true, "beat"], []],
    ["nothing at a menu", ["on", mainMenu, true, "beat"], []],
    ["nothing without the game's answer", ["on", secondBonus(undefined), true, "beat"], []],
    ["nothing while the game waits on no question it named", ["on", true, "beat"], []],
    ["nothing before a new game waits", ["on", secondBonus(4), true, "start", secondBonus(4),
                                         "off", "on", "beat"], []],
    ["turned on at the question", [secondBonus(4), true, "on", "beat"], ["\x154\r"]],
    ["turned off in the beat", ["on", secondBonus(4), true, "off", "beat"], []],
    ["the player answered in the beat", ["on", secondBonus(4), true, false, "beat"], []],
    ["a new question in the beat", ["on", secondBonus(4), true, mainMenu, "beat"], []],
    ["a new game in the beat", ["on", secondBonus(4), true, "start", "beat"], []],
    ["the game over in the beat", ["on", secondBonus(4), true, "over", "beat"], []],
    ["one answer for one wait", ["on", secondBonus(4), true, true, "beat", "beat"], ["\x154\r"]],
    ["each question its answer",
     ["on", secondBonus(4), true, "beat", false, secondBonus(0), true, "beat"],
     ["\x154\r", "\x150\r"]],
    // Undo comes back to the question the computer answered: the player's to answer, or to
    // take back further; the computer plays again from the next question.
    ["not again after Undo", ["on", secondBonus(4), true, "beat", false, "undo", "start",
                              secondBonus(4), true, "beat"], ["\x154\r"]],
    ["again at the question after Undo's", ["on", "undo", "start", secondBonus(4), true, "beat",
                                            false, secondBonus(0), true, "beat"], ["\x150\r"]],
    ["again when turned on anew after Undo", ["on", "undo", "start", secondBonus(4), true,
                                              "off", "on", "beat"], ["\x154\r"]],
];

test("what the computer types, and when", async (t) => {
    for (const [name, steps, expected] of rows) {
        await t.test(name, () => {
            const { versus, typed, elapse } = computer();
            for (const step of steps) {
                if (step === "on" || step === "off") {
                    versus.set(step === "on");
                } else if (step === "beat") {
                    elapse();
                } else if (step === "undo") {
                    versus.replayed();
                } else if (step === "start") {
                    versus.start();
                } else if (step === "over") {
                    versus.over();
                } else if (typeof step === "boolean") {
                    versus.waiting(step);
                } else {
                    versus.event(step);
                }
            }
            assert.deepEqual(typed, expected);
        });
    }
});

test("no timer left behind, and the beat said", () => {
    const { versus, pending } = computer();
    versus.set(true);
    versus.event(secondBonus(4));
    versus.waiting(true);
    assert.equal(pending(), 1);
    assert.equal(versus.state().answering, true);
    versus.waiting(false);
    assert.equal(pending(), 0);
    assert.equal(versus.state().answering, false);
});

test("who plays which hero, and the words for it", () => {
    const { versus } = computer();
    const seen = () => {
        const { answering, ...state } = versus.state();
        assert.equal(answering, false);
        return { ...state, words: wordsOf(state) };
    };
    assert.deepEqual(seen(), { on: false, player: null, computer: null,
                               words: "You play both heroes of each fight." });
    versus.set(true);
    assert.deepEqual(seen(), { on: true, player: null, computer: null,
                               words: "The computer plays the second hero of each fight." });
    versus.event({ type: "fightBegun", first: 7, second: 3 });
    assert.deepEqual(seen(), { on: true, player: 7, computer: 3,
                               words: "You play slot 7; the computer plays slot 3." });
    // The last fight stays the one said until another begins.
    versus.event({ type: "fightEnded", winner: 3 });
    assert.equal(versus.state().computer, 3);
    versus.set(false);
    assert.deepEqual(seen(), { on: false, player: 7, computer: null,
                               words: "You play both heroes of each fight." });
    versus.set(true);
    versus.event({ type: "fightRefused", first: 7, second: 7 });
    assert.equal(versus.state().player, null);
    versus.event(fightBegun);
    versus.start();
    assert.equal(versus.state().player, null);
});

test("who plays a slot's hero, for the fight strip", () => {
    const rows = [
        [{ on: true, player: 1, computer: 2 }, [[1, "you"], [2, "the computer"], [3, null]]],
        [{ on: true, player: 7, computer: 3 }, [[7, "you"], [3, "the computer"]]],
        [{ on: false, player: 1, computer: null }, [[1, null], [2, null]]],
        [{ on: true, player: null, computer: null }, [[1, null]]],
    ];
    for (const [state, slots] of rows) {
        for (const [slot, who] of slots) {
            assert.equal(playerOf(state, slot), who, `${JSON.stringify(state)} slot ${slot}`);
        }
    }
});

// The toggle and its words on a page of a tab whose storage is storage (or refused).
// The game answers the question it waits on with gameAnswer, where the question's event says
// the computer can (computer: true).
function onPage(options = {}, gameAnswer = 4) {
    const window = new Window(options);
    const toggle = new Element("button", { attrs: { "data-action": "versus-computer" } });
    toggle.ownerDocument = { defaultView: window };
    const words = new Element("p");
    const typed = [];
    let toggled = 0;
    const versus = createVersusComputer(toggle, words, (text) => typed.push(text),
                                        { onToggle: () => toggled++,
                                          computerAnswer: () => gameAnswer });
    return { window, toggle, words, typed, versus, toggled: () => toggled };
}

test("the toggle: pressed, it says so and who plays; the computer answers after its beat", () => {
    const { window, toggle, words, typed, versus, toggled } = onPage();
    assert.deepEqual([toggle.attrs["aria-pressed"], words.textContent],
                     ["false", "You play both heroes of each fight."]);
    // A click of the mouse leaves the focus to the page; the keyboard's keeps it on the toggle.
    toggle.dispatch("click", { detail: 1 });
    assert.deepEqual([toggle.attrs["aria-pressed"], toggle.blurred, toggled()], ["true", true, 1]);
    versus.event(fightBegun);
    assert.equal(words.textContent, "You play slot 1; the computer plays slot 2.");
    assert.deepEqual([versus.playerOf(1), versus.playerOf(2)], ["you", "the computer"]);
    versus.event(secondBonus(true));
    versus.waiting(true);
    assert.deepEqual([versus.state().answering, window.delays], [true, [beat]]);
    window.elapse();
    assert.deepEqual(typed, ["\x154\r"]);
    toggle.blurred = false;
    toggle.dispatch("click", { detail: 0 });
    assert.deepEqual([toggle.attrs["aria-pressed"], toggle.blurred, toggled()], ["false", false, 2]);
    assert.equal(words.textContent, "You play both heroes of each fight.");
    // Undo, then the game again: the question it comes back to is the player's.
    toggle.dispatch("click", { detail: 0 });
    versus.replayed();
    versus.start();
    assert.equal(words.textContent, "The computer plays the second hero of each fight.");
    versus.event(secondBonus(true));
    versus.waiting(true);
    window.elapse();
    assert.equal(typed.length, 1);
    // The game over in the computer's beat: nothing typed.
    versus.waiting(false);
    versus.event(secondBonus(true));
    versus.waiting(true);
    versus.over();
    window.elapse();
    assert.equal(typed.length, 1);
});

test("the choice stays for the tab's next page, where its storage lets it", () => {
    const storage = new Map();
    const first = onPage({ storage });
    first.toggle.dispatch("click", { detail: 1 });
    const next = onPage({ storage });
    assert.deepEqual([next.toggle.attrs["aria-pressed"], next.versus.state().on], ["true", true]);
    next.toggle.dispatch("click", { detail: 1 });
    assert.equal(onPage({ storage }).versus.state().on, false);
    // Storage refused: the toggle works for this page all the same.
    const refused = onPage({ refused: true });
    assert.equal(refused.versus.state().on, false);
    refused.toggle.dispatch("click", { detail: 1 });
    assert.deepEqual([refused.toggle.attrs["aria-pressed"], refused.toggled()], ["true", 1]);
});

test("the game is asked for no answer the question says the computer has none of", () => {
    for (const computer of [undefined, false, 4]) {
        const { window, toggle, typed, versus } = onPage();
        toggle.dispatch("click", { detail: 1 });
        versus.event(secondBonus(computer));
        versus.waiting(true);
        window.elapse();
        assert.deepEqual(typed, [], String(computer));
    }
    const { window, toggle, typed, versus } = onPage({}, null);
    toggle.dispatch("click", { detail: 1 });
    versus.event(secondBonus(true));
    versus.waiting(true);
    window.elapse();
    assert.deepEqual(typed, [], "the game has no answer");
});

test("a toggle let go of listens to nothing and answers nothing", () => {
    const { window, toggle, typed, versus } = onPage();
    toggle.dispatch("click", { detail: 1 });
    versus.event(secondBonus(true));
    versus.waiting(true);
    versus.dispose();
    window.elapse();
    assert.deepEqual([typed, toggle.listeners], [[], []]);
});
