// A screen's part in a room of the relay: addresses and links, whose question it is, and
// what the page does as the relay's messages and the game's waits come.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
    RelayRoom, largest, lineText, mask, ownerOf, relayAddress, roomIn, roomLink, smallest,
    socketAddress, standIn, takesLine,
} from "../../../web/page/versus/relay_room.js";

const code = "AbCdEfGhIjKlMnOpQrStUv";

function at(href) {
    const url = new URL(href);
    return { search: url.search, protocol: url.protocol, host: url.host, origin: url.origin,
             pathname: url.pathname };
}

test("the relay's address: the page's ?relay=, else the site's own host", () => {
    for (const [href, address] of [
        ["http://127.0.0.1:8000/index.html?relay=ws://127.0.0.1:9000", "ws://127.0.0.1:9000"],
        ["https://arena.example/?relay=wss://relay.example/arena", "wss://relay.example/arena"],
        ["http://127.0.0.1:8000/", "ws://127.0.0.1:8000/relay"],
        ["https://arena.example/play/", "wss://arena.example/relay"],
        ["file:///home/me/site/index.html", null],
        // What is no WebSocket address is none.
        ["http://a.example/?relay=javascript:alert(1)", null],
        ["http://a.example/?relay=http://b.example/", null],
        ["http://a.example/?relay=ws://b.example/%20x y", null],
        ["http://a.example/?relay=", null],
        ["http://a.example/?relay=evilws://b.example/", null],
        // A page of no web host.
        ["xhttp://a.example/", null],
        ["ftp://a.example/", null],
    ]) {
        assert.equal(relayAddress(at(href)), address, href);
    }
});

test("a room's code in the address, and the link that joins it", () => {
    assert.equal(roomIn(at(`http://a.example/?room=${code}`)), code);
    // A code of one relay among several: its name first.
    assert.equal(roomIn(at(`http://a.example/?room=b2.${code}`)), `b2.${code}`);
    for (const bad of ["", "short", `${code}A`, `${code.slice(0, 21)}!`, `${code.slice(0, 21)}%3C`,
                       `B2.${code}`, `toolongname.${code}`, `.${code}`]) {
        assert.equal(roomIn(at(`http://a.example/?room=${bad}`)), null, bad);
    }
    assert.equal(roomLink(at("http://a.example/index.html?relay=ws://r:1"), code),
                 `http://a.example/index.html?relay=ws%3A%2F%2Fr%3A1&room=${code}`);
    assert.equal(roomLink(at(`http://a.example/?room=${"x".repeat(22)}`), code),
                 `http://a.example/?room=${code}`);
    assert.equal(roomLink(at(`http://a.example/?room=a&x=1&room=b`), code),
                 `http://a.example/?room=${code}&x=1`);
    // A page opened from disk has no origin: its link is the file's.
    assert.equal(roomLink(at("file:///home/me/site/index.html?relay=ws://r:1"), code),
                 `file:///home/me/site/index.html?relay=ws%3A%2F%2Fr%3A1&room=${code}`);
    // The socket names the room too, for a load balancer to route by.
    assert.equal(socketAddress("wss://r.example/relay", `b2.${code}`),
                 `wss://r.example/relay?room=b2.${code}`);
    assert.equal(socketAddress("ws://127.0.0.1:9", null), "ws://127.0.0.1:9");
    assert.equal(socketAddress("wss://r.example/relay?v=2", code),
                 `wss://r.example/relay?v=2&room=${code}`);
});

test("whose question: the second hero's bonus (the game's computer's) is the guest's", () => {
    const second = { kind: "bonus", slot: 1, exchange: "direct", computer: true };
    for (const [question, who] of [
        [{ kind: "mainMenu" }, "host"],
        [second, "guest"],
        [{ ...second, slot: 3, exchange: "magic" }, "guest"],
        // The first hero's, as the game says: no claim of the computer's.
        [{ kind: "bonus", slot: 1, exchange: "direct" }, "host"],
        ...[false, 1, "true", null].map((computer) => [{ ...second, computer }, "host"]),
        [{ kind: "streinght", computer: true }, "host"],
        [null, "host"],
    ]) {
        assert.equal(ownerOf({ question }), who, JSON.stringify(question));
    }
});

