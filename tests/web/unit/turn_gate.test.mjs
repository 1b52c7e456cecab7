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
});

// A gate in a room of the relay, before a game whose line typed so far is what was passed
// since the last Enter (Backspace and Ctrl-U edit it): what the game is given, what the
// relay alone is given (a held answer's), what the player is told.
function inRoom({ held = false } = {}) {
    const seen = { game: [], relay: [], said: [] };
    let line = "";
    const gate = new TurnGate({
        pass: (text) => {
            seen.game.push(text);
            for (const key of text) {
                line = key === "\r" ? "" : key === "\x7f" ? line.slice(0, -1)
                    : key === "\x15" ? "" : line + key;
            }
        },
    });
    gate.room = {
        lineTyped: () => line,
        held: () => held,
        answerHeld: (text) => seen.relay.push(text),
        say: (why) => seen.said.push(why),
    };
    gate.set(mine);
    return { gate, seen };
}

test("in a room only a number the game takes goes to it, Enter only after one", async (t) => {
    // Each row: the keys typed at the player's question, what the game is given, the words.
    const range = "Only a number from -2147483648 to 2147483647 answers: Backspace, then a number.";
    const rows = [
        ["a number and Enter", "4\r", ["4", "\r"], [null, null]],
        ["Enter alone: no answer, the keys after it answer", "\r4\r",
         ["4", "\r"], ["Type a number, then Enter.", null, null]],
        ["a word: its letters go nowhere", "x4\r", ["4", "\r"],
         ["In a room only numbers are typed.", null, null]],
        ["edited: Backspace, Ctrl-U, the minus sign", "5\x7f\x15-3\r",
         ["5", "\x7f", "\x15", "-", "3", "\r"], [null, null, null, null, null, null]],
        ["a number beyond the game's: Enter refused", "99999999999\r\x15\r",
         [..."99999999999", "\x15"], [...new Array(11).fill(null), range, null,
                                       "Type a number, then Enter."]],
        // Ctrl-D is no answer in a room: the question stays the player's.
        ["Ctrl-D, then an answer", "\x04" + "0\r", ["0", "\r"],
         ["In a room only numbers are typed.", null, null]],
    ];
    for (const [name, keys, game, said] of rows) {
        await t.test(name, () => {
            const { gate, seen } = inRoom();
            gate.type(keys);
            assert.deepEqual([seen.game, seen.said, seen.relay], [game, said, []]);
        });
    }
});

test("in a room, the answer after a held one goes to the relay alone; End is no answer", () => {
    const { gate, seen } = inRoom({ held: true });
    gate.type("4\r");
    assert.deepEqual([seen.game, seen.relay], [["4"], ["4"]]);
    // End: in a room, refused at the player's question, and nothing at another's.
    const other = inRoom();
    other.gate.end();
    assert.deepEqual([other.seen.game, other.seen.said], [[], ["In a room only numbers are typed."]]);
    other.gate.set("Your friend's turn");
    other.gate.end();
    assert.equal(other.seen.said.length, 1);
    // Outside a room End ends the input, whoever's turn it is.
    const passed = [];
    const alone = new TurnGate({ pass: (text) => passed.push(text) });
    alone.set("The computer is choosing\u2026");
    alone.end();
    assert.deepEqual(passed, ["\x04"]);
});
