// The game's module compiled: as the page's head streamed it, else fetched, else from its
// script's base64 by each way of decoding it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { compileGame, instantiateFrom } from "../../../web/page/game/game_bytes.js";

const bytes = Uint8Array.from([0, 97, 115, 109, 1, 0, 0, 0, 255, 128, 7]);
const base64 = Buffer.from(bytes).toString("base64");
const nodeFromBase64 = (text) => Uint8Array.from(Buffer.from(text, "base64"));
const files = { module: "game.wasm?v=1", script: "game_wasm.js?v=2" };

// A fetch that serves the module (or fails, as from disk), and data: URLs, each of which it
// counts in fetcher.dataUrls.
function fetcher(serves) {
    const fetcher = (url) => {
        if (url.startsWith("data:")) {
            fetcher.dataUrls++;
            return fetch(url);
        }
        if (url !== files.module || serves === "nothing") {
            return Promise.reject(new TypeError("Failed to fetch"));
        }
        return Promise.resolve(serves === "404" ? new Response("", { status: 404 }) :
            new Response(bytes));
    };
    fetcher.dataUrls = 0;
    return fetcher;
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
            const fetch = fetcher(serves);
            const module = await compileGame(streaming, files,
                { fetcher: fetch, compile, loadScript, fromBase64 });
            assert.deepEqual(module, from);
            assert.deepEqual(loaded, scripts);
            // Decoded natively where the browser can, else as a data: URL.
            assert.equal(fetch.dataUrls, scripts.length > 0 && fromBase64 === undefined ? 1 : 0);
        });
    }
});

test("from disk, where a fetch only fails, the module is not fetched: its script is loaded",
    async () => {
        const fetched = [];
        const loaded = [];
        const module = await compileGame(null, { ...files, fetchable: false }, {
            fetcher: (url) => {
                fetched.push(url);
                return Promise.resolve(new Response(bytes));
            },
            compile: (code) => Promise.resolve(code),
            loadScript: (src) => {
                loaded.push(src);
                return Promise.resolve(base64);
            },
            fromBase64: nodeFromBase64,
        });
        assert.deepEqual(module, bytes);
        assert.deepEqual(fetched, []);
        assert.deepEqual(loaded, [files.script]);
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

// The page's own way to load the module's script: a script element in the head, which sets
// window.arenaGameBase64, or fails to load.
test("the module's script is loaded by a script element of the page's", async (t) => {
    const appended = [];
    t.after(() => {
        delete globalThis.document;
        delete globalThis.window;
    });
    globalThis.window = {};
    for (const loads of [true, false]) {
        globalThis.document = {
            createElement: (tag) => ({ tag }),
            head: {
                append: (script) => {
                    appended.push([script.tag, script.src]);
                    if (loads) {
                        globalThis.window.arenaGameBase64 = base64;
                        script.onload();
                    } else {
                        script.onerror();
                    }
                },
            },
        };
        const compiling = compileGame(null, files, { fetcher: fetcher("nothing"),
            compile: (code) => Promise.resolve(code), fromBase64: nodeFromBase64 });
        if (loads) {
            assert.deepEqual(await compiling, bytes);
        } else {
            await assert.rejects(compiling, new Error(`${files.script} did not load`));
        }
    }
    assert.deepEqual(appended, [["script", files.script], ["script", files.script]]);
});

test("the compiled module is instantiated with the runtime's imports and handed to it", async (t) => {
    const empty = Uint8Array.from([0, 97, 115, 109, 1, 0, 0, 0]);
    const compiled = WebAssembly.compile(empty);
    const handed = await new Promise((resolve) => {
        const returned = instantiateFrom(compiled)({}, (instance, module) =>
            resolve([instance, module]));
        // emscripten's instantiateWasm: an empty object while the instance is on its way.
        assert.deepEqual(returned, {});
    });
    assert.ok(handed[0] instanceof WebAssembly.Instance);
    assert.equal(handed[1], await compiled);

    const errors = [];
    t.mock.method(console, "error", (...args) => errors.push(args));
    await new Promise((resolve) => {
        instantiateFrom(Promise.reject(new Error("no module")))({}, () => {});
        setTimeout(resolve, 0);
    });
    assert.equal(errors.length, 1);
    assert.equal(errors[0][0], "The game's module cannot start:");
    assert.match(String(errors[0][1]), /no module/);
});