const menu = { question: { kind: "mainMenu" }, fight: null };
const fight = { first: 1, second: 2, winner: null, refused: false };
// A bonus as the game asks it: the second hero's says it is the computer's.
const bonus = (slot, exchange = "direct") => ({
    question: { kind: "bonus", slot, exchange, ...(slot === fight.second ? { computer: true } : {}) },
    fight });

const played = (actions) => actions.filter((action) => !action.send);

function welcomed(role, lines = [], extra = {}) {
    const room = new RelayRoom();
    const actions = room.message({ t: "welcome", room: code, role, key: "k", lines, held: null,
                                   turn: null, ...extra }, lines);
    return { room, actions };
}

test("the host's page says whose each question is, once, and types only on its turn", () => {
    const { room, actions } = welcomed("host");
    assert.deepEqual(actions, []);
    assert.deepEqual(room.waiting(true, menu),
                     [{ send: { t: "ask", n: 0, who: "host", x: "" } }]);
    // The same wait again (typing came and went): nothing more.
    assert.deepEqual(room.waiting(true, menu), []);
    assert.equal(room.canType, false, "not before the relay agrees");
    assert.deepEqual(room.message({ t: "turn", n: 0, who: "host" }, []), []);
    assert.equal(room.canType, true);
    assert.deepEqual(room.sent("3\n"), [{ send: { t: "line", n: 0, text: "3\n" } }]);
    assert.deepEqual(room.waiting(false, menu), []);
    assert.equal(room.canType, false);
    // The next question is the host's too: said for its line.
    assert.deepEqual(room.waiting(true, menu), [{ send: { t: "ask", n: 1, who: "host", x: "" } }]);
    room.waiting(false, menu);
    // The second hero's bonus: the guest's, with its exchange.
    assert.deepEqual(room.waiting(true, bonus(2, "magic")),
                     [{ send: { t: "ask", n: 1, who: "guest", x: "magic" } }]);
    room.message({ t: "turn", n: 1, who: "guest" }, []);
    assert.equal(room.canType, false);
    assert.equal(room.whoseTurn, "guest");
    // The guest's line comes: typed for the game, and not sent back as the host's own.
    assert.deepEqual(room.message({ t: "lines", n: 1, lines: ["4\n"] }, []), [{ type: "4\n" }]);
    assert.deepEqual(room.sent("4\n"), []);
    assert.deepEqual(room.ended(), [{ send: { t: "ask", n: 2, who: "none", x: "" } }]);
    assert.equal(room.whoseTurn, "over");
});

test("a guest's page says whose turn it sees, and types on its own only when the relay agrees",
     () => {
    const { room } = welcomed("guest", ["1\n"]);
    assert.deepEqual(room.waiting(true, bonus(1, "direct")),
                     [{ send: { t: "ask", n: 1, who: "host", x: "direct" } }]);
    assert.deepEqual(room.waiting(true, bonus(1, "direct")), [], "said once");
    room.message({ t: "turn", n: 1, who: "host" }, []);
    assert.equal(room.canType, false);
    assert.deepEqual(room.message({ t: "lines", n: 1, lines: ["4\n"] }, []), [{ type: "4\n" }]);
    room.waiting(false, bonus(1));
    assert.deepEqual(room.sent("4\n"), []);
    assert.deepEqual(room.waiting(true, bonus(2)),
                     [{ send: { t: "ask", n: 2, who: "guest", x: "direct" } }]);
    // The relay says the host's turn, or that the pages disagree: nobody types.
    for (const who of ["host", "disputed"]) {
        room.message({ t: "turn", n: 2, who }, []);
        assert.equal(room.canType, false, who);
    }
    room.message({ t: "turn", n: 2, who: "guest" }, []);
    assert.equal(room.canType, true);
    assert.deepEqual(room.sent("0\n"), [{ send: { t: "line", n: 2, text: "0\n" } }]);
    // Its own line back from the relay: nothing to type.
    assert.deepEqual(room.message({ t: "lines", n: 2, lines: ["0\n"] }, []), []);
});

