// One game's life without a page: a scripted game reads and writes through the module's
// hooks; typed keys and kept lines in, what the game read, the screen and the page's hooks out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { CursorColumn } from "../../../web/page/cursor_column.js";
import { Game } from "../../../web/page/game.js";
import { LineDiscipline } from "../../../web/page/line_discipline.js";
import { OutputFlow } from "../../../web/page/output_flow.js";

const decoder = new TextDecoder();
const encoder = new TextEncoder();
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

// A game that asks a question for each answer it wants, prompt "? ", and reads a line for
// each (its reads are of capacity bytes, as the stream buffer's); it ends at the end of
// input (status 1) or after `answers` lines (status 0).
function scriptedGame(answers, { capacity = 64 } = {}) {
    const game = { read: [], prompts: 0 };
    game.module = (hooks) => ({
        ccall: async () => {
            let buffered = "";
            for (let n = 0; n < answers; n++) {
                hooks.arenaEvent({ type: "question", kind: "mainMenu" });
                if (hooks.arenaWriteOutput(encoder.encode("? "))) {
                    await hooks.arenaAwaitOutput();
                }
                game.prompts++;
                while (!buffered.includes("\n")) {
                    const ready = hooks.arenaReadReady(capacity);
                    const bytes = ready !== null ? ready : await hooks.arenaReadInput(capacity);
                    if (bytes.length === 0) {
                        return 1;
                    }
                    buffered += decoder.decode(bytes);
                }
                const end = buffered.indexOf("\n") + 1;
                game.read.push(buffered.slice(0, end));
                buffered = buffered.slice(end);
            }
            return 0;
        },
    });
    return game;
}

function page() {
    const seen = { screen: "", hooks: [], sent: [], read: [], waiting: [], over: [], ended: [] };
    const column = new CursorColumn();
    const pageTurn = () => Promise.resolve();
    const flow = new OutputFlow((text, parsed) => {
        seen.screen += typeof text === "string" ? text : decoder.decode(text);
        parsed();
    }, pageTurn);
    const game = new Game({ flow, discipline: new LineDiscipline(column), column, pageTurn });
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
    });
    return { game, seen };
}

async function until(check) {
    for (let i = 0; i < 1000 && !check(); i++) {
        await settled();
    }
    assert.ok(check(), "waited in vain");
}

test("typed lines reach the game's reads, each told to the page once as sent", async () => {
    const { game, seen } = page();
    const scripted = scriptedGame(3);
    game.play(scripted.module(game.moduleHooks()), []);
    await until(() => game.waiting);
    game.type("1\r");
    await until(() => scripted.read.length === 1 && game.waiting);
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
        const { game, seen } = page();
        const scripted = scriptedGame(answers, { capacity });
        game.play(scripted.module(game.moduleHooks()), []);
        await until(() => game.waiting);
        game.type(typed);
        await until(() => seen.over.length === 1);
        assert.deepEqual(seen.ended, [{ unreadBytes: bytes, unreadEnd: end, unreplayed: 0 }],
                         JSON.stringify(typed));
        assert.equal(seen.hooks.includes("inputEnded"), inputEnded, JSON.stringify(typed));
        assert.deepEqual(seen.over, [inputEnded ? 1 : 0]);
    }
});

test("a new game in a running one's place: the first goes quietly, the second replays", async () => {
    const { game, seen } = page();
    const scripted = scriptedGame(3);
    game.play(scripted.module(game.moduleHooks()), []);
    await until(() => game.waiting);
    game.type("1\r");
    await until(() => scripted.read.length === 1 && game.waiting);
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
});
