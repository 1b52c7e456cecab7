// Who sits at the table and whose turn it is: the keys' way to the game with nobody else,
// the computer, a room's friend; the answers told of another's turn; the fighters' players
// named anew.
import assert from "node:assert/strict";
import { test } from "node:test";

import { GameState } from "../../../web/page/board/game_state.js";
import { createTable } from "../../../web/page/versus/table.js";

// A table with a room (turn: null outside one) and a computer (on, answering) as told.
function seated({ roomTurn = null, role = null, on = false, answering = false } = {}) {
    const root = { dataset: {} };
    const state = new GameState();
    const seats = { roomTurn, role, on, answering, said: [], passed: [], inRoom: [], players: 0 };
    const room = {
        playerOf: (slot) => (seats.role === null ? null : `${seats.role}'s ${slot}`),
        turn: () => seats.roomTurn,
        whoPlays: () => (seats.role === null ? null : `words of ${seats.role}`),
        state: () => ({ role: seats.role }),
    };
    const computer = {
        playerOf: (slot) => (seats.on ? `computer's ${slot}` : null),
        state: () => ({ on: seats.on, answering: seats.answering }),
        inRoom: (words) => seats.inRoom.push(words),
    };
    const table = createTable(root);
    table.seat({ state, room, computer, pass: (text) => seats.passed.push(text),
                 told: (words, text) => seats.said.push([words, text]),
                 playersChanged: () => seats.players++ });
    return { root, state, seats, table };
}

test("whose turn it is, from who sits at the table and what the game does", async (t) => {
    // Each row: the table, whether the game waits, what the keys "1\r2\r" give the game, the
    // answers told, data-turn-idle.
    const rows = [
        ["nobody else: every key at once", {}, false, ["1\r2\r"], [[null, undefined]], "false"],
        ["the computer, the game at work: the keys wait", { on: true }, false, [],
         [[null, undefined]], "false"],
        ["the computer, the player's question: one line", { on: true }, true, ["1\r"],
         [[null, undefined]], "false"],
        ["the computer choosing: nothing sent, said", { on: true, answering: true }, true, [],
         [["The computer is choosing\u2026", "1\r2\r"]], "true"],
        ["a room's turn of another: its words", { roomTurn: "Your friend's turn.", on: true },
         true, [], [["Your friend's turn.", "1\r2\r"]], "true"],
        ["a room's turn of the player's", { roomTurn: "mine" }, true, ["1\r"],
         [[null, undefined]], "false"],
        ["a room's turn not known yet", { roomTurn: "hold" }, true, [], [[null, undefined]],
         "false"],
    ];
    for (const [name, seats, waits, passed, said, idle] of rows) {
        await t.test(name, () => {
            const s = seated(seats);
            s.state.waiting(waits);
            s.table.waiting(waits);
            s.seats.said.length = 0;
            s.table.type("1\r2\r");
            s.table.changed();
            assert.deepEqual(s.seats.passed, passed);
            assert.deepEqual(s.seats.said, said);
            assert.equal(s.root.dataset.turnIdle, idle);
        });
    }
});

test("a new game: the keys typed for the last one are dropped", () => {
    const { seats, state, table } = seated({ on: true });
    table.type("3\r");
    assert.deepEqual(seats.passed, []);
    state.start();
    table.start();
    state.waiting(true);
    table.waiting(true);
    assert.deepEqual(seats.passed, []);
    table.type("4\r");
    assert.deepEqual(seats.passed, ["4\r"]);
    assert.equal(table.oneLineAQuestion, true);
});

test("the computer told the room's words; the fighters' players named anew when they change",
     () => {
    const { seats, table } = seated();
    assert.equal(table.oneLineAQuestion, false);
    assert.deepEqual([seats.inRoom, seats.players], [[null], 0]);
    seats.on = true;
    table.changed();
    table.changed();
    assert.equal(seats.players, 1, "the toggle");
    seats.role = "guest";
    seats.roomTurn = "hold";
    table.changed();
    assert.deepEqual([seats.inRoom.at(-1), seats.players], ["words of guest", 2]);
    seats.roomTurn = "Your friend's turn.";
    table.changed();
    assert.equal(seats.players, 2, "the same players");
});

test("keys typed before the table is seated wait for it, and go on as its turn lets them", () => {
    const passed = [];
    const table = createTable({ dataset: {} });
    table.changed();
    table.type("1\r2\r");
    assert.deepEqual(passed, []);
    table.seat({ state: new GameState(), pass: (text) => passed.push(text), told: () => {},
                 playersChanged: () => {},
                 room: { turn: () => null, whoPlays: () => null, state: () => ({ role: null }) },
                 computer: { state: () => ({ on: false }), inRoom: () => {} } });
    assert.deepEqual(passed, ["1\r2\r"]);
});

test("who plays a fighter: the room's players, else the computer and the player", () => {
    const before = createTable({ dataset: {} });
    assert.equal(before.playerOf(1), null, "not seated yet");
    const { seats, table } = seated();
    assert.equal(table.playerOf(2), null);
    seats.on = true;
    assert.equal(table.playerOf(2), "computer's 2");
    seats.role = "host";
    assert.equal(table.playerOf(2), "host's 2");
});