test("a held answer: a stand-in, the guest's answer to the relay only, then the room's lines", () => {
    for (const role of ["guest", "watcher"]) {
        const { room } = welcomed(role, ["1\n", "2\n"]);
        // Given once the game waits on the held answer's question, not before.
        assert.deepEqual(room.message({ t: "held", n: 2 }, []), []);
        assert.deepEqual(played(room.waiting(true, bonus(1))), [{ hidden: standIn }]);
        room.waiting(false, bonus(1));
        room.waiting(true, bonus(2));
        room.message({ t: "turn", n: 3, who: "guest" }, []);
        assert.equal(room.canType, role === "guest");
        if (role === "guest") {
            assert.deepEqual(room.answerHeld("4"),
                             [{ send: { t: "line", n: 3, text: "4\n" } }]);
            assert.equal(room.canType, false, "one answer only");
        }
        assert.deepEqual(room.message({ t: "lines", n: 2, lines: ["0\n", "4\n"] }, []),
                         [{ restart: ["1\n", "2\n", "0\n", "4\n"] }]);
        assert.equal(room.standIn, null);
        assert.equal(room.given, 4);
    }
});

test("welcomed again: the game goes again only where its lines are not the room's", () => {
    for (const [name, given, message, actions, at] of [
        ["the same lines", ["1\n"], { lines: ["1\n"] }, []],
        ["another game", ["1\n", "5\n"], { lines: ["1\n"] }, [{ restart: ["1\n"] }]],
        ["another game of as many lines", ["5\n"], { lines: ["1\n"] }, [{ restart: ["1\n"] }]],
        ["an answer held before the room's end", ["1\n"], { lines: ["1\n"], held: 0 }, [], []],
        ["lines missed", [], { lines: ["1\n", "2\n"] }, [{ restart: ["1\n", "2\n"] }]],
        ["an answer held", ["1\n"], { lines: ["1\n"], held: 1 }, [], [{ hidden: standIn }]],
    ]) {
        const room = new RelayRoom();
        const got = room.message({ t: "welcome", room: code, role: "guest", key: null,
                                   held: null, turn: null, ...message }, given);
        assert.deepEqual(got, actions, name);
        // The game's wait that follows: a held answer's stand-in then.
        if (at !== undefined) {
            assert.deepEqual(played(room.waiting(true, bonus(1))), at, name);
        }
    }
    // Back while the game had a stand-in: it goes again from the room's lines, and a new one.
    const { room } = welcomed("guest", ["1\n"]);
    room.message({ t: "held", n: 1 }, []);
    room.waiting(true, bonus(1));
    assert.deepEqual(room.message({ t: "welcome", room: code, role: "guest", key: null,
                                    lines: ["1\n"], held: 1, turn: null }, ["1\n"]),
                     [{ restart: ["1\n"] }]);
    assert.deepEqual(played(room.waiting(true, bonus(1))), [{ hidden: standIn }]);
});

test("lines out of step and refusals: the room is joined again", () => {
    const { room } = welcomed("guest", ["1\n"]);
    assert.deepEqual(room.message({ t: "lines", n: 3, lines: ["1\n"] }, []), [{ rejoin: true }]);
    assert.deepEqual(room.message({ t: "error", why: "it is not your turn" }, []),
                     [{ error: "it is not your turn" }, { rejoin: true }]);
    assert.deepEqual(new RelayRoom().message({ t: "error", why: "no such room" }, []),
                     [{ error: "no such room" }]);
    // Unknown messages do nothing.
    assert.deepEqual(room.message({ t: "<script>" }, []), []);
});

test("a line a player may send: one decimal number, as the game reads it", () => {
    for (const [line, taken] of [["4", true], ["0", true], ["-12", true],
        ["12345678901", true], ["-12345678901", true], ["123456789012", false], ["", false],
        ["-", false], ["1a", false], ["a1", false], ["--1", false], ["1 ", false], ["4\n", false],
        ["+4", false]]) {
        assert.equal(lineText.test(line), taken, JSON.stringify(line));
    }
    // A held answer's stand-in is such a line, whole; its echo shows a mark for each
    // character, which gives nothing away.
    assert.ok(standIn.endsWith("\n") && lineText.test(standIn.slice(0, -1)));
    assert.match(mask, /^[^\s0-9-]$/u);
});

