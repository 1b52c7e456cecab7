// The game's state from its events, folded once for every part of the page: the last fight as
// it went, its strikes by turn, the badges, every fight of the game (and the game-over panel's
// words for a fight); the question with every field the game sent, the kind being built, the
// computer's reason; the game's wait, the texts read for a question, its exit status.
import assert from "node:assert/strict";
import { test } from "node:test";

import { GameState } from "../../../web/page/board/game_state.js";
import { fightLine } from "../../../web/page/board/game_over.js";

const placed = (slot, race, heroClass, health = 50) => ({
    type: "heroPlaced", slot, race, class: heroClass, streinght: 12, agility: 4, magic: 4, health,
    armor: 5, weapon: { name: "Wong Sword", bonus: 6 },
});
const begun = (first, second) => ({ type: "fightBegun", first, second, turns: 10 });
const turn = (n) => ({ type: "turnBegun", turn: n });
const strike = (exchange, striker, struck, damage, health) => ({
    type: "strike", exchange, striker, struck, attack: 18, attackBonus: 4, defence: 10,
    defenceBonus: 0, damage, health,
});
const ended = (winner) => ({ type: "fightEnded", winner });
const restored = (slot, health = 50) => ({ type: "healthRestored", slot, health });
// A refused pair, with why as the game tells it.
const refused = (first, second, why, slot) => ({ type: "fightRefused", first, second, why, slot });
const opened = (slots) => ({ type: "arenaOpened", slots });
const asked = (kind) => ({ type: "question", kind });

const twoHeroes = [placed(1, "Human", "Warior"), placed(2, "Elf", "Murderer")];
const wonInTurn2 = [...twoHeroes, begun(1, 2), turn(1), strike("direct", 1, 2, 8, 42),
    strike("direct", 2, 1, 4, 46), turn(2), strike("direct", 1, 2, 45, -3), ended(1),
    restored(1), restored(2)];
const tenTurns = [...twoHeroes, begun(1, 2)];
for (let n = 1; n <= 10; n++) {
    tenTurns.push(turn(n), strike("special", 1, 2, 1, 50 - n), strike("special", 2, 1, 0, 50));
}
tenTurns.push(ended(0), restored(1), restored(2));
const secondWins = [...twoHeroes, begun(1, 2), turn(1), strike("direct", 1, 2, 8, 42),
    strike("direct", 2, 1, 50, 0), ended(2), restored(1), restored(2)];
const inTheLastSlot = [placed(1, "Human", "Warior"), placed(10, "Ogre", "Murderer", 60),
    begun(10, 1), turn(1), strike("direct", 10, 1, 5, 45), strike("direct", 1, 10, 61, -1),
    ended(1), restored(10, 60), restored(1)];
const bothFall = [...twoHeroes, begun(2, 1), turn(1), strike("direct", 2, 1, 51, -1),
    strike("direct", 1, 2, 54, -4), ended(1), restored(2), restored(1)];
// Down at 0 Health: the hero struck to exactly 0 strikes back as it falls.
const bothAtZero = [...twoHeroes, begun(1, 2), turn(1), strike("direct", 1, 2, 50, 0),
    strike("direct", 2, 1, 50, 0), ended(2), restored(1), restored(2)];

// The board after a game's events, which open with the arena's ten slots.
function play(events, start = [opened(10)]) {
    const board = new GameState();
    for (const event of [...start, ...events]) {
        board.event(event);
    }
    return board;
}

