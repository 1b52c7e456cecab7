// Whether a page's first game starts afresh (at once, before the rest of the page) or may
// have a game to bring back (the rest first): anything of the page's kept, a link's game or a
// room makes it the rest's to decide, and so does storage that cannot be read.
import assert from "node:assert/strict";
import { test } from "node:test";

import { startsAfresh } from "../../../web/page/game/fresh_start.js";

function storage(items) {
    const keys = Object.keys(items);
    return { get length() {
        return keys.length;
    }, key: (i) => keys[i] ?? null };
}

function page({ hash = "", search = "", session = {}, local = {}, refused = null } = {}) {
    const win = { location: { hash, search } };
    for (const [name, items] of [["sessionStorage", session], ["localStorage", local]]) {
        Object.defineProperty(win, name, { get: () => {
            if (refused === name) {
                throw new Error("SecurityError");
            }
            return storage(items);
        } });
    }
    return win;
}

test("a page starts afresh only with nothing of its own to bring back", () => {
    const cases = [
        ["nothing kept", {}, true],
        ["another site's items", { local: { theme: "dark" }, session: { x: "1" } }, true],
        ["a relay given, no room", { search: "?relay=ws://127.0.0.1:1" }, true],
        ["a kept game in the tab", { session: { "arena.game": "1.0." } }, false],
        ["the game played last", { local: { "arena.game": "1.0." } }, false],
        ["a friend's game", { session: { "arena.link": "1.0." } }, false],
        ["a room's game", { session: { "arena.room": "abc\n1.0." } }, false],
        ["the computer's toggle", { session: { other: "1", "arena.versusComputer": "1" } }, false],
        ["a link's game", { hash: "#game=1.0." }, false],
        ["any fragment", { hash: "#x" }, false],
        ["a room", { search: "?room=abcdefgh" }, false],
        ["session storage refused", { refused: "sessionStorage" }, false],
        ["local storage refused", { refused: "localStorage" }, false],
    ];
    for (const [name, given, afresh] of cases) {
        assert.equal(startsAfresh(page(given)), afresh, name);
    }
});
