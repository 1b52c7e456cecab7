// The kept session: the lines of the game on the screen, kept in the browser as they are
// given; Undo (the last line, or the game a New game or a rematch replaced); New game; a
// rematch; Share; and a friend's link, whose game plays beside the player's own, which stays
// kept and comes back with "My game". The game itself is started by replace(lines).
import { createKeptControls } from "./kept_controls.js";
import { KeptLines, codeIn, decode, encode, fragmentOf, limits } from "./kept_game.js";
import { createKeptStorage } from "./kept_storage.js";
import { shareLink } from "../shell/share.js";

// The size of the lines as kept, and whether they are within what is kept.
function fits(lines) {
    let size = 0;
    for (const line of lines) {
        size += line.length;
    }
    return size <= limits.text && lines.length <= limits.lines;
}

// win: the window (location, history, storage, navigator); box: the kept controls' element
// (kept_controls.js); replace(lines): a new game in this one's place, replaying lines;
// ready(): whether a game can be replaced yet (the game's module is loaded); result(): a line
// of the game's result in words, or "" (for Share); ahead(): what was typed and waits for its
// turn, as the game will be sent it (texts of lines, null for the end of input), kept after
// the lines sent, as it is typed, so that a page that goes before it is sent loses none;
// undoCount(count): how many of the count lines kept Undo takes back (the computer's answers
// go with the player's); room: the code of the relay's room this tab plays, from its address
// (null for none), whose game is kept beside the player's own; leaveRoom(): told as My game
// takes the player back from a room's game; inRoom(): whether this screen plays in a room of
// the relay now (or is joining one).
export function createKeptSession(win, { box, replace, ready = () => true,
    result = () => "", ahead = () => [], undoCount = () => 1, room = null,
    leaveRoom = () => {}, inRoom = () => false }) {
    // Its controls' presses come here, once the session below exists.
    const session = {};
    const controls = createKeptControls(box, {
        onUndo: () => session.undo(),
        onShare: () => session.share(),
        onOwnGame: () => session.ownGame(),
    });
    const refused = () => controls.say(
        "This game is not kept in this browser: its storage is refused or full.");
    const own = createKeptStorage(win, refused);
    // A friend's game, kept in this tab only, while it is the one played.
    const friend = createKeptStorage(win, refused, { key: "arena.link",
                                                     stores: ["sessionStorage"] });
    const fromDisk = win.location.protocol === "file:";
    // A room's game, kept in this tab with the room's code before it, while it is played.
    const rooms = createKeptStorage(win, refused, { key: "arena.room",
                                                    stores: ["sessionStorage"] });
    let roomCode = room;
    const roomGame = {
        save: (text) => rooms.save(`${roomCode}\n${text}`),
        drop: () => rooms.drop(),
        load() {
            const text = rooms.load();
            const at = text === null ? -1 : text.indexOf("\n");
            return at >= 0 && text.slice(0, at) === roomCode ? text.slice(at + 1) : null;
        },
    };

    // The game a link carries (then this tab plays it, beside the player's own), else the
    // friend's game this tab played last, else the player's own.
    function starting() {
        if (roomCode !== null) {
            const text = roomGame.load();
            const read = text === null ? { error: "none" } : decode(text);
            return { lines: read.error ? [] : read.lines, link: false };
        }
        const code = codeIn(win.location.hash);
        if (code !== null) {
            try {
                win.history.replaceState(null, "", win.location.href.split("#")[0]);
            } catch {
                // The fragment stays; the game is played all the same.
            }
            const read = decode(code);
            if (!read.error) {
                return { lines: read.lines, link: true };
            }
            friend.drop();
            controls.say(`The link's game cannot be opened (${read.error}): `
                + "your own game goes on.");
        }
        const friends = friend.load();
        const text = friends !== null ? friends : own.load();
        if (text === null) {
            return { lines: [], link: false };
        }
        const read = decode(text);
        if (read.error) {
            (friends !== null ? friend : own).drop();
            controls.say("The kept game cannot be read: a new game.");
            return { lines: [], link: false };
        }
        return { lines: read.lines, link: friends !== null };
    }

    const start = starting();
    // A link opened in this tab's address bar brings its game.
    const onHashChange = () => {
        if (win.location.hash.startsWith("#game=")) {
            win.location.reload();
        }
    };
    win.addEventListener("hashchange", onHashChange);
    let link = start.link;
    const kept = new KeptLines(start.lines);
    // The lines a New game or a rematch replaced, for Undo right after it; null otherwise.
    let before = null;
    let saving = false;
    let tooLong = false;

    const store = () => (roomCode !== null ? roomGame : link ? friend : own);
    function showControls() {
        controls.canUndo(kept.lines.length > 0 || before !== null);
        controls.friend(link || roomCode !== null);
    }

    // Saved once for all the lines given at one time (a paste gives many). Lines beyond what
    // is kept are not kept: what was kept before them stays.
    function keep() {
        showControls();
        if (saving) {
            return;
        }
        saving = true;
        queueMicrotask(() => {
            saving = false;
            const typed = new KeptLines(kept.lines);
            for (const sent of ahead()) {
                typed.add(sent);
            }
            if (typed.lines.length === 0) {
                store().drop();
            } else if (!fits(typed.lines)) {
                if (!tooLong) {
                    tooLong = true;
                    controls.say("This game is now too long to keep: its last lines are not "
                        + "kept, and the game kept before them stays.");
                }
            } else {
                tooLong = false;
                store().save(encode(typed.lines));
            }
        });
    }
    keep();

    // A new game of these lines; before: what Undo brings back, if anything.
    function restart(lines, replaced) {
        before = replaced;
        kept.lines = lines.slice();
        keep();
        replace(kept.lines.slice());
    }

    function link_() {
        const fragment = fragmentOf(kept.lines);
        return fragment.length > limits.code ? null : win.location.href.split("#")[0] + fragment;
    }

    // Its getters as getters (Object.assign would copy their values).
    const api = {
        controls,
        dispose() {
            controls.dispose();
            win.removeEventListener("hashchange", onHashChange);
        },
        // What the first game replays: the lines kept before the page took any key.
        firstLines: kept.lines.slice(),
        get lines() {
            return kept.lines.slice();
        },
        // A friend's game is the one played.
        get friend() {
            return link;
        },
        // Told by the game: a text typed and sent to it (null: the end of input).
        sent(line) {
            before = null;
            kept.add(line);
            keep();
        },
        // Told by the game: text typed that waits for its turn (see ahead()).
        typedAhead: keep,
        // Told by the game as it ends: the lines it never read go.
        ended({ unreadBytes, unreadEnd, unreplayed }) {
            kept.dropLast(unreplayed);
            kept.dropUnread(unreadBytes, unreadEnd);
            keep();
        },
        undo() {
            if (!ready()) {
                return;
            }
            if (before !== null) {
                restart(before, null);
            } else if (kept.lines.length > 0) {
                const count = Math.max(1, undoCount(kept.lines.length));
                for (let i = 0; i < count; i += 1) {
                    kept.undo();
                }
                keep();
                replace(kept.lines.slice());
            }
        },
        // In a room the game is the room's: no New game.
        newGame() {
            if (ready() && !inRoom()) {
                restart([], kept.lines.slice());
            }
        },
        // A game of these lines in this one's place (a room's of the relay), kept, with
        // nothing for Undo to bring back.
        play(lines) {
            if (ready()) {
                restart(lines, null);
            }
        },
        // A new game of these lines (the same heroes, say), which Undo takes back; none for
        // null.
        rematch(lines) {
            if (ready() && lines !== null) {
                restart(lines, kept.lines.slice());
            }
        },
        // The game played from now on is the room's (its lines come with play()); the
        // player's own stays kept as it is.
        enterRoom(code) {
            if (link) {
                friend.drop();
                link = false;
            }
            roomCode = code;
            showControls();
        },
        get room() {
            return roomCode;
        },
        // Back to the player's own game, as it was kept, from a friend's or a room's.
        ownGame() {
            if (!ready() || (!link && roomCode === null)) {
                return;
            }
            if (roomCode !== null) {
                rooms.drop();
                roomCode = null;
                leaveRoom();
            } else {
                friend.drop();
            }
            link = false;
            const text = own.load();
            const read = text === null ? { lines: [] } : decode(text);
            restart(read.error ? [] : read.lines, null);
        },
        // A link that opens this game, at this question, anywhere; null for a game too long
        // for one.
        shareLink: link_,
        // The system's share sheet where there is one, else the clipboard, else the link to
        // copy; from disk, where a link opens nothing elsewhere, the game's code.
        async share() {
            const url = link_();
            if (url === null) {
                controls.say("This game is too long for a link.");
                return;
            }
            const words = result();
            if (fromDisk) {
                const code = fragmentOf(kept.lines);
                controls.say("This page is opened from a file: the game's code, for the page's "
                    + "address followed by it:", code);
                return;
            }
            const how = await shareLink(win.navigator, { title: win.document.title, url,
                                                         text: words });
            if (how === "copied") {
                controls.say("The game's link is copied.");
            } else if (how === "failed") {
                controls.say("The game's link:", url);
            }
        },
    };
    return Object.defineProperties(session, Object.getOwnPropertyDescriptors(api));
}