// Each row: name, the events, then what arenaState().fight is, the fighters' names on the
// board, how many turns and strikes it lists, and the sentence said of its outcome.
const cases = [
    ["a fight won in turn 2: the last blow's Health stays", wonInTurn2,
     { first: 1, second: 2, winner: 1, refused: false, health: [46, -3], turn: 2 },
     ["Human Warior", "Elf Murderer"], [2, 1],
     "Slot 1 (Human Warior) beats slot 2 (Elf Murderer) in turn 2."],
    ["a fight the second hero wins alone", secondWins,
     { first: 1, second: 2, winner: 2, refused: false, health: [0, 42], turn: 1 },
     ["Human Warior", "Elf Murderer"], [2],
     "Slot 2 (Elf Murderer) beats slot 1 (Human Warior) in the first turn."],
    ["a fight of the arena's last slot", inTheLastSlot,
     { first: 10, second: 1, winner: 1, refused: false, health: [-1, 45], turn: 1 },
     ["Ogre Murderer", "Human Warior"], [2],
     "Slot 1 (Human Warior) beats slot 10 (Ogre Murderer) in the first turn."],
    ["ten turns with no winner", tenTurns,
     { first: 1, second: 2, winner: 0, refused: false, health: [50, 40], turn: 10 },
     ["Human Warior", "Elf Murderer"], [2, 2, 2, 2, 2, 2, 2, 2, 2, 2],
     "No winner after 10 turns: slot 1 (Human Warior) and slot 2 (Elf Murderer) both stand."],
    ["a refused pair after a fight: the numbers as typed, no Health, no strikes",
     [...wonInTurn2, refused(12, 3, "noSlot", 12)],
     { first: 12, second: 3, winner: 0, refused: true, health: null, turn: 0 }, null, [],
     "Slots 12 and 3 cannot fight: there is no slot 12."],
    ["a Change after the fight renames nothing of it",
     [...wonInTurn2, placed(2, "Ogre", "Warior", 60)],
     { first: 1, second: 2, winner: 1, refused: false, health: [46, -3], turn: 2 },
     ["Human Warior", "Elf Murderer"], [2, 1],
     "Slot 1 (Human Warior) beats slot 2 (Elf Murderer) in turn 2."],
    ["both fall in one exchange: the second hero wins", bothFall,
     { first: 2, second: 1, winner: 1, refused: false, health: [-4, -1], turn: 1 },
     ["Elf Murderer", "Human Warior"], [2],
     "Both fall in the first turn; slot 1 (Human Warior), the second hero, is the winner."],
    ["both fall to exactly 0 Health", bothAtZero,
     { first: 1, second: 2, winner: 2, refused: false, health: [0, 0], turn: 1 },
     ["Human Warior", "Elf Murderer"], [2],
     "Both fall in the first turn; slot 2 (Elf Murderer), the second hero, is the winner."],
    ["the input ends mid-fight",
     [...twoHeroes, begun(1, 2), turn(1), strike("direct", 1, 2, 8, 42)],
     { first: 1, second: 2, winner: null, refused: false, health: [50, 42], turn: 1 },
     ["Human Warior", "Elf Murderer"], [1], null],
];

test("the last fight, its names, its strikes by turn and its outcome", async (t) => {
    for (const [name, events, fight, kinds, strikesPerTurn, result] of cases) {
        await t.test(name, () => {
            const board = play(events);
            assert.deepEqual(board.snapshot().fight, fight);
            assert.deepEqual(board.fighters && board.fighters.map((f) => f.kind), kinds);
            assert.deepEqual(board.turns.map((x) => x.strikes.length), strikesPerTurn);
            assert.deepEqual(board.turns.map((x) => x.turn), strikesPerTurn.map((_, i) => i + 1));
            assert.equal(board.snapshot().log.length, strikesPerTurn.reduce((a, b) => a + b, 0));
            assert.equal(board.result(), result);
        });
    }
});

test("the slots get their Health back while the fight keeps what it left", () => {
    const board = play(wonInTurn2);
    assert.deepEqual(board.snapshot().slots.map((h) => h && h.health).slice(0, 3), [50, 50, null]);
    const mid = play(wonInTurn2.slice(0, -4));
    assert.deepEqual([mid.snapshot().slots[1].health, mid.snapshot().fight.health], [42, [46, 42]]);
});

test("a Change after a fight changes its slot, not the fight", () => {
    const board = play([...wonInTurn2, placed(2, "Ogre", "Warior", 60)]);
    assert.equal(board.snapshot().slots[1].race, "Ogre");
    assert.deepEqual(board.snapshot().slots[1].weapon, { name: "Wong Sword", bonus: 6 });
    assert.deepEqual(board.fighters.map((f) => [f.slot, f.start]), [[1, 50], [2, 50]]);
});

test("a strike by a hero already down is marked fallen", () => {
    const board = play(bothFall);
    assert.deepEqual(board.turns[0].strikes.map((s) => s.fallen), [false, true]);
    assert.deepEqual(play(bothAtZero).turns[0].strikes.map((s) => s.fallen), [false, true]);
    // Each strike as the game told it, in its turn and in the log.
    assert.deepEqual(board.turns[0].strikes.map((s) => s.strike), bothFall.slice(4, 6));
    assert.deepEqual(board.snapshot().log, bothFall.slice(4, 6));
    assert.deepEqual(play(wonInTurn2).turns.flatMap((x) => x.strikes.map((s) => s.fallen)),
                     [false, false, false]);
});

