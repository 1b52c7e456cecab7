// Playing a friend on another screen, through the relay: "Play a friend" opens a room and
// offers its link; the link joins the friend as the guest, and anyone after as a watcher. Each
// screen plays its own copy of the game from the room's lines (RelayRoom); this module owns
// the room's socket, its controls and what they say, and says whose turn it is, for the keys
// (TurnGate, the one thing between them and the game) to go on only on the player's own.
import { capitalized } from "../board/capitalized.js";
import { eraseLine } from "../terminal/keys.js";
import { shareLink } from "../shell/share.js";
import {
    RelayRoom, closeCodes, mask, relayAddress, roomIn, roomLink, socketAddress,
} from "./relay_room.js";
const storageKey = (code) => `arena-room:${code}`;
// The wait before trying a lost room again, doubled each time up to its longest, until the
// room is joined again.
const firstRetry = 1000;
const longestRetry = 10000;

// Whose turn it is, as each screen says it.
const words = {
    host: { host: "Your turn", guest: "Your friend's turn (the second hero)" },
    guest: { host: "Your friend's turn", guest: "Your turn (the second hero)" },
    watcher: { host: "The host's turn", guest: "The guest's turn (the second hero)" },
};
// Who plays which fighter, as each screen names them: the first hero's player, the second's.
const players = {
    host: ["you", "your friend"],
    guest: ["your friend", "you"],
    watcher: ["the host", "the guest"],
};

// A time in words: "12 s", "5 minutes", "an hour".
export function lasting(seconds) {
    if (seconds < 120) {
        return `${Math.round(seconds)} s`;
    }
    if (seconds < 7200) {
        return `${Math.round(seconds / 60)} minutes`;
    }
    return seconds === 3600 ? "an hour" : `${Math.round(seconds / 3600)} hours`;
}

// Who plays which hero, in a room, for the words beside the fight.
export function whoPlays(role, fight) {
    const [first, second] = players[role];
    if (role === "watcher") {
        return fight === null
            ? "You are watching: the host plays the first hero of each fight, the guest the second."
            : `You are watching: the host plays slot ${fight.first}, the guest slot ${fight.second}.`;
    }
    const them = (who) => (who === "you" ? "you play" : "your friend plays");
    const line = fight === null
        ? `${them(first)} the first hero of each fight; ${them(second)} the second.`
        : `${them(first)} slot ${fight.first}; ${them(second)} slot ${fight.second}.`;
    return capitalized(line);
}