test("whose turn the screen says, and who is in the room", () => {
    const { room } = welcomed("guest", ["1\n"]);
    assert.equal(room.whoseTurn, null, "nothing asked yet");
    assert.deepEqual(room.peers, { host: false, guest: false, watchers: 0 });
    assert.deepEqual(room.message({ t: "turn", n: 1, who: "host" }, []), []);
    assert.equal(room.whoseTurn, "host", "the relay's turn until the game waits");
    room.waiting(true, bonus(2));
    assert.equal(room.whoseTurn, "guest", "the game's own wait first");
    room.waiting(false, bonus(2));
    assert.equal(room.whoseTurn, "host");
    for (const [peers, seen] of [
        [{ host: true, guest: 1, watchers: 2 }, { host: true, guest: true, watchers: 2 }],
        [{ host: 0, watchers: "3" }, { host: false, guest: false, watchers: 3 }],
        [{ host: true, guest: true, watchers: "many" }, { host: true, guest: true, watchers: 0 }],
    ]) {
        assert.deepEqual(room.message({ t: "peers", ...peers }, []), []);
        assert.deepEqual(room.peers, seen);
    }
    const welcomedAtTurn = welcomed("host", [], { turn: { n: 0, who: "host" } }).room;
    assert.equal(welcomedAtTurn.whoseTurn, "host");
});

test("a player types only when the relay's turn is the very question their game waits on", () => {
    const rows = [
        // role, the game's wait, the relay's turn, may type
        ["host", menu, { n: 0, who: "host" }, true],
        ["host", menu, { n: 1, who: "host" }, false],
        ["host", bonus(2), { n: 0, who: "host" }, false],
        ["guest", bonus(2), { n: 0, who: "guest" }, true],
        ["guest", bonus(1), { n: 0, who: "guest" }, false],
        ["guest", menu, { n: 0, who: "host" }, false],
        ["watcher", bonus(2), { n: 0, who: "guest" }, false],
    ];
    for (const [role, state, turn, canType] of rows) {
        const { room } = welcomed(role);
        room.waiting(true, state);
        room.message({ t: "turn", ...turn }, []);
        assert.equal(room.canType, canType, JSON.stringify([role, state.question, turn]));
    }
});

test("the host says each exchange of a bonus, and the end of the game where it waits", () => {
    for (const [exchange, x] of [["direct", "direct"], ["special", "special"],
        ["magic", "magic"], ["<b>", ""], [null, ""]]) {
        const { room } = welcomed("host");
        assert.deepEqual(room.waiting(true, bonus(2, exchange)),
                         [{ send: { t: "ask", n: 0, who: "guest", x } }]);
        assert.deepEqual(room.waiting(true, bonus(2, exchange)), []);
    }
    // A wait on no question the game named is the host's.
    const { room } = welcomed("host", ["1\n"]);
    assert.deepEqual(room.waiting(true, { question: null, fight: null }),
                     [{ send: { t: "ask", n: 1, who: "host", x: "" } }]);
    // The input ended as the game waited: nobody's turn, at the same line.
    assert.deepEqual(room.ended(), [{ send: { t: "ask", n: 1, who: "none", x: "" } }]);
    assert.equal(room.whoseTurn, "over");
    assert.deepEqual(room.ended(), []);
});

test("after the room's lines replace a stand-in, the guest answers the next question", () => {
    const { room } = welcomed("guest", ["1\n", "2\n"]);
    room.message({ t: "held", n: 2 }, []);
    room.waiting(true, bonus(1));
    room.waiting(false, bonus(1));
    room.waiting(true, bonus(2));
    room.message({ t: "turn", n: 3, who: "guest" }, []);
    room.answerHeld("4");
    // A line the room has already, sent again: the stand-in stays.
    assert.deepEqual(room.message({ t: "lines", n: 1, lines: ["2\n"] }, []), []);
    assert.equal(room.standIn, 2);
    const [{ restart }] = room.message({ t: "lines", n: 2, lines: ["0\n", "4\n"] }, []);
    // The lines to play are the page's: changing them changes nothing of the room's.
    restart.push("9\n");
    assert.deepEqual(room.lines, ["1\n", "2\n", "0\n", "4\n"]);
    room.waiting(true, bonus(2));
    room.message({ t: "turn", n: 4, who: "guest" }, []);
    assert.equal(room.canType, true);
});