test("why a pair is refused, as the game says it", () => {
    // Each row: the pair, why and the number at fault as the game tells them, what is said.
    const rows = [
        [12, 3, "noSlot", 12, "there is no slot 12"], [1, 0, "noSlot", 0, "there is no slot 0"],
        [-2147483648, 1, "noSlot", -2147483648, "there is no slot -2147483648"],
        [3, 1, "noHero", 3, "slot 3 holds no hero"], [1, 3, "noHero", 3, "slot 3 holds no hero"],
        [2, 2, "sameSlot", 2, "a hero cannot fight itself"],
        // The game's reason, not the board's guess: slot 2 holds a hero as far as it knows.
        [1, 2, "noHero", 2, "slot 2 holds no hero"],
        [1, 2, "somethingNew", 1, "the game refused them"],
    ];
    for (const [first, second, why, slot, said] of rows) {
        const board = play([...twoHeroes, refused(first, second, why, slot)]);
        assert.equal(board.result(), `Slots ${first} and ${second} cannot fight: ${said}.`);
    }
});

test("the arena has the slots the game says it has", () => {
    // Each row: the slots told, the slots placed, what the board holds, the slot marked new.
    const rows = [
        [null, [1], [], null],
        [3, [1, 3, 4], ["Elf Wizard", null, "Elf Wizard"], 3],
        [10, [10, 11, 0], [...new Array(9).fill(null), "Elf Wizard"], 10],
        [12, [12], [...new Array(11).fill(null), "Elf Wizard"], 12],
        [0, [1], [], null],
        // What is no count of slots is not taken: the arena keeps the ten it has.
        ...[-1, 2.5, "3", undefined].map((told) => [told, [], new Array(10).fill(null), null]),
    ];
    for (const [slots, placedIn, held, marked] of rows) {
        const board = play(placedIn.map((n) => placed(n, "Elf", "Wizard")),
                           slots === null ? [] : [opened(10), opened(slots)]);
        assert.deepEqual(board.snapshot().slots.map((h) => h && `${h.race} ${h.class}`), held);
        assert.deepEqual(board.marked, marked && { slot: marked, how: "added" });
    }
    // A new game has the last one's slots, empty, until its game says.
    const board = play([placed(2, "Elf", "Wizard")], [opened(3)]);
    board.start();
    assert.deepEqual(board.snapshot().slots, [null, null, null]);
});

test("new and changed last until the player's next action", () => {
    // Each row: the events, then the mark left.
    const rows = [
        [[placed(1, "Human", "Warior")], { slot: 1, how: "added" }],
        [[placed(1, "Human", "Warior"), asked("mainMenu"), asked("mainMenu")],
         { slot: 1, how: "added" }],
        [[placed(1, "Human", "Warior"), asked("mainMenu"), asked("race")], null],
        [[placed(1, "Human", "Warior"), asked("mainMenu"), asked("fightMenu")], null],
        [[...twoHeroes, placed(1, "Ogre", "Murderer", 60)], { slot: 1, how: "changed" }],
        [[...twoHeroes, begun(1, 2)], null],
        [[...twoHeroes, refused(1, 1, "sameSlot", 1)], null],
    ];
    for (const [events, marked] of rows) {
        assert.deepEqual(play(events).marked, marked);
    }
});

test("every fight of the game, in order, and how the game-over panel says it", () => {
    const board = play([...wonInTurn2, refused(12, 3, "noSlot", 12), ...tenTurns.slice(2),
                        begun(2, 1), turn(1), strike("direct", 2, 1, 1, 49)]);
    assert.deepEqual(board.fights.map(fightLine), [
        ["Slot 1 Human Warior against slot 2 Elf Murderer", "slot 1 won in 2 turns"],
        ["Slots 12 and 3", "refused (there is no slot 12)"],
        ["Slot 1 Human Warior against slot 2 Elf Murderer", "no winner after 10 turns"],
        ["Slot 2 Elf Murderer against slot 1 Human Warior",
         "unfinished: the game ended in turn 1"],
    ]);
    assert.deepEqual(play(bothFall).fights.map(fightLine),
                     [["Slot 2 Elf Murderer against slot 1 Human Warior", "slot 1 won in 1 turn"]]);
});

