// The board's state from the game's events: the last fight as it went, its strikes by turn,
// the badges, every fight of the game; and the game-over panel's words for a fight.
import assert from "node:assert/strict";
import { test } from "node:test";

import { BoardState } from "../../../web/page/board/board_state.js";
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
    const board = new BoardState();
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
    board.reset();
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
    board.reset();
    board.event(placed(1, "Elf", "Wizard"));
    assert.equal(board.snapshot().slots[0].race, "Elf");
});

test("a new game forgets the last one's fights", () => {
    const board = play(wonInTurn2);
    board.gameOver();
    board.reset();
    assert.deepEqual([board.snapshot(), board.fights, board.marked, board.result()],
                     [{ slots: new Array(10).fill(null), fight: null, log: [] }, [], null, null]);
    assert.deepEqual([board.turns, board.fighters, board.over], [[], null, false]);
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
    board.gameOver();
    assert.deepEqual([board.asked, board.over, board.snapshot().fight.winner], [null, true, null]);
});
