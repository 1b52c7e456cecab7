// Playing a friend on another screen, through the relay: "Play a friend" opens a room and
// offers its link; the link joins the friend as the guest, and anyone after as a watcher. Each
// screen plays its own copy of the game from the room's lines (RelayRoom); this module owns
// the room's socket, its controls and what they say, and lets typing through only on the
// player's turn.
import {
    RelayRoom, lineText, mask, relayAddress, roomIn, roomLink, socketAddress,
} from "./relay_room.js";

// Keys that edit a line, let through on the player's turn with the digits and the minus sign.
const editing = new Set(["\x7f", "\b", "\x15"]);
const storageKey = (code) => `arena-room:${code}`;

// box: the room's words (#room-status, #room-link); the page's button[data-action=play-friend]
// opens a room.
// page: {window, typeRaw(text), typeHidden(text, mask), lineTyped() (the line being typed),
// lines() (the lines the game was given), playLines(lines), state() ({question, fight})}.
export function createPlayFriend(box, page) {
    const { window } = page;
    const button = box.ownerDocument.querySelector('[data-action="play-friend"]');
    const status = box.querySelector("#room-status");
    const linkField = box.querySelector("#room-link");
    const relay = relayAddress(window.location);
    let room = new RelayRoom();
    let socket = null;
    let joining = roomIn(window.location);
    let retry = 1000;
    let ended = false;
    let timer = null;
    let note = "";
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
                page.typeRaw(`\x15${action.type}`);
            } else if (action.hidden !== undefined) {
                page.typeHidden(action.hidden, mask);
            } else if (action.error) {
                note = `The relay refused: ${action.error}.`;
            } else if (action.rejoin) {
                rejoin();
            }
        }
        show();
    }

    function connect(first) {
        if (relay === null) {
            note = "There is no relay for a page opened from disk: serve it, or give ?relay=.";
            show();
            return;
        }
        socket = new window.WebSocket(socketAddress(relay, joining));
        socket.addEventListener("open", () => {
            retry = 1000;
            const kept = joining === null ? null : storage()?.getItem(storageKey(joining));
            send(joining === null ? first : { t: "join", room: joining, key: kept || null });
        });
        socket.addEventListener("message", (event) => {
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
            if (message.t === "welcome" && actions.length === 0 && now.over) {
                act(room.ended());
            } else if (message.t === "welcome" && actions.length === 0 && now.waiting) {
                act(room.waiting(true, page.state()));
            }
        });
        socket.addEventListener("close", (event) => {
            socket = null;
            if (event.code === 4000 || event.code === 4001) {
                ended = true;
                note = event.code === 4000 ? "The room has ended: it was idle for an hour."
                                           : "This room is open on another tab.";
            } else if (joining !== null) {
                // Lost: back to the same room, with the same key.
                note = "The connection is lost: trying again.";
                timer = window.setTimeout(() => connect(null), retry);
                retry = Math.min(retry * 2, 10000);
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

    function welcomed({ room: code, role, key }) {
        joining = code;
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
        if (role !== room.role) {
            room.role = role;
        }
    }

    const words = {
        host: { host: "Your turn", guest: "Your friend's turn (the second hero)" },
        guest: { host: "Your friend's turn", guest: "Your turn (the second hero)" },
        watcher: { host: "The host's turn", guest: "The guest's turn (the second hero)" },
    };

    function show() {
        // In a room, the answers and the keypad are idle while it is not this player's turn,
        // and Undo and New game are not offered: the room's lines are the room's.
        const root = box.ownerDocument.documentElement;
        if (room.playing) {
            root.dataset.room = room.role;
            root.dataset.roomIdle = String(!room.canType);
        } else {
            delete root.dataset.room;
            delete root.dataset.roomIdle;
        }
        button.hidden = room.playing || joining !== null;
        box.dataset.role = room.role || "";
        box.dataset.turn = room.playing ? String(room.whoseTurn) : "";
        box.dataset.canType = String(room.canType);
        const parts = [];
        if (room.playing) {
            const turn = room.whoseTurn;
            parts.push(turn === "over" ? "The game is over." : turn === null ? ""
                : `${words[room.role][turn]}.`);
            if (room.role === "host" && !room.peers.guest) {
                parts.push("Send your friend the link:");
            } else if (room.role !== "watcher" && !room.peers[room.role === "host" ? "guest"
                                                                                  : "host"]) {
                parts.push("Your friend is not here just now.");
            }
        }
        if (note) {
            parts.push(note);
        }
        status.textContent = parts.filter(Boolean).join(" ");
        status.hidden = status.textContent === "";
        const link = link_();
        linkField.hidden = link === null || room.role !== "host";
        linkField.value = link || "";
    }

    function link_() {
        return room.code === null ? null : roomLink(window.location, room.code);
    }

    function open() {
        if (socket !== null || ended) {
            return;
        }
        note = "Opening a room\u2026";
        show();
        connect({ t: "open" });
    }

    button.addEventListener("click", open);
    show();

    return {
        get playing() {
            return room.playing || joining !== null;
        },
        link: link_,
        // The game plays: a room in the page's address is joined.
        start() {
            if (joining !== null && socket === null) {
                connect(null);
            }
        },
        // Typed keys: as they are outside a room; in one, only on the player's turn, only a
        // number, and Enter only after one.
        type(data) {
            if (!room.playing && joining === null) {
                page.typeRaw(data);
                return;
            }
            for (const c of data) {
                if (!room.canType) {
                    return;
                }
                if (c === "\r" || c === "\n") {
                    const line = page.lineTyped();
                    if (!lineText.test(line)) {
                        continue;
                    }
                    if (room.standIn !== null) {
                        act(room.answerHeld(line));
                    } else {
                        page.typeRaw("\r");
                    }
                } else if (/[0-9-]/.test(c) || editing.has(c)) {
                    page.typeRaw(c);
                }
            }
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
                act(room.waiting(waiting, page.state()));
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
            window.clearTimeout(timer);
            joining = null;
            if (socket !== null) {
                socket.close();
            }
            room = new RelayRoom();
        },
    };
}
