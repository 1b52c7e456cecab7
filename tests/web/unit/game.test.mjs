// One game's life without a page: a scripted game reads and writes through the module's
// hooks; typed keys and kept lines in, what the game read, the screen and the page's hooks out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { CursorColumn } from "../../../web/page/terminal/cursor_column.js";
import { Game } from "../../../web/page/game/game.js";
import { LineDiscipline } from "../../../web/page/terminal/line_discipline.js";
import { OutputFlow } from "../../../web/page/terminal/output_flow.js";

const decoder = new TextDecoder();
const encoder = new TextEncoder();
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

// A game that asks a question for each answer it wants, prompt "? ", and reads a line for
// each (its reads are of capacity bytes, as the stream buffer's); it ends at the end of
// input (status 1) or after `answers` lines (status 0). With farewell, it says "bye" (an
// event, then a line) as it reads the end of its input.
function scriptedGame(answers, { capacity = 64, prompt = "? ", farewell = false } = {}) {
    // running: the games playing now, most: the most that ever played at once; answer: the
    // computer's answer to the question asked (-1: none).
    const game = { read: [], prompts: 0, calls: [], running: 0, most: 0, answer: -1 };
    const play = async (hooks) => {
        let buffered = "";
        for (let n = 0; n < answers; n++) {
            hooks.arenaEvent({ type: "question", kind: "mainMenu" });
            if (hooks.arenaWriteOutput(encoder.encode(prompt))) {
                await hooks.arenaAwaitOutput();
            }
            game.prompts++;
            while (!buffered.includes("\n")) {
                const ready = hooks.arenaReadReady(capacity);
                const bytes = ready !== null ? ready : await hooks.arenaReadInput(capacity);
                if (bytes.length === 0) {
                    if (farewell) {
                        hooks.arenaEvent({ type: "bye" });
                        hooks.arenaWriteOutput(encoder.encode("bye\n"));
                    }
                    return 1;
                }
                buffered += decoder.decode(bytes);
            }
            const end = buffered.indexOf("\n") + 1;
            game.read.push(buffered.slice(0, end));
            buffered = buffered.slice(end);
        }
        return 0;
    };
    game.module = (hooks) => ({
        ccall: async (...call) => {
            game.calls.push(call);
            game.most = Math.max(game.most, ++game.running);
            try {
                return await play(hooks);
            } finally {
                game.running--;
            }
        },
        _arenaComputerAnswer: () => game.answer,
    });
    return game;
}

// The page around a game: its terminal parses at once, or, with later, when parse() is
// called; seen.turns counts the turns the page was given, seen.writes has the size of each
// text handed to the terminal, seen.everything all it showed, across resets.
function page({ later = false, slice } = {}) {
    const seen = { screen: "", hooks: [], sent: [], read: [], waiting: [], over: [], ended: [],
                   events: [], turns: 0, writes: [], everything: "" };
    const column = new CursorColumn();
    const pageTurn = () => {
        seen.turns++;
        return Promise.resolve();
    };
    const parses = [];
    const flow = new OutputFlow((text, parsed) => {
        seen.writes.push(text.length);
        const parse = () => {
            const shown = typeof text === "string" ? text : decoder.decode(text);
            seen.screen += shown;
            seen.everything += shown;
            parsed();
        };
        if (later) {
            parses.push(parse);
        } else {
            parse();
        }
    }, pageTurn);
    const game = new Game({ flow, discipline: new LineDiscipline(column), column, pageTurn,
                            slice });
    game.listen({
        start: () => seen.hooks.push("start"),
        reset: () => {
            seen.hooks.push("reset");
            seen.screen = "";
        },
        sent: (line) => seen.sent.push(line),
        read: (text) => seen.read.push(text),
        inputEnded: () => seen.hooks.push("inputEnded"),
        waiting: (waiting) => seen.waiting.push(waiting),
        ended: (unread) => seen.ended.push(unread),
        over: (status) => seen.over.push(status),
        replaced: () => seen.hooks.push("replaced"),
        event: (event) => seen.events.push(event.type),
    });
    const parse = () => {
        while (parses.length > 0) {
            parses.shift()();
        }
    };
    return { game, seen, parse };
}

async function until(check) {
    for (let i = 0; i < 1000 && !check(); i++) {
        await settled();
    }
    assert.ok(check(), "waited in vain");
}

