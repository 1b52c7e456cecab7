// The computer's turn at the second hero's bonus questions: what it types, and when.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Element, Window } from "./fake_dom.mjs";
import { GameState } from "../../../web/page/board/game_state.js";
import {
    VersusComputer, beat, createVersusComputer, playerOf, reasonOf, wordsOf,
} from "../../../web/page/versus/versus_computer.js";

// A part as the page tells it the game's life: the game's state first, then the part.
function told(state, part) {
    const life = new Set(["start", "event", "read", "waiting", "over"]);
    return new Proxy(part, {
        get(target, name) {
            if (!life.has(name)) {
                const value = target[name];
                return typeof value === "function" ? value.bind(target) : value;
            }
            return (...args) => {
                state[name](...args);
                return target[name](...args);
            };
        },
    });
}

// A computer on a timer that runs only when told, typing into a list.
function computer() {
    const typed = [];
    const timers = new Map();
    let next = 1;
    const game = new GameState();
    const versus = told(game, new VersusComputer({
        game,
        type: (text) => typed.push(text),
        later: (run, ms) => {
            assert.equal(ms, beat);
            timers.set(next, run);
            return next++;
        },
        cancel: (handle) => timers.delete(handle),
    }));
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
// passing, "start" (a new game, a replay after Undo), "over".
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
    // A replay (Undo) that comes to the computer's question: the computer answers it again.
    ["again after a replay", ["on", secondBonus(4), true, "beat", false, "start",
                              secondBonus(4), true, "beat"], ["\x154\r", "\x154\r"]],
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
    const state = new GameState();
    const versus = told(state, createVersusComputer(toggle, words, (text) => typed.push(text),
                                                    { state, onToggle: () => toggled++,
                                                      computerAnswer: () => gameAnswer }));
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
    // Undo, then the game again at the computer's question: the computer answers it.
    toggle.dispatch("click", { detail: 0 });
    versus.start();
    assert.equal(words.textContent, "The computer plays the second hero of each fight.");
    versus.event(secondBonus(true));
    versus.waiting(true);
    window.elapse();
    assert.equal(typed.length, 2);
    // The game over in the computer's beat: nothing typed.
    versus.waiting(false);
    versus.event(secondBonus(true));
    versus.waiting(true);
    versus.over();
    window.elapse();
    assert.equal(typed.length, 2);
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

// Undo against the computer: each row the questions asked and the lines the game read for
// them in order ([question, text]), whether the computer plays, and how many of the lines kept
// (count) Undo takes back: the player's last and the computer's answers after it.
test("Undo takes the player back to the player's own last answer", () => {
    const own = firstBonus;
    const its = secondBonus(true);
    const rows = [
        ["nothing read", [], true, 0, 0],
        ["a menu's answer", [[mainMenu, "3\n"]], true, 1, 1],
        ["the player's answer, the computer's to come", [[own, "4\n"]], true, 1, 1],
        ["the computer's answer and the player's before it", [[own, "4\n"], [its, "0\n"]],
         true, 2, 2],
        ["two of the computer's after the player's",
         [[mainMenu, "2\n"], [its, "4\n"], [its, "4\n"]], true, 3, 3],
        ["only the last player's", [[own, "4\n"], [its, "4\n"], [own, "0\n"], [its, "0\n"]],
         true, 4, 2],
        ["while the player plays both, one line", [[own, "4\n"], [its, "0\n"]], false, 2, 1],
        ["a line typed ahead, not read yet", [[own, "4\n"], [its, "0\n"]], true, 3, 1],
        // A paste read at once: the first line answers the question, the rest are the player's.
        ["a paste read whole", [[its, "4\n0\n"]], true, 2, 1],
        ["a paste, then the computer's", [[own, "4\n4\n"], [its, "0\n"]], true, 3, 2],
        ["a computer's answer with no line before it", [[its, "4\n"]], true, 1, 1],
    ];
    for (const [name, reads, on, count, expected] of rows) {
        const { versus } = computer();
        versus.set(on);
        for (const [question, text] of reads) {
            versus.event(question);
            versus.read(text);
        }
        assert.equal(versus.undoCount(count), expected, name);
    }
    // A new game (a replay) forgets what was read before it.
    const { versus } = computer();
    versus.set(true);
    versus.event(its);
    versus.read("4\n");
    versus.start();
    versus.event(mainMenu);
    versus.read("1\n");
    assert.equal(versus.undoCount(1), 1);
});

// The computer's reason in words, from the game's computerChoice event (thousandths).
test("the computer's reason, in the player's words", () => {
    const choice = (fields) => ({ type: "computerChoice", slot: 2, exchange: "direct",
                                  answer: 4, choice: "attack", attackWin: 625, attackDraw: 100,
                                  defenceWin: 480, defenceDraw: 20, ...fields });
    const rows = [
        [choice({}), 3, "Turn 3, direct: The computer (slot 2) attacks (its chance to win: 63% "
            + "attacking, 48% defending)."],
        [choice({ answer: 0, choice: "defence", exchange: "magic", attackWin: 0,
                  defenceWin: 1000 }), 1,
         "Turn 1, magic: The computer (slot 2) defends (its chance to win: 0% attacking, "
            + "100% defending)."],
        // Equal chances to win: the better chance of not losing decides.
        [choice({ answer: 0, choice: "defence", attackWin: 500, defenceWin: 500,
                  attackDraw: 0, defenceDraw: 250 }), 2,
         "Turn 2, direct: The computer (slot 2) defends (50% to win either way; not to lose: "
            + "50% attacking, 75% defending)."],
        [choice({ attackWin: 500, defenceWin: 500, attackDraw: 0, defenceDraw: 0 }), 2,
         "Turn 2, direct: The computer (slot 2) attacks (50% to win and 50% not to lose either "
            + "way)."],
        [choice({ attackWin: 1000, defenceWin: 1000, attackDraw: 0, defenceDraw: 0 }), 4,
         "Turn 4, direct: The computer (slot 2) attacks (it wins either way)."],
        [choice({ attackWin: 0, defenceWin: 0, attackDraw: 0, defenceDraw: 0 }), 4,
         "Turn 4, direct: The computer (slot 2) attacks (it loses either way)."],
        // A chance too small to show is not none.
        [choice({ attackWin: 0, defenceWin: 0, attackDraw: 0, defenceDraw: 4 }), 4,
         "Turn 4, direct: The computer (slot 2) attacks (0% to win and 0% not to lose either "
            + "way)."],
        [choice({}), null, "Direct: The computer (slot 2) attacks (its chance to win: 63% "
            + "attacking, 48% defending)."],
        [choice({ attackWin: "625" }), 3, null],
        [choice({ defenceDraw: undefined }), 3, null],
        [choice({ choice: "run" }), 3, null],
    ];
    for (const [event, turn, words] of rows) {
        assert.equal(reasonOf(event, turn), words, JSON.stringify(event));
    }
});

test("the reason shown once the computer answers, until the next fight", () => {
    const window = new Window({});
    const toggle = new Element("button", { attrs: { "data-action": "versus-computer" } });
    toggle.ownerDocument = { defaultView: window };
    const reason = new Element("p");
    reason.hidden = true;
    const typed = [];
    const choice = { type: "computerChoice", slot: 2, exchange: "magic", answer: 4,
                     choice: "attack", attackWin: 1000, attackDraw: 0, defenceWin: 500,
                     defenceDraw: 0 };
    // The game tells its reason as it is asked for its answer.
    let versus = null;
    const state = new GameState();
    versus = told(state, createVersusComputer(toggle, new Element("p"),
                                              (text) => typed.push(text), {
        state,
        reason,
        computerAnswer: () => {
            versus.event(choice);
            return 4;
        },
    }));
    toggle.dispatch("click", { detail: 1 });
    versus.event(fightBegun);
    versus.event({ type: "turnBegun", turn: 5 });
    versus.event(secondBonus(true));
    versus.waiting(true);
    assert.equal(reason.hidden, true, "not before the answer");
    window.elapse();
    assert.deepEqual(typed, ["\x154\r"]);
    assert.deepEqual([reason.hidden, reason.textContent], [false,
        "Turn 5, magic: The computer (slot 2) attacks (its chance to win: 100% attacking, "
        + "50% defending)."]);
    versus.waiting(false);
    versus.event({ type: "fightEnded", winner: 2 });
    assert.equal(reason.hidden, false, "kept beside the fight's end");
    versus.event(fightBegun);
    assert.equal(reason.hidden, true, "gone at the next fight");
    // A reason for another answer than the one typed is not said.
    versus.event(secondBonus(true));
    choice.answer = 0;
    versus.waiting(true);
    window.elapse();
    assert.deepEqual([typed.length, reason.hidden], [2, true]);
    // Nor after a new game.
    choice.answer = 4;
    versus.waiting(false);
    versus.event(secondBonus(true));
    versus.waiting(true);
    window.elapse();
    assert.equal(reason.hidden, false);
    versus.start();
    assert.equal(reason.hidden, true);
});
