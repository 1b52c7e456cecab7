// The game's module compiled from the page's base64, by each way of decoding it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { compileGame } from "../../../web/page/game_bytes.js";

const bytes = Uint8Array.from([0, 97, 115, 109, 1, 0, 0, 0, 255, 128, 7]);
const base64 = Buffer.from(bytes).toString("base64");
const nodeFromBase64 = (text) => Uint8Array.from(Buffer.from(text, "base64"));

const ways = [
    ["decoded natively", { fromBase64: nodeFromBase64 }],
    ["fetched as a data: URL", { fromBase64: undefined, fetcher: fetch }],
];

for (const [name, env] of ways) {
    test(`the bytes, ${name}, go to the compiler`, async () => {
        const compiled = [];
        const compile = (code) => {
            compiled.push(code);
            return Promise.resolve("module");
        };
        assert.equal(await compileGame(base64, { ...env, compile }), "module");
        assert.deepEqual(compiled, [bytes]);
    });
}

test("decoded natively, the compiling starts at once", () => {
    let started = false;
    compileGame(base64, { fromBase64: nodeFromBase64, compile: () => {
        started = true;
        return Promise.resolve();
    } });
    assert.equal(started, true);
});

test("a real module compiles", async () => {
    const empty = Uint8Array.from([0, 97, 115, 109, 1, 0, 0, 0]);
    const module = await compileGame(Buffer.from(empty).toString("base64"),
                                     { fromBase64: nodeFromBase64 });
    assert.ok(module instanceof WebAssembly.Module);
});
