// A kept game coming back: keys typed meanwhile wait for it; its replay passes through states
// nobody sees, so the parts that draw (the transcript, the board, the strip) are held until the
// game is back where it was, waiting for the keyboard (or over); and how long that took, for
// scripts and tests.
//
// lines(): how many kept lines the game that starts replays; hold(held): the drawing parts
// held or let go; typing: the game's (its hold(): keys typed before the first game comes back,
// while the page loads, wait for it); now(): the time in ms.
export function createRestore({ lines, hold, typing, now = () => performance.now() }) {
    if (lines() > 0) {
        typing.hold();
    }
    let restoring = null;
    // The last game that began by replaying kept lines: {lines, ms}, ms from its start to its
    // first wait for the keyboard; null until then.
    let restored = null;
    function back() {
        hold(false);
        if (restoring !== null) {
            restored = { lines: restoring.lines, ms: now() - restoring.at };
            restoring = null;
        }
    }
    return {
        start() {
            const count = lines();
            restoring = count > 0 ? { lines: count, at: now() } : null;
            hold(restoring !== null);
        },
        waiting(waiting) {
            if (waiting) {
                back();
            }
        },
        over: back,
        get restored() {
            return restored;
        },
    };
}