// A page (with its options) whose scripted game (answers, options) waits at its first read,
// or, with first, at its second, the first line typed and read.
async function waiting(answers, { options = {}, pageOptions = {}, first = null } = {}) {
    const { game, seen } = page(pageOptions);
    const scripted = scriptedGame(answers, options);
    game.play(scripted.module(game.moduleHooks()), []);
    await until(() => game.waiting);
    if (first !== null) {
        game.type(first);
        await until(() => scripted.read.length === 1 && game.waiting);
    }
    return { game, seen, scripted };
}

test("typed lines reach the game's reads, each told to the page once as sent", async () => {
    const { game, seen, scripted } = await waiting(3, { first: "1\r" });
    game.type("2\r3\r");
    await until(() => seen.over.length === 1);
    assert.deepEqual(scripted.read, ["1\n", "2\n", "3\n"]);
    assert.deepEqual(seen.sent, ["1\n", "2\n3\n"]);
    assert.equal(seen.screen, "? 1\n? 2\n3\n? ");
    assert.deepEqual(seen.over, [0]);
    assert.deepEqual(seen.ended, [{ unreadBytes: 0, unreadEnd: false, unreplayed: 0 }]);
    assert.deepEqual(seen.waiting, [true, false, true, false]);
});

test("kept lines are replayed a line a read, never told as sent; keys wait for them", async () => {
    const { game, seen } = page();
    const scripted = scriptedGame(3);
    game.typing.hold();
    game.type("9\r");
    game.play(scripted.module(game.moduleHooks()), ["1\n", "2 3\n"]);
    await until(() => seen.over.length === 1);
    assert.deepEqual(scripted.read, ["1\n", "2 3\n", "9\n"]);
    assert.deepEqual(seen.read, ["1\n", "2 3\n", "9\n"]);
    assert.deepEqual(seen.sent, ["9\n"]);
    assert.equal(seen.screen, "? 1\n? 2 3\n? 9\n");
});

test("what the game never read is told at its end; the end of input as read", async () => {
    const cases = [
        // answers the game takes, its reads' capacity, typed, unread bytes, the end of input
        // unread, inputEnded
        [1, 2, "1\r22\r", 3, false, false],
        [1, 64, "1\r22\r", 0, false, false],
        [2, 64, "1\r\x04", 0, false, true],
        [1, 64, "1\r\x04", 0, true, false],
    ];
    for (const [answers, capacity, typed, bytes, end, inputEnded] of cases) {
        const { game, seen } = await waiting(answers, { options: { capacity } });
        game.type(typed);
        await until(() => seen.over.length === 1);
        assert.deepEqual(seen.ended, [{ unreadBytes: bytes, unreadEnd: end, unreplayed: 0 }],
                         JSON.stringify(typed));
        assert.equal(seen.hooks.includes("inputEnded"), inputEnded, JSON.stringify(typed));
        assert.deepEqual(seen.over, [inputEnded ? 1 : 0]);
    }
});

test("a new game in a running one's place: the first goes quietly, the second replays", async () => {
    const { game, seen, scripted } = await waiting(3, { first: "1\r" });
    game.restart(["5\n"]);
    assert.equal(seen.hooks.at(-1), "replaced");
    await until(() => seen.hooks.filter((h) => h === "start").length === 2 && game.waiting);
    assert.deepEqual(seen.over, []);
    assert.deepEqual(seen.ended, []);
    assert.equal(seen.screen, "? 5\n? ");
    assert.deepEqual(seen.hooks, ["start", "replaced", "reset", "start"]);
    game.type("\x04");
    await until(() => seen.over.length === 1);
    assert.deepEqual(seen.over, [1]);
    assert.deepEqual(seen.sent, ["1\n", null]);
    assert.equal(scripted.most, 1, "one game at a time");
});

test("each game is entered through arenaPlay; its events reach the page; one follows an end", async () => {
    const { game, seen } = page();
    const scripted = scriptedGame(1);
    game.play(scripted.module(game.moduleHooks()));
    await until(() => game.waiting);
    game.type("1\r");
    await until(() => seen.over.length === 1);
    await until(() => !game.active);
    game.restart(["2\n"]);
    await until(() => seen.over.length === 2);
    assert.deepEqual(scripted.read, ["1\n", "2\n"]);
    assert.deepEqual(seen.hooks, ["start", "replaced", "reset", "start"]);
    assert.deepEqual(seen.events, ["question", "question"]);
    assert.equal(seen.screen, "? 2\n");
    const call = ["arenaPlay", "number", [], [], { async: true }];
    assert.deepEqual(scripted.calls, [call, call]);
});

