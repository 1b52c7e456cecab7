// The game's module compiled: as the page's head streamed it, else fetched, else from its
// script's base64 by each way of decoding it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { compileGame } from "../../../web/page/game_bytes.js";

const bytes = Uint8Array.from([0, 97, 115, 109, 1, 0, 0, 0, 255, 128, 7]);
const base64 = Buffer.from(bytes).toString("base64");
const nodeFromBase64 = (text) => Uint8Array.from(Buffer.from(text, "base64"));
const files = { module: "game.wasm?v=1", script: "game_wasm.js?v=2" };

// A fetch that serves the module (or fails, as from disk), and data: URLs.
function fetcher(serves) {
    return (url) => {
        if (url.startsWith("data:")) {
            return fetch(url);
        }
        if (url !== files.module || serves === "nothing") {
            return Promise.reject(new TypeError("Failed to fetch"));
        }
        return Promise.resolve(serves === "404" ? new Response("", { status: 404 }) :
            new Response(bytes));
    };
}

test("the module comes the first way that works", async (t) => {
    const cases = [
        // [what, streaming, fetch serves, fromBase64, compiled from, scripts loaded]
        ["as streamed by the page's head", Promise.resolve("streamed"), "module", nodeFromBase64,
            "streamed", []],
        ["fetched, the streaming failed", Promise.resolve(null), "module", nodeFromBase64, bytes,
            []],
        ["fetched, no streaming", null, "module", nodeFromBase64, bytes, []],
        ["from its script, nothing fetched (from disk)", null, "nothing", nodeFromBase64, bytes,
            [files.script]],
        ["from its script, the module not found", Promise.resolve(null), "404", nodeFromBase64,
            bytes, [files.script]],
        ["from its script, decoded as a data: URL", null, "nothing", undefined, bytes,
            [files.script]],
    ];
    for (const [what, streaming, serves, fromBase64, from, scripts] of cases) {
        await t.test(what, async () => {
            const loaded = [];
            const compile = (code) => Promise.resolve(code);
            const loadScript = (src) => {
                loaded.push(src);
                return Promise.resolve(base64);
            };
            const module = await compileGame(streaming, files,
                { fetcher: fetcher(serves), compile, loadScript, fromBase64 });
            assert.deepEqual(module, from);
            assert.deepEqual(loaded, scripts);
        });
    }
});

test("a script that does not load fails the compiling", async () => {
    await assert.rejects(compileGame(null, files, { fetcher: fetcher("nothing"),
        loadScript: () => Promise.reject(new Error("game_wasm.js did not load")) }),
    /did not load/);
});

test("a real module compiles", async () => {
    const empty = Uint8Array.from([0, 97, 115, 109, 1, 0, 0, 0]);
    const module = await compileGame(null, files, { fetcher: () => Promise.resolve(
        new Response(empty)) });
    assert.ok(module instanceof WebAssembly.Module);
});