// box: the room's words (#room-status, #room-link, button[data-action=room-copy]); the page's
// button[data-action=play-friend] opens a room.
// page: {window, typeRaw(text), typeHidden(text, mask), lineTyped() (the line being typed),
// lines() (the lines the game was given), playLines(lines), state (the game's, GameState),
// enterRoom(code) (the room's game is kept beside the player's own from now on),
// onChange() (whose turn or who plays may have changed)}.
export function createPlayFriend(box, page) {
    const { window } = page;
    const document = box.ownerDocument;
    const button = document.querySelector('[data-action="play-friend"]');
    const status = box.querySelector("#room-status");
    const linkField = box.querySelector("#room-link");
    const copy = box.querySelector('[data-action="room-copy"]');
    const relay = relayAddress(window.location);
    const onChange = page.onChange || (() => {});
    let room = new RelayRoom();
    let socket = null;
    let joining = roomIn(window.location);
    let retry = firstRetry;
    // The room's end, in words, once it has ended or is gone; null while it plays.
    let ended = null;
    let timer = null;
    let note = "";
    // The relay's limit on a room with no move, in seconds, when it says it.
    let idle = null;
    // Connections made, for scripts and tests.
    let connects = 0;
    // A game has started on this page.
    let begun = false;
    // The game as it is: waiting on a line, over.
    const now = { waiting: false, over: false };

    function storage() {
        try {
            return window.localStorage;
        } catch {
            return null;
        }
    }

    function send(message) {
        if (socket !== null && socket.readyState === 1) {
            socket.send(JSON.stringify(message));
        }
    }

    function act(actions) {
        for (const action of actions) {
            if (action.send) {
                send(action.send);
            } else if (action.restart) {
                page.playLines(action.restart);
            } else if (action.type !== undefined) {
                page.typeRaw(`${eraseLine}${action.type}`);
            } else if (action.hidden !== undefined) {
                page.typeHidden(action.hidden, mask);
            } else if (action.error) {
                if (action.error === "no such room") {
                    end("The room is gone: the relay no longer has it.");
                } else {
                    note = `The relay refused: ${action.error}.`;
                }
            } else if (action.rejoin) {
                rejoin();
            } else if (action.claimed !== undefined) {
                note = room.role === "guest"
                    ? "The host's page answered your question itself: that answer is not played "
                      + "here. Your friend's page is not playing fair."
                    : "Your friend's page answered your question itself: that answer is not "
                      + "played here.";
            }
        }
        show();
    }

    // The room is over for this screen: said, never tried again.
    function end(why) {
        ended = why;
        note = "";
        window.clearTimeout(timer);
        if (socket !== null) {
            const gone = socket;
            socket = null;
            gone.close();
        }
    }

    function connect(first) {
        if (relay === null) {
            note = "There is no relay for a page opened from disk: serve it, or give ?relay=.";
            show();
            return;
        }
        connects++;
        const own = new window.WebSocket(socketAddress(relay, joining));
        socket = own;
        own.addEventListener("open", () => {
            const kept = joining === null ? null : storage()?.getItem(storageKey(joining));
            send(joining === null ? first : { t: "join", room: joining, key: kept || null });
        });
        own.addEventListener("message", (event) => {
            if (socket !== own) {
                return;
            }
            let message;
            try {
                message = JSON.parse(event.data);
            } catch {
                return;
            }
            if (message === null || typeof message !== "object") {
                return;
            }
            if (message.t === "welcome") {
                welcomed(message);
            }
            const actions = room.message(message, page.lines());
            act(actions);
            // Welcomed with the game as it is: its wait or its end is the room's now.
            if (message.t === "welcome" && !actions.some((a) => a.restart) && now.over) {
                act(room.ended());
            } else if (message.t === "welcome" && !actions.some((a) => a.restart) && now.waiting) {
                act(room.waiting(true, page.state));
            }
        });
        own.addEventListener("close", (event) => {
            if (socket !== own) {
                return;
            }
            socket = null;
            if (event.code === closeCodes.idle) {
                end(idle === null ? "The room has ended: nobody played in it for too long."
                    : `The room has ended: nobody played in it for ${lasting(idle)}.`);
            } else if (event.code === closeCodes.replaced) {
                end("This room is now played on another tab or screen.");
            } else if (event.code === (closeCodes.gone ?? 4004)) {
                end("The room is gone: the relay no longer has it.");
            } else if (joining !== null) {
                // Lost: back to the same room, with the same key, each wait longer than the
                // last until the room is joined again.
                note = `The connection is lost: trying again in ${Math.round(retry / 1000)} s.`;
                timer = window.setTimeout(() => connect(null), retry);
                retry = Math.min(retry * 2, longestRetry);
            } else {
                note = "The relay cannot be reached.";
            }
            show();
        });
    }

    function rejoin() {
        if (socket !== null) {
            socket.close();
        }
    }

    function welcomed({ room: code, role, key, idle: limit }) {
        joining = code;
        retry = firstRetry;
        idle = Number.isInteger(limit) && limit > 0 ? limit : null;
        if (key) {
            try {
                storage()?.setItem(storageKey(code), key);
            } catch {
                // Not kept: a reload of this screen joins as a watcher.
            }
        }
        note = "";
        // The room's link is this page's address from now on: a reload comes back to it.
        try {
            window.history.replaceState(null, "", roomLink(window.location, code));
        } catch {
            // The address stays; the room plays on.
        }
        page.enterRoom?.(code);
        const first = room.role === null;
        if (role !== room.role) {
            room.role = role;
        }
        if (first) {
            // The room's news where the player looks, once it is drawn.
            queueMicrotask(() => status.scrollIntoView?.({ block: "nearest" }));
        }
    }

    // The player's turn for the keys: null outside a room; "mine" when they go on; "hold"
    // while they wait (the game works, the relay has yet to give the turn); else the words of
    // whose turn it is.
    function turn() {
        if (!room.playing && joining === null) {
            return null;
        }
        if (ended !== null) {
            return ended;
        }
        if (!room.playing) {
            return "hold";
        }
        if (room.claimed !== null) {
            return "Not played: another's page answered your question.";
        }
        if (disputed()) {
            return "The two pages see this question as different players': nobody answers it.";
        }
        if (room.role === "watcher") {
            const who = room.whoseTurn;
            return who === "host" || who === "guest" ? `You are watching. ${words.watcher[who]}.`
                : "You are watching.";
        }
        if (room.canType) {
            return "mine";
        }
        const wait = room.wait;
        if (wait !== null && wait.who !== room.role) {
            return `${words[room.role][wait.who]}.`;
        }
        return "hold";
    }

    // The relay says the players' pages disagree on whose the question waited on is.
    function disputed() {
        const { wait, turn: given } = room;
        return wait !== null && given !== null && given.n === wait.n && given.who === "disputed";
    }

    function show() {
        // In a room, Undo, New game and the computer's toggle are not offered: the room's lines
        // are the room's, and the friend plays the second hero.
        const root = document.documentElement;
        if (room.playing || joining !== null) {
            root.dataset.room = room.role || "joining";
        } else {
            delete root.dataset.room;
        }
        button.hidden = ended === null && (room.playing || joining !== null);
        box.dataset.role = room.role || "";
        box.dataset.turn = room.playing ? String(room.whoseTurn) : "";
        box.dataset.canType = String(room.canType && ended === null);
        const parts = [];
        if (ended !== null) {
            parts.push(ended, "My game brings back your own game; Play a friend opens a new room.");
        } else if (room.playing) {
            const who = room.whoseTurn;
            parts.push(who === "over" ? "The game is over." : who === null ? ""
                : `${words[room.role][who]}.`);
            if (room.role === "host" && !room.peers.guest) {
                parts.push("Send your friend the link:");
            } else if (room.role !== "watcher" && !room.peers[room.role === "host" ? "guest"
                                                                                  : "host"]) {
                parts.push("Your friend is not here just now.");
            }
            if (room.standIn !== null) {
                parts.push(room.role === "guest"
                    ? `${mask} stands for your friend's answer, shown once you have answered.`
                    : `${mask} stands for the host's answer, shown once the guest has answered.`);
            }
        }
        if (ended === null && room.playing && disputed()) {
            parts.push("The pages disagree on whose question this is: nobody can answer it.");
        }
        if (note) {
            parts.push(note);
        }
        status.textContent = parts.filter(Boolean).join(" ");
        status.hidden = status.textContent === "";
        const link = link_();
        const offered = link !== null && room.role === "host" && ended === null;
        linkField.hidden = !offered;
        linkField.value = link || "";
        if (copy) {
            copy.hidden = !offered;
        }
        onChange();
    }

    function link_() {
        return room.code === null ? null : roomLink(window.location, room.code);
    }

    // A new room: the player's own game stays kept beside it.
    function open() {
        if (socket !== null) {
            return;
        }
        if (ended !== null) {
            ended = null;
            joining = null;
            room = new RelayRoom();
        }
        retry = firstRetry;
        note = "Opening a room\u2026 Your own game is kept: My game brings it back.";
        show();
        connect({ t: "open" });
    }

    // The room's link: the system's share sheet where there is one, else the clipboard, else
    // the link selected to copy by hand.
    async function copyLink() {
        const link = link_();
        if (link === null) {
            return;
        }
        const how = await shareLink(window.navigator, {
            title: document.title, url: link, sheet: window.navigator.maxTouchPoints > 0 });
        if (how === "shared") {
            return;
        }
        if (how === "copied") {
            note = "The room's link is copied.";
        } else {
            linkField.select();
            note = "Copy the room's link from the field.";
        }
        show();
    }

    button.addEventListener("click", open);
    copy?.addEventListener("click", copyLink);
    show();

    return {
        get playing() {
            return room.playing || joining !== null;
        },
        link: link_,
        turn,
        // Who plays the hero of this slot in the last fight, in the room's words; null outside
        // a room.
        playerOf(slot) {
            const fight = page.state.fight;
            if (!room.playing || fight === null) {
                return null;
            }
            const [first, second] = players[room.role];
            return slot === fight.first ? first : slot === fight.second ? second : null;
        },
        // Who plays which hero, in words; null outside a room.
        whoPlays: () => (room.playing || joining !== null
            ? whoPlays(room.role || "watcher", page.state.fight) : null),
        // For scripts and tests.
        state: () => ({ role: room.role, turn: turn(), connects, ended, wait: room.wait,
                        claimed: room.claimed, status: status.hidden ? "" : status.textContent }),
        // The first game plays: a room in the page's address is joined.
        start() {
            if (!begun && joining !== null && socket === null && ended === null) {
                connect(null);
            }
            begun = true;
        },
        // Back to the player's own game: this screen leaves the room.
        leave() {
            window.clearTimeout(timer);
            const gone = socket;
            socket = null;
            gone?.close();
            joining = null;
            ended = null;
            note = "";
            room = new RelayRoom();
            try {
                const url = new URL(window.location.href);
                url.searchParams.delete("room");
                window.history.replaceState(null, "", url.href);
            } catch {
                // The address stays.
            }
            show();
        },
        // What the keys' gate (TurnGate) asks of the room at the player's turn: the line typed
        // so far; whether the answer before the player's is held (the player's then goes to
        // the relay alone, and the game takes both once the room has them); why a key is not
        // taken (said; null: nothing to say, said again at the next change).
        keys: {
            lineTyped: page.lineTyped,
            held: () => room.standIn !== null,
            answerHeld: (line) => act(room.answerHeld(line)),
            say(why) {
                note = why ?? "";
                if (why !== null) {
                    show();
                }
            },
        },
        // A line the game was given through the typing.
        sent(line) {
            if (room.playing && line !== null) {
                act(room.sent(line));
            }
        },
        waiting(waiting) {
            now.waiting = waiting;
            now.over = false;
            if (room.playing) {
                act(room.waiting(waiting, page.state));
            }
        },
        over() {
            now.over = true;
            if (room.playing) {
                act(room.ended());
            }
        },
        dispose() {
            button.removeEventListener("click", open);
            copy?.removeEventListener("click", copyLink);
            window.clearTimeout(timer);
            joining = null;
            if (socket !== null) {
                socket.close();
            }
            room = new RelayRoom();
        },
    };
}
