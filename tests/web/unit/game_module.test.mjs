// The game's module as the page's head hands it over.
import assert from "node:assert/strict";
import { test } from "node:test";

test("the game's module is the one the page's head streamed, else compiled from its files", async () => {
    globalThis.window = { arenaGameStreaming: Promise.resolve("streamed") };
    const streamed = await import("../../../web/page/game/game_module.js?streamed");
    assert.equal(await streamed.gameModule, "streamed");
    // Nothing streamed: fetched from the files the head names (here an empty one, no module).
    globalThis.window = { arenaGameFiles: { module: "data:,", script: "none" } };
    const fetched = await import("../../../web/page/game/game_module.js?fetched");
    await assert.rejects(fetched.gameModule, WebAssembly.CompileError);
    delete globalThis.window;
});