test("once the input ends, what the game does on its way out stays off the board", () => {
    const cut = [...twoHeroes, begun(1, 2), turn(1), strike("direct", 1, 2, 8, 42)];
    const board = play(cut);
    board.inputEnded();
    // Unwinding: the fight played out with no answers, then a hero built of no numbers.
    for (const event of [strike("direct", 2, 1, 4, 46), turn(2), strike("direct", 1, 2, 45, -3),
        ended(1), restored(1), restored(2), placed(3, "Human", "Warior")]) {
        board.event(event);
    }
    assert.deepEqual(board.snapshot(), play(cut).snapshot());
    assert.deepEqual(board.fights.map((f) => f.winner), [null]);
    board.start();
    board.event(placed(1, "Elf", "Wizard"));
    assert.equal(board.snapshot().slots[0].race, "Elf");
});

test("a new game forgets the last one's fights", () => {
    const board = play([...wonInTurn2, asked("mainMenu")]);
    board.over(0);
    board.start();
    assert.deepEqual([board.snapshot(), board.fights, board.marked, board.result()],
                     [{ slots: new Array(10).fill(null), fight: null, log: [], question: null },
                      [], null, null]);
    assert.deepEqual([board.turns, board.fighters, board.finished, board.status],
                     [[], null, false, null]);
});

test("the hero whose bonus the game waits on, while it waits", () => {
    const bonus = { type: "question", kind: "bonus", slot: 2, exchange: "special" };
    // Each row: the events, then the bonus asked.
    const rows = [
        [[...twoHeroes, begun(1, 2), turn(1), bonus], { slot: 2, exchange: "special" }],
        [[...twoHeroes, begun(1, 2), turn(1), bonus, strike("special", 1, 2, 0, 50)], null],
        [[...wonInTurn2, asked("mainMenu")], null],
        [[...wonInTurn2, bonus], null],
    ];
    for (const [events, want] of rows) {
        assert.deepEqual(play(events).asked, want);
    }
    // The game ended at the bonus: it waits on nothing.
    const board = play([...twoHeroes, begun(1, 2), turn(1), bonus]);
    board.over(1);
    assert.deepEqual([board.asked, board.finished, board.status, board.question,
                      board.snapshot().fight.winner], [null, true, 1, null, null]);
});

// A short session's events as the game sends them (the events of web/page_events.cpp's test
// of a whole session): an Ogre Warior and a Human Warior built, a refused pair, then a fight
// the Ogre wins in the first direct exchange, with the second hero's bonus the computer's.
const menuChoices = [{ answer: 1, text: "Add Hero to the Arena." },
    { answer: 2, text: "Change Hero" }, { answer: 3, text: "Start the fight" },
    { answer: 4, text: "Exit" }];
const mainActions = { add: 1, change: 2, fight: 3, exit: 4 };
const bonusChoices = [{ answer: 4, text: "Atack" }, { answer: 0, text: "Defence" }];
const session = [
    '{"type":"arenaOpened","slots":10}',
    `{"type":"question","kind":"mainMenu","choices":${JSON.stringify(menuChoices)},`
        + '"actions":{"add":1,"change":2,"fight":3,"exit":4}}',
    '{"type":"question","kind":"race","choices":[]}',
    '{"type":"question","kind":"class","choices":[]}',
    '{"type":"kindChosen","race":"Ogre","class":"Warior","statBudget":20,"streinght":3,'
        + '"agility":0,"magic":0}',
    '{"type":"question","kind":"streinght"}',
    '{"type":"question","kind":"agility"}',
    '{"type":"heroPlaced","slot":1,"race":"Ogre","class":"Warior","streinght":53,"agility":0,'
        + '"magic":-30,"health":60,"armor":0,"weapon":{"name":"Wong Sword","bonus":5}}',
    '{"type":"question","kind":"race","choices":[]}',
    '{"type":"question","kind":"class","choices":[]}',
    '{"type":"kindChosen","race":"Human","class":"Warior","statBudget":20,"streinght":0,'
        + '"agility":0,"magic":0}',
    '{"type":"question","kind":"streinght"}',
    '{"type":"question","kind":"agility"}',
    '{"type":"heroPlaced","slot":2,"race":"Human","class":"Warior","streinght":0,"agility":0,'
        + '"magic":20,"health":50,"armor":5,"weapon":{"name":"Wong Sword","bonus":6}}',
    '{"type":"question","kind":"firstHero"}',
    '{"type":"question","kind":"secondHero"}',
    '{"type":"fightRefused","first":1,"second":1,"why":"sameSlot","slot":1}',
    '{"type":"question","kind":"secondHero"}',
    '{"type":"fightBegun","first":1,"second":2,"turns":10}',
    '{"type":"turnBegun","turn":1}',
    `{"type":"question","kind":"bonus","slot":1,"exchange":"direct","bonus":4,`
        + `"choices":${JSON.stringify(bonusChoices)}}`,
    `{"type":"question","kind":"bonus","slot":2,"exchange":"direct","bonus":4,`
        + `"choices":${JSON.stringify(bonusChoices)},"computer":true}`,
    '{"type":"computerChoice","slot":2,"exchange":"direct","answer":0,"choice":"defence",'
        + '"attackWin":0,"attackDraw":0,"defenceWin":0,"defenceDraw":0}',
    '{"type":"strike","exchange":"direct","striker":1,"struck":2,"attack":58,"attackBonus":4,'
        + '"defence":5,"defenceBonus":4,"damage":53,"health":-3}',
    '{"type":"strike","exchange":"direct","striker":2,"struck":1,"attack":6,"attackBonus":0,'
        + '"defence":53,"defenceBonus":0,"damage":0,"health":60}',
    '{"type":"fightEnded","winner":1}',
    '{"type":"healthRestored","slot":1,"health":60}',
    '{"type":"healthRestored","slot":2,"health":50}',
    `{"type":"question","kind":"mainMenu","choices":${JSON.stringify(menuChoices)},`
        + '"actions":{"add":1,"change":2,"fight":3,"exit":4}}',
].map((text) => JSON.parse(text));
// The state after the session's first count events; the count up to the first event of a
// type with these fields.
const upTo = (count) => {
    const state = new GameState();
    session.slice(0, count).forEach((event) => state.event(event));
    return state;
};
const indexOf = (type, fields = {}) => session.findIndex((e) => e.type === type &&
    Object.entries(fields).every(([name, value]) => e[name] === value)) + 1;