test("a welcome's lines stay the caller's as the room's lines grow", () => {
    const lines = ["1\n"];
    const room = new RelayRoom();
    room.message({ t: "welcome", room: code, role: "guest", key: "k", lines, held: null,
                   turn: null }, []);
    room.message({ t: "lines", n: 1, lines: ["2\n"] }, []);
    assert.deepEqual([lines, room.lines], [["1\n"], ["1\n", "2\n"]]);
});

test("a line a player may send is one the game takes: within its 32-bit range", () => {
    for (const [line, taken] of [["2147483647", true], ["-2147483648", true], ["0", true],
        ["-0", true], ["00000000004", true], ["2147483648", false], ["-2147483649", false],
        ["99999999999", false], ["-99999999999", false], ["", false], ["-", false],
        ["4\n", false], ["1e3", false]]) {
        assert.equal(takesLine(line), taken, JSON.stringify(line));
    }
    assert.deepEqual([smallest, largest], [-(2 ** 31), 2 ** 31 - 1]);
});

test("the room's lines are played one at a time, each once the game waits on it", () => {
    const { room } = welcomed("watcher", ["1\n"]);
    // Lines that come while the game works wait for it.
    assert.deepEqual(room.message({ t: "lines", n: 1, lines: ["3\n", "2\n"] }, []), []);
    assert.deepEqual(room.waiting(true, menu), [{ type: "3\n" }]);
    assert.equal(room.sent("3\n").length, 0);
    room.waiting(false, menu);
    assert.deepEqual(room.waiting(true, menu), [{ type: "2\n" }]);
    room.sent("2\n");
    room.waiting(false, menu);
    assert.deepEqual(room.waiting(true, menu), []);
    assert.equal(room.given, 3);
});

test("a guest's page never plays another's line for its own question, and says so", () => {
    // The host's page names the guest's question its own, then answers it.
    const { room } = welcomed("guest", ["1\n"]);
    room.waiting(true, bonus(2));
    assert.equal(room.claimed, null);
    room.message({ t: "turn", n: 1, who: "host" }, []);
    assert.equal(room.claimed, 1, "the claim is seen before any line");
    assert.equal(room.canType, false);
    assert.deepEqual(room.message({ t: "lines", n: 1, lines: ["4\n"] }, []), [{ claimed: 1 }]);
    assert.equal(room.given, 1, "the line is not played");
    // Nor at the game's next wait on that question, nor later lines after it.
    room.waiting(false, bonus(2));
    assert.deepEqual(room.waiting(true, bonus(2)), [{ claimed: 1 }]);
    assert.deepEqual(room.message({ t: "lines", n: 2, lines: ["3\n"] }, []), [{ claimed: 1 }]);
    assert.equal(room.given, 1);
    // A host's page is held to the same: the guest's line for the host's question.
    const host = welcomed("host", ["1\n"]).room;
    host.waiting(true, bonus(1));
    assert.deepEqual(host.message({ t: "lines", n: 1, lines: ["0\n"] }, []), [{ claimed: 1 }]);
    // A watcher plays every line (it has no question of its own), and the end is nobody's.
    const watcher = welcomed("watcher", ["1\n"]).room;
    watcher.waiting(true, bonus(2));
    watcher.message({ t: "turn", n: 1, who: "host" }, []);
    assert.equal(watcher.claimed, null);
    assert.deepEqual(watcher.message({ t: "lines", n: 1, lines: ["4\n"] }, []),
                     [{ type: "4\n" }]);
    const over = welcomed("guest", ["1\n"]).room;
    over.waiting(true, bonus(2));
    over.message({ t: "turn", n: 1, who: "none" }, []);
    assert.equal(over.claimed, null);
});
