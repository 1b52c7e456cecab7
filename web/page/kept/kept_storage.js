// Where the kept game lives in the browser: this tab's game in sessionStorage (each tab its
// own, kept over reloads, the Rules page and a discarded tab), and the game played last in
// localStorage, for a new tab. Storage refused (a private window, a page from disk in some
// browsers), full or throwing turns keeping off, said once; the game goes on unkept.

// win: the window (its sessionStorage and localStorage); refused(): told once, the first time
// the storage fails; key: the item's name; stores: the stores that keep it, first first.
export function createKeptStorage(win, refused, { key = "arena.game",
    stores: names = ["sessionStorage", "localStorage"] } = {}) {
    let on = true;
    const stores = [];
    for (const name of names) {
        try {
            stores.push(win[name]);
        } catch {
            // Reading the property itself throws where storage is forbidden.
        }
    }

    function off() {
        if (on) {
            on = false;
            // What is there is no longer the game: a reload must not bring back an older one.
            for (const store of stores) {
                try {
                    store.removeItem(key);
                } catch {
                    // Nothing more can be done.
                }
            }
            refused();
        }
    }
    if (stores.length < names.length) {
        off();
    }
    // The same change to both stores; a store that throws turns keeping off.
    function toEach(change) {
        if (!on) {
            return;
        }
        try {
            for (const store of stores) {
                change(store);
            }
        } catch {
            off();
        }
    }

    return {
        get on() {
            return on;
        },
        // This tab's game, else the one played last; null where there is none.
        load() {
            for (const store of stores) {
                try {
                    const code = store.getItem(key);
                    if (code !== null) {
                        return code;
                    }
                } catch {
                    off();
                    return null;
                }
            }
            return null;
        },
        save(code) {
            toEach((store) => store.setItem(key, code));
        },
        // New game: no game kept (an empty game is a new one).
        drop() {
            toEach((store) => store.removeItem(key));
        },
    };
}