test("a session's events, step by step: what every reader of the state finds", async (t) => {
    // Each row: after the session's events up to the one named, the state's question, the
    // kind being built, the computer's reason, the bonus waited on, the fight's winner.
    const rows = [
        ["the main menu", indexOf("question", { kind: "mainMenu" }),
         { kind: "mainMenu", choices: menuChoices, actions: mainActions }, null, null, null,
         undefined],
        ["the kind chosen, its Streinght asked", indexOf("question", { kind: "streinght" }),
         { kind: "streinght" },
         { race: "Ogre", class: "Warior", statBudget: 20, streinght: 3, agility: 0, magic: 0 },
         null, null, undefined],
        ["the hero placed: no kind being built", indexOf("heroPlaced", { slot: 1 }),
         { kind: "agility" }, null, null, null, undefined],
        ["the first hero's bonus", indexOf("question", { slot: 1 }),
         { kind: "bonus", slot: 1, exchange: "direct", bonus: 4, choices: bonusChoices },
         null, null, { slot: 1, exchange: "direct" }, null],
        ["the second hero's bonus: the computer's, said so",
         indexOf("question", { slot: 2 }),
         { kind: "bonus", slot: 2, exchange: "direct", bonus: 4, choices: bonusChoices,
           computer: true }, null, null, { slot: 2, exchange: "direct" }, null],
        ["the computer's reason for its answer", indexOf("computerChoice"),
         { kind: "bonus", slot: 2, exchange: "direct", bonus: 4, choices: bonusChoices,
           computer: true }, null,
         { slot: 2, exchange: "direct", answer: 0, choice: "defence", attackWin: 0,
           attackDraw: 0, defenceWin: 0, defenceDraw: 0 }, null, null],
        ["the fight over, the main menu again: the reason goes with its question",
         session.length, { kind: "mainMenu", choices: menuChoices, actions: mainActions }, null,
         null, null, 1],
    ];
    for (const [name, count, question, kind, choice, asked, winner] of rows) {
        await t.test(name, () => {
            const state = upTo(count);
            assert.deepEqual([state.question, state.kind, state.computerChoice, state.asked,
                              state.fight?.winner], [question, kind, choice, asked, winner]);
        });
    }
    const state = upTo(session.length);
    assert.deepEqual(state.fights.map(fightLine), [
        ["Slots 1 and 1", "refused (a hero cannot fight itself)"],
        ["Slot 1 Ogre Warior against slot 2 Human Warior", "slot 1 won in 1 turn"]]);
    assert.deepEqual([1, 2, 3].map((slot) => state.heroName(slot)),
                     ["Ogre Warior", "Human Warior", null]);
    assert.deepEqual(state.snapshot().question, { kind: "mainMenu" });
    assert.deepEqual(upTo(indexOf("question", { slot: 2 })).snapshot().question,
                     { kind: "bonus", slot: 2, exchange: "direct" });
});

