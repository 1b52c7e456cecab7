// The keys' way to the game with another player at the table: one line at each of the
// player's own questions, in order; nothing at another's, said; everything at once alone.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TurnGate, free, hold, mine } from "../../../web/page/versus/turn_gate.js";

// A gate before a game that waits on a question when told, and stops waiting at each line
// it is given (as the page's game does, at once).
function table(turn = mine) {
    const passed = [];
    const said = [];
    const gate = new TurnGate({
        pass: (text) => {
            passed.push(text);
            if (gate.turn !== free && /[\r\n\x04]/.test(text)) {
                gate.set(hold);
            }
        },
        told: (words, text) => said.push([words, text]),
    });
    gate.set(turn);
    return { gate, passed, said };
}

test("alone, every key goes on at once, typed ahead as a terminal takes it", () => {
    const { gate, passed, said } = table(free);
    gate.type("1\r3\r1\r");
    gate.type("10\r4\r\x04");
    assert.deepEqual(passed, ["1\r3\r1\r", "10\r4\r\x04"]);
    assert.deepEqual(said, []);
});

test("at the player's questions, one line each, in the order typed", () => {
    const { gate, passed, said } = table(mine);
    gate.type("1\r3\r1\r10\r4\r");
    assert.deepEqual(passed, ["1\r"], "the rest waits for the next question");
    for (const next of ["3\r", "1\r", "10\r", "4\r"]) {
        gate.set(mine);
        assert.equal(passed.at(-1), next);
    }
    assert.equal(gate.pending, "");
    // Keys typed while the game works wait too, and so does half a line.
    gate.type("1");
    gate.type("2");
    assert.deepEqual(passed.slice(5), []);
    gate.set(mine);
    gate.type("\r");
    assert.deepEqual(passed.slice(5), ["12", "\r"]);
    assert.deepEqual(said, []);
});

test("a line ends at Enter, a pasted line end or Ctrl-D", () => {
    for (const end of ["\r", "\n", "\x04"]) {
        const { gate, passed } = table(hold);
        gate.type(`\x154${end}0${end}`);
        gate.set(mine);
        assert.deepEqual(passed, [`\x154${end}`], JSON.stringify(end));
    }
});

test("at another's question nothing of the player's is sent, and the player is told", () => {
    const { gate, passed, said } = table(mine);
    gate.type("4\r0\r");
    // The game asks the computer: the line typed ahead goes, said so.
    gate.set("The computer is choosing\u2026");
    assert.deepEqual(said, [["The computer is choosing\u2026", "0\r"]]);
    // Keys at its turn go nowhere either, each said.
    gate.type("4");
    gate.type("\r");
    assert.deepEqual(said.slice(1), [["The computer is choosing\u2026", "4"],
                                     ["The computer is choosing\u2026", "\r"]]);
    assert.equal(gate.others, true);
    gate.set(mine);
    assert.deepEqual(passed, ["4\r"]);
    // Another's turn with nothing waiting is said too (the page shows whose turn it is).
    gate.set("Your friend's turn");
    assert.deepEqual(said.at(-1), ["Your friend's turn", ""]);
    // The same turn again is no news.
    gate.set("Your friend's turn");
    assert.equal(said.length, 4);
    // Back alone: what waits goes on at once.
    gate.set(hold);
    gate.type("1\r2\r");
    gate.set(free);
    assert.deepEqual(passed.slice(1), ["1\r2\r"]);
});

test("a new game drops what was typed for the last one", () => {
    const { gate, passed } = table(hold);
    gate.type("4\r");
    gate.clear();
    gate.set(mine);
    gate.type("");
    assert.deepEqual(passed, []);
});

test("one line a question even where the game takes it later, or not at all", () => {
    // A game that does not stop waiting at once (its typing busy): the page says the
    // question is the player's again before the game has taken the line.
    const passed = [];
    const gate = new TurnGate({ pass: (text) => passed.push(text) });
    gate.set(mine);
    gate.type("3\r1\r4\r");
    assert.deepEqual(passed, ["3\r"]);
    gate.set(mine);
    assert.deepEqual(passed, ["3\r"], "the same question, answered");
    // The game took it, and asks the player again: the next line.
    gate.set(hold);
    gate.set(mine);
    assert.deepEqual(passed, ["3\r", "1\r"]);
    // A line refused where it goes (Enter alone in a room) is no answer: the keys after it
    // go on at the same question.
    const given = [];
    const refusing = new TurnGate({ pass: (text) => given.push(text) && text !== "\r" });
    refusing.set(mine);
    refusing.type("\r4\r0\r");
    assert.deepEqual(given, ["\r", "4\r"]);
});