test("lines typed ahead are read each after a turn for the page", async () => {
    const { game, seen } = page();
    const scripted = scriptedGame(3, { capacity: 2 });
    game.type("1\r2\r3\r");
    game.play(scripted.module(game.moduleHooks()), []);
    await until(() => seen.over.length === 1);
    assert.deepEqual(scripted.read, ["1\n", "2\n", "3\n"]);
    assert.equal(seen.turns, 3);
});

// A replay on a clock of the test's: each question of the game takes step ms.
async function replayed(t, lines, answers, { step = 0, capacity = 64, prompt, during } = {}) {
    let clock = 1000;
    t.mock.method(performance, "now", () => clock);
    const { game, seen } = page();
    const scripted = scriptedGame(answers, { capacity, prompt });
    game.listen({ event: (event) => {
        seen.events.push(event.type);
        clock += step;
        during?.(game, seen.events.length);
    } });
    game.play(scripted.module(game.moduleHooks()), lines);
    // What the game read before the page had a turn.
    const atOnce = scripted.read.slice();
    await until(() => game.waiting || seen.over.length === 1);
    return { game, seen, scripted, atOnce };
}

test("a replay goes through without a pause, but gives the page a turn every 250 ms", async (t) => {
    const cases = [
        // ms a question takes, the lines read at once, the page's turns
        [0, 4, 0],
        [125, 1, 2],
        [100, 2, 1],
        [300, 0, 4],
    ];
    for (const [step, atOnce, turns] of cases) {
        const lines = ["1\n", "2\n", "3\n", "4\n"];
        const run = await replayed(t, lines, 5, { step });
        assert.deepEqual(run.atOnce, lines.slice(0, atOnce), `${step} ms`);
        assert.deepEqual(run.scripted.read, lines, `${step} ms`);
        assert.equal(run.seen.turns, turns, `${step} ms`);
        assert.equal(run.seen.screen, "? 1\n? 2\n? 3\n? 4\n? ", `${step} ms`);
        assert.ok(run.game.waiting);
    }
});

test("a replayed line read in pieces is echoed once the game asks for the next", async (t) => {
    const { seen, scripted } = await replayed(t, ["123\n", "456\n"], 3, { capacity: 2 });
    assert.deepEqual(scripted.read, ["123\n", "456\n"]);
    assert.equal(seen.screen, "? 123\n? 456\n? ");
});

test("keys typed during a replay are read after it", async (t) => {
    const during = (game, questions) => questions === 1 && game.type("9\r");
    const { seen, scripted } = await replayed(t, ["1\n", "2\n"], 3, { during });
    await until(() => seen.over.length === 1);
    assert.deepEqual(scripted.read, ["1\n", "2\n", "9\n"]);
    assert.deepEqual(seen.sent, ["9\n"]);
});

test("a replay the game ended early tells how many kept lines it never read", async (t) => {
    const { seen } = await replayed(t, ["1\n", "2\n", "3\n"], 1);
    assert.deepEqual(seen.ended, [{ unreadBytes: 0, unreadEnd: false, unreplayed: 2 }]);
    assert.equal(seen.screen, "? 1\n");
});

test("a replay's output goes to the terminal in pieces of a megabyte", async (t) => {
    const piece = 1 << 20;
    // Each prompt with its echo ("1\n") is a piece.
    const prompt = "x".repeat(piece - 2);
    const { seen, scripted } = await replayed(t, ["1\n", "2\n", "3\n"], 4, { prompt });
    // (Leaving out the empty texts that mark what is shown.)
    assert.deepEqual(seen.writes.filter((size) => size > 0), [piece, piece, piece, piece - 2]);
    assert.equal(seen.turns, 0);
    assert.equal(scripted.read.length, 3);
    assert.equal(seen.screen.length, 4 * piece - 2);
});

test("a hidden line reaches the game, masked on the screen and never told as sent", async () => {
    const { game, seen, scripted } = await waiting(1);
    game.typing.typeHidden("42\r", "*");
    await until(() => seen.over.length === 1);
    assert.deepEqual(scripted.read, ["42\n"]);
    assert.deepEqual(seen.sent, []);
    assert.equal(seen.screen, "? **\n");
});