test("the second hero's bonus is the one the game says is the computer's", () => {
    // Each row: the session's events up to the one named, whether it is the second hero's.
    const rows = [[indexOf("question", { kind: "mainMenu" }), false],
        [indexOf("question", { slot: 1 }), false], [indexOf("question", { slot: 2 }), true],
        [indexOf("computerChoice"), true], [indexOf("strike"), true], [session.length, false]];
    for (const [count, second] of rows) {
        assert.equal(upTo(count).secondHerosBonus(), second, JSON.stringify(session[count - 1]));
    }
    // What is no `true` is no claim of the game's.
    for (const computer of [1, "true", false, undefined]) {
        const state = upTo(indexOf("question", { slot: 1 }));
        state.event({ ...session[indexOf("question", { slot: 2 }) - 1], computer });
        assert.equal(state.secondHerosBonus(), false, String(computer));
    }
});

test("the question and its fields are the state's own copy", () => {
    const event = JSON.parse(JSON.stringify(session[indexOf("question", { kind: "mainMenu" }) - 1]));
    const state = new GameState();
    state.event(event);
    event.choices[0].text = "changed";
    event.kind = "race";
    assert.deepEqual(state.question, { kind: "mainMenu", choices: menuChoices,
                                       actions: mainActions });
    state.snapshot().question.kind = "race";
    assert.equal(state.question.kind, "mainMenu");
});

test("the texts read for a question, the game's wait, its end and another in its place", () => {
    const state = new GameState();
    assert.deepEqual([state.waits, state.reads, state.status], [false, 0, null]);
    state.event(asked("mainMenu"));
    state.waiting(true);
    state.read("\n");
    state.read("1\n");
    assert.deepEqual([state.waits, state.reads], [true, 2]);
    state.waiting(false);
    state.event(asked("race"));
    assert.equal(state.reads, 0, "a new question: nothing read for it yet");
    state.waiting(true);
    state.over(1);
    assert.deepEqual([state.waits, state.finished, state.status, state.question],
                     [false, true, 1, null]);
    // Another game asked for: this one is over, with no status any more, until it starts.
    state.replaced();
    assert.deepEqual([state.finished, state.status], [true, null]);
    state.start();
    assert.deepEqual([state.finished, state.status, state.waits], [false, null, false]);
});

test("once the input ends the question is still the game's, the board stays as it was", () => {
    const state = upTo(indexOf("question", { slot: 1 }));
    const board = state.snapshot();
    state.inputEnded();
    assert.equal(state.asked, null);
    // Unwinding: the fight played out with no answers, a hero built of no numbers.
    for (const event of session.slice(indexOf("question", { slot: 1 }))) {
        state.event(event);
    }
    state.event(session[indexOf("kindChosen") - 1]);
    assert.deepEqual(state.snapshot().question, { kind: "mainMenu" });
    assert.deepEqual({ ...state.snapshot(), question: null }, { ...board, question: null });
    assert.equal(state.kind, null);
});

test("the menus' actions as the game names them, kept from one game to the next", () => {
    const state = new GameState();
    assert.equal(state.action("mainMenu", "change"), null, "before the game says");
    state.event(session[1]);
    // Each row: the menu, the action, its answer and its text.
    const rows = [["mainMenu", "change", { answer: 2, text: "Change Hero" }],
        ["mainMenu", "fight", { answer: 3, text: "Start the fight" }],
        ["mainMenu", "run", null], ["fightMenu", "fight", null]];
    for (const [menu, name, action] of rows) {
        assert.deepEqual(state.action(menu, name), action, `${menu} ${name}`);
    }
    state.over(0);
    state.start();
    assert.deepEqual(state.action("mainMenu", "change"), { answer: 2, text: "Change Hero" });
    // A menu told again with other answers is the menu now; an answer with no entry has no
    // text, and what is no whole answer is none.
    state.event({ type: "question", kind: "fightMenu", choices: [{ answer: 1, text: "See" }],
                  actions: { see: 1, fight: 2, back: "3" } });
    assert.deepEqual([state.action("fightMenu", "see"), state.action("fightMenu", "fight"),
                      state.action("fightMenu", "back")],
                     [{ answer: 1, text: "See" }, { answer: 2, text: "" }, null]);
    // A question with no actions leaves the menus as they were.
    state.event({ type: "question", kind: "mainMenu", choices: [] });
    assert.deepEqual(state.action("mainMenu", "change"), { answer: 2, text: "Change Hero" });
});
