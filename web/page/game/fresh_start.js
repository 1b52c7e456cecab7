// Whether this page starts a new game with nothing to bring back: no fragment (a link's
// game), no room in its address, nothing of the page's in its storage (a kept game, a
// friend's, a room's, the computer's toggle: anything named "arena."). Storage that cannot
// be read counts as something. (No DOM: win's location and storage alone.)
export function startsAfresh(win) {
    if (win.location.hash !== "" || new URLSearchParams(win.location.search).has("room")) {
        return false;
    }
    try {
        for (const store of [win.sessionStorage, win.localStorage]) {
            for (let i = 0; i < store.length; i++) {
                if (store.key(i)?.startsWith("arena.")) {
                    return false;
                }
            }
        }
    } catch {
        return false;
    }
    return true;
}