test("a paste on its way is no wait; the game waits again once it is typed", async () => {
    const { game, seen, scripted } = await waiting(1, { pageOptions: { slice: 4 } });
    game.type("123456789");
    assert.equal(game.waiting, false);
    await until(() => !game.typing.busy);
    assert.deepEqual(seen.waiting, [true, false, true]);
    game.type("\r");
    await until(() => seen.over.length === 1);
    assert.deepEqual(scripted.read, ["123456789\n"]);
});

test("the game waits for a line only once its prompt is on the screen", async () => {
    const { game, seen, parse } = page({ later: true, slice: 4 });
    const scripted = scriptedGame(1);
    game.play(scripted.module(game.moduleHooks()), []);
    await until(() => scripted.prompts === 1);
    // A paste typed while the prompt is not shown yet.
    game.type("123456789");
    await until(() => !game.typing.busy);
    await settled();
    assert.deepEqual(seen.waiting, []);
    parse();
    assert.deepEqual(seen.waiting, [true]);
    assert.equal(seen.screen, "? 123456789");
});

test("a game whose output is far ahead of the terminal waits for it", async () => {
    const { game, seen, parse } = page({ later: true });
    const scripted = scriptedGame(1, { prompt: "x".repeat(300 * 1024) });
    game.play(scripted.module(game.moduleHooks()), []);
    for (let i = 0; i < 10; i++) {
        await settled();
    }
    assert.equal(scripted.prompts, 0);
    parse();
    await until(() => scripted.prompts === 1);
    parse();
    await until(() => game.waiting);
    assert.equal(seen.screen.length, 300 * 1024);
});

test("a game ended for another says and shows nothing more; the next waits for keys", async () => {
    const cases = [
        // restart: when the new game is asked for
        "while the game runs",
        "as the game ends",
    ];
    for (const when of cases) {
        const { game, seen } = page();
        const scripted = scriptedGame(3, { farewell: true });
        let asked = false;
        game.listen({ ended: (unread) => {
            seen.ended.push(unread);
            if (when === "as the game ends" && !asked) {
                asked = true;
                game.restart(["5\n"]);
            }
        } });
        game.play(scripted.module(game.moduleHooks()), []);
        await until(() => game.waiting);
        if (when === "while the game runs") {
            game.restart(["5\n"]);
        } else {
            game.type("\x04");
        }
        await until(() => seen.hooks.filter((h) => h === "start").length === 2 && game.waiting);
        assert.deepEqual(seen.over, [], when);
        assert.equal(seen.screen, "? 5\n? ", when);
        const farewell = when === "as the game ends";
        assert.equal(seen.everything.includes("bye"), farewell, when);
        assert.equal(seen.events.includes("bye"), farewell, when);
        game.type("\x04");
        await until(() => seen.over.length === 1);
        assert.deepEqual(seen.over, [1], when);
        assert.equal(scripted.most, 1, when);
    }
});

test("the computer's answer is the game's, only while the game waits for a line", async () => {
    const { game, seen, parse } = page({ later: true });
    const scripted = scriptedGame(2, { farewell: true });
    scripted.answer = 3;
    assert.equal(game.computerAnswer(), null, "before the game");
    game.play(scripted.module(game.moduleHooks()), []);
    await until(() => scripted.prompts === 1);
    await settled();
    // Waiting, its prompt not shown yet: the answer is for the question asked all the same.
    assert.equal(game.computerAnswer(), 3);
    parse();
    for (const [answer, told] of [[0, 0], [7, 7], [-1, null]]) {
        scripted.answer = answer;
        assert.equal(game.computerAnswer(), told, `the game's answer ${answer}`);
    }
    scripted.answer = 3;
    game.type("1\r");
    assert.equal(game.computerAnswer(), null, "a line on its way to the game");
    await until(() => scripted.prompts === 2);
    parse();
    await until(() => game.waiting);
    assert.equal(game.computerAnswer(), 3);
    game.type("\x04");
    await until(() => !game.running);
    assert.equal(game.computerAnswer(), null, "after the game");
    parse();
    await until(() => seen.over.length === 1);
    assert.equal(game.computerAnswer(), null, "after the game");
});
