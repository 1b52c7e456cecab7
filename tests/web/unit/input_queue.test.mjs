// The input queue: typed lines in, the game's reads out.
import assert from "node:assert/strict";
import { test } from "node:test";

import { InputQueue } from "../../../web/page/game/input_queue.js";

const bytes = (text) => new TextEncoder().encode(text);
const text = (array) => new TextDecoder().decode(array);

test("reads take up to their capacity, across lines, in order", () => {
    const queue = new InputQueue();
    queue.push(bytes("12\n"));
    queue.push(bytes("345\n"));
    assert.equal(text(queue.take(5)), "12\n34");
    assert.equal(text(queue.take(100)), "5\n");
    assert.equal(queue.ready, false);
});

test("the end of input comes alone, after the lines before it, and then nothing", () => {
    const queue = new InputQueue();
    queue.push(bytes("1\n"));
    queue.push(null);
    queue.push(bytes("2\n"));
    assert.equal(text(queue.take(100)), "1\n");
    assert.equal(queue.take(100).length, 0);
    assert.equal(queue.ready, false);
});

test("a waiting read is served by the next line, and told so", async () => {
    let served = 0;
    const queue = new InputQueue(() => served++);
    const read = queue.wait(2);
    queue.push(bytes("123\n"));
    assert.equal(served, 1);
    assert.equal(text(await read), "12");
    assert.equal(text(queue.take(10)), "3\n");
});

test("many small lines read in one go", () => {
    const queue = new InputQueue();
    for (let i = 0; i < 5000; i++) {
        queue.push(bytes("1 "));
    }
    let total = 0;
    while (queue.ready) {
        total += queue.take(4096).length;
    }
    assert.equal(total, 10000);
});

test("a paste of exactly a read's size is read whole and leaves nothing: the next read waits", () => {
    const queue = new InputQueue();
    queue.push(bytes("1 1 1 8\n"));
    assert.equal(text(queue.take(8)), "1 1 1 8\n");
    // An empty read would be the end of input to the game.
    assert.equal(queue.ready, false);
    queue.push(bytes("2\n"));
    assert.equal(text(queue.take(8)), "2\n");
});

test("what the game has not read yet: its bytes, and whether the end of input is among it", () => {
    const queue = new InputQueue();
    assert.deepEqual(queue.unread(), { bytes: 0, ended: false });
    queue.push(bytes("12\n"));
    queue.push(bytes("345\n"));
    assert.equal(text(queue.take(2)), "12");
    assert.deepEqual(queue.unread(), { bytes: 5, ended: false });
    queue.push(null);
    assert.deepEqual(queue.unread(), { bytes: 5, ended: true });
});

test("the end of input replaces what waits to be read, and serves a waiting read", async () => {
    const queue = new InputQueue();
    queue.push(bytes("1\n"));
    queue.push(bytes("2\n"));
    queue.end();
    assert.deepEqual(queue.unread(), { bytes: 0, ended: true });
    assert.equal(queue.take(100).length, 0);
    assert.equal(queue.ready, false);

    let served = 0;
    const waiting = new InputQueue(() => served++);
    const read = waiting.wait(100);
    waiting.end();
    assert.equal(served, 1);
    assert.equal((await read).length, 0);
});
