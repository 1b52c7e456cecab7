// Where the kept game lives: the tab's store and the one of the game played last, with stores
// of the test's own that work, fill up or throw, and the page's next load over the same
// stores.
import assert from "node:assert/strict";
import { test } from "node:test";

import { createKeptStorage } from "../../../web/page/kept/kept_storage.js";

// A store like the browser's: items by name; full refuses every write, broken every call.
class Store {
    constructor() {
        this.items = new Map();
        this.full = false;
        this.broken = false;
    }

    check(write) {
        if (this.broken || (write && this.full)) {
            throw new Error(this.broken ? "refused" : "QuotaExceededError");
        }
    }

    getItem(key) {
        this.check(false);
        return this.items.has(key) ? this.items.get(key) : null;
    }

    setItem(key, value) {
        this.check(true);
        this.items.set(key, String(value));
    }

    removeItem(key) {
        this.check(false);
        this.items.delete(key);
    }
}

function browser() {
    const win = { sessionStorage: new Store(), localStorage: new Store() };
    const said = [];
    const load = () => createKeptStorage(win, () => said.push("refused"));
    return { win, said, load };
}

test("the tab's game comes back at the next load, else the game played last", () => {
    const { win, said, load } = browser();
    const storage = load();
    assert.equal(storage.load(), null);
    storage.save("1.a.one");
    assert.equal(load().load(), "1.a.one");
    // A new tab: its own store empty, the game played last in the other.
    win.sessionStorage = new Store();
    assert.equal(load().load(), "1.a.one");
    load().save("1.b.two");
    assert.equal(win.sessionStorage.getItem("arena.game"), "1.b.two");
    load().drop();
    assert.equal(load().load(), null);
    assert.deepEqual(said, []);
});

test("storage that fails after it kept a game brings back no older game as the latest", () => {
    // Which store fails, and how: full (writes refused) or refusing every call but reads.
    for (const [store, how] of [["sessionStorage", "full"], ["localStorage", "full"],
        ["sessionStorage", "writes"]]) {
        const { win, said, load } = browser();
        const storage = load();
        storage.save("1.a.older");
        if (how === "full") {
            win[store].full = true;
        } else {
            win[store].setItem = () => {
                throw new Error("refused");
            };
        }
        storage.save("1.b.latest");
        storage.save("1.c.later still");
        assert.equal(storage.on, false, `${store} ${how}`);
        assert.deepEqual(said, ["refused"], `${store} ${how}: said once`);
        // This page's storage has nothing more to give, nor has the next load's.
        assert.equal(storage.load(), null, `${store} ${how}`);
        win[store].full = false;
        assert.equal(load().load(), null, `${store} ${how}: the next load`);
    }
});

test("storage forbidden or throwing is said once and keeps nothing", () => {
    const win = {
        get sessionStorage() {
            throw new Error("SecurityError");
        },
        localStorage: new Store(),
    };
    const said = [];
    const storage = createKeptStorage(win, () => said.push("refused"));
    assert.equal(storage.on, false);
    storage.save("1.a.one");
    assert.equal(win.localStorage.getItem("arena.game"), null);
    assert.deepEqual(said, ["refused"]);

    // The tab's store throws, the other holds a game played before: that is no game to
    // bring back as this tab's latest.
    const { win: broken, said: told, load } = browser();
    load().save("1.a.older");
    broken.sessionStorage.broken = true;
    const refused = load();
    assert.equal(refused.load(), null);
    assert.equal(refused.on, false);
    assert.equal(refused.load(), null);
    refused.save("1.b.one");
    assert.equal(broken.localStorage.getItem("arena.game"), null);
    assert.deepEqual(told, ["refused"]);
});
