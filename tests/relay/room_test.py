#!/usr/bin/python3
"""A room's rules in-process, from tables of messages: the relay's own message handling
(relay/arena_relay) over a store, with screens that keep what they are sent and a clock the
test turns. The same tables hold for any store: STORES names each.

Usage: room_test.py [unittest options]; run by ctest (ctest --preset web)."""

import asyncio
import json
import pathlib
import sys
import random
import tracemalloc
import unittest
import unittest.mock

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "relay"))
from arena_relay import Limits, MemoryStore, cli  # noqa: E402
from arena_relay.protocol import PROTOCOL, is_line  # noqa: E402
from arena_relay.room import Refused, dumps  # noqa: E402
from arena_relay.server import Member, Relay  # noqa: E402

STORES = {"memory": MemoryStore}

# The same tables over Redis (redis-server on a free port of 127.0.0.1, started here), when
# Debian's redis-server is there (the relay speaks to it with a client of its own).
REDIS = None


def setUpModule():
    global REDIS
    import shutil
    import tempfile
    if shutil.which("redis-server") is None:
        return
    import arena_many
    from arena_relay.redis_store import RedisStore, ShardedStore
    REDIS = []
    for _ in range(2):
        REDIS.append(arena_many.Redis(pathlib.Path(tempfile.mkdtemp(prefix="room-test-"))))
        REDIS[-1].start()
    STORES["redis"] = lambda limits: RedisStore(limits, REDIS[0].url)
    # Rooms spread over two by their code.
    STORES["two redis"] = lambda limits: ShardedStore(limits, [r.url for r in REDIS])


def tearDownModule():
    import shutil
    for redis in REDIS or []:
        redis.stop()
        shutil.rmtree(redis.folder, ignore_errors=True)


class Screen(Member):
    """A connection without a socket: what it is sent, and how it was closed."""

    def __init__(self, conn, limits, clock):
        self.conn, self.limits = conn, limits
        self.code = self.role = self.closed = None
        self.welcomed = self.opened = self.gone = False
        self.budget = [limits.burst, clock()]
        self.got = []
        self.closed_with = None

    def push(self, text):
        if not self.gone:
            self.got.append(json.loads(text))

    def close(self, code, why):
        if not self.gone:
            self.gone, self.closed_with = True, code

    def let_go(self):
        self.gone, self.closed_with = True, "dropped"


class Table(unittest.IsolatedAsyncioTestCase):
    """Each test runs for every store."""
    limits = Limits()

    async def asyncSetUp(self):
        self.now = 1000.0
        self.screens = {}

    def relay(self, store):
        made = store(self.limits)
        # A store of its own for each test (the rooms of the others are never met: each has a
        # code of its own), closed after it.
        self.addAsyncCleanup(made.close)
        self.relay_ = Relay(self.limits, store=made, clock=lambda: self.now)
        self.count = 0
        return self.relay_

    def screen(self, name):
        self.count += 1
        s = Screen(f"c{self.count}", self.limits, lambda: self.now)
        self.relay_.members.add(s)
        self.screens[name] = s
        return s

    async def send(self, name, message):
        """Sends as the relay's serve loop does; the refusal, if any, to the sender."""
        s = self.screens[name]
        raw = message if isinstance(message, str) else json.dumps(message)
        try:
            await self.relay_.take(s, raw)
        except Refused as why:
            s.push(json.dumps({"t": "error", "why": str(why)}))

    def heard(self, name, peers=False):
        s = self.screens[name]
        got = [m for m in s.got if peers or m["t"] != "peers"]
        s.got.clear()
        return got

    async def room(self):
        """A room of host, guest and watcher, each welcomed; their chatter cleared."""
        for name in ("host", "guest", "watcher"):
            self.screen(name)
        await self.send("host", {"t": "open"})
        welcome = self.heard("host")[0]
        self.code, self.host_key = welcome["room"], welcome["key"]
        await self.send("guest", {"t": "join", "room": self.code})
        self.guest_key = self.heard("guest")[0]["key"]
        await self.send("watcher", {"t": "join", "room": self.code})
        self.heard("watcher")
        for name in ("host", "guest", "watcher"):
            self.heard(name, peers=True)

    async def play(self, steps):
        """steps: (sender, message, {screen: messages it then hears, peers aside}); every
        screen not named hears nothing."""
        for i, (sender, message, expected) in enumerate(steps):
            if message == "leave":
                await self.relay_.leave(self.screens.pop(sender))
            elif isinstance(message, dict) and message.get("room") == "CODE":
                self.screen(sender)
                await self.send(sender, {**message, "room": self.code,
                                         "key": {"GUEST": self.guest_key,
                                                 "HOST": self.host_key}.get(message["key"])})
            else:
                await self.send(sender, message)
            for name in self.screens:
                heard = self.heard(name)
                if heard and heard[0]["t"] == "welcome":
                    # Its lines and keys aside.
                    heard[0] = {k: heard[0][k] for k in ("t", "role", "turn")}
                self.assertEqual(heard, expected.get(name, []),
                                 f"step {i}: {sender} sends {message}; {name} hears")

    def each_store(self):
        for name, store in STORES.items():
            with self.subTest(store=name):
                yield self.relay(store)
            self.screens = {}


def ask(n, who, x=""):
    return {"t": "ask", "n": n, "who": who, "x": x}


def line(n, text):
    return {"t": "line", "n": n, "text": text}


def turn(n, who):
    return {"t": "turn", "n": n, "who": who}


def lines(n, *texts):
    return {"t": "lines", "n": n, "lines": list(texts)}


def error(why):
    return {"t": "error", "why": why}


ALL = ("host", "guest", "watcher")
OTHERS = ("guest", "watcher")


def to(names, *messages):
    return {name: list(messages) for name in names}


class Turns(Table):
    async def test_turns_and_the_held_answer(self):
        games = {
            "the host's menus passed on at once; the guest answers its question": [
                ("host", ask(0, "host"), to(ALL, turn(0, "host"))),
                ("guest", line(0, "1\n"), to(["guest"], error("it is not your turn"))),
                ("watcher", line(0, "1\n"), to(["watcher"], error("it is not your turn"))),
                ("watcher", ask(0, "host"),
                 to(["watcher"], error("only the players' pages say whose turn it is"))),
                ("host", line(0, "1\n"), to(OTHERS, lines(0, "1\n"))),
                ("host", ask(1, "guest", "magic"), to(ALL, turn(1, "guest"))),
                ("host", line(1, "4\n"), to(["host"], error("it is not your turn"))),
                ("guest", line(1, "4\n"), to(ALL, lines(1, "4\n"))),
                ("guest", line(1, "4\n"),
                 to(["guest"], error("the game waits on no such question"))),
            ],
            "the host's bonus held while the guest answers the same exchange": [
                ("host", ask(0, "host", "direct"), to(ALL, turn(0, "host"))),
                ("host", line(0, "4\n"), {}),
                ("host", ask(1, "guest", "direct"),
                 {"host": [turn(1, "guest")],
                  **to(OTHERS, {"t": "held", "n": 0}, turn(1, "guest"))}),
                # A number the game would refuse (it asks again) does not pass the answer on.
                ("guest", line(1, "99999999999\n"),
                 to(["guest"], error("a line is one number the game takes and a line end"))),
                ("guest", line(1, "0\n"), to(ALL, lines(0, "4\n", "0\n"))),
            ],
            "the host's bonus passed on when the next question is another's": [
                ("host", ask(0, "host", "direct"), to(ALL, turn(0, "host"))),
                ("host", line(0, "4\n"), {}),
                ("host", ask(1, "guest", "magic"),
                 {"host": [turn(1, "guest")], **to(OTHERS, lines(0, "4\n"), turn(1, "guest"))}),
                ("guest", line(1, "-0\n"), to(ALL, lines(1, "-0\n"))),
                ("host", ask(2, "host", "special"), to(ALL, turn(2, "host"))),
                ("host", line(2, "4\n"), {}),
                ("host", ask(3, "host"), {"host": [turn(3, "host")],
                                          **to(OTHERS, lines(2, "4\n"), turn(3, "host"))}),
                ("host", ask(3, "host"), to(ALL, turn(3, "host"))),
                ("host", ask(3, "guest"), to(["host"], error("the question is said already"))),
            ],
        }
        for _ in self.each_store():
            for name, steps in games.items():
                with self.subTest(name):
                    await self.room()
                    await self.play(steps)

    async def test_the_guests_page_settles_each_turn_with_the_hosts(self):
        games = {
            "both pages agree, in either order": [
                ("guest", ask(0, "host"), {}),
                ("host", ask(0, "host"), to(ALL, turn(0, "host"))),
                ("host", line(0, "1\n"), to(OTHERS, lines(0, "1\n"))),
                ("host", ask(1, "host"), {}),
                ("host", line(1, "1\n"), to(["host"], error("it is not your turn"))),
                ("guest", ask(1, "host"), to(ALL, turn(1, "host"))),
                ("guest", ask(1, "host"), to(["guest"], turn(1, "host"))),
                ("host", line(1, "2\n"), to(OTHERS, lines(1, "2\n"))),
                ("host", ask(2, "guest", "magic"), {}),
                ("guest", ask(2, "guest", "magic"), to(ALL, turn(2, "guest"))),
                ("guest", line(2, "4\n"), to(ALL, lines(2, "4\n"))),
            ],
            "the host's page claims the guest's question": [
                ("guest", ask(0, "host"), {}),
                ("host", ask(0, "host"), to(ALL, turn(0, "host"))),
                ("host", line(0, "1\n"), to(OTHERS, lines(0, "1\n"))),
                ("host", ask(1, "host"), {}),
                ("guest", ask(1, "guest", "magic"), to(ALL, turn(1, "disputed"))),
                ("host", line(1, "4\n"), to(["host"], error("it is not your turn"))),
                ("guest", line(1, "4\n"), to(["guest"], error("it is not your turn"))),
                ("host", ask(1, "host"), to(ALL, turn(1, "disputed"))),
            ],
            "the host's answer held, the guest's page behind, then at its question": [
                ("guest", ask(0, "host", "direct"), {}),
                ("host", ask(0, "host", "direct"), to(ALL, turn(0, "host"))),
                ("host", line(0, "4\n"), {}),
                ("guest", ask(0, "host", "direct"), {}),
                ("host", ask(1, "guest", "direct"), to(OTHERS, {"t": "held", "n": 0})),
                ("guest", ask(1, "guest", "direct"), to(ALL, turn(1, "guest"))),
                ("guest", line(1, "0\n"), to(ALL, lines(0, "4\n", "0\n"))),
            ],
            "the host's page, after its bonus, claims the guest's question in it": [
                ("guest", ask(0, "host", "direct"), {}),
                ("host", ask(0, "host", "direct"), to(ALL, turn(0, "host"))),
                ("host", line(0, "4\n"), {}),
                ("host", ask(1, "host"), to(OTHERS, lines(0, "4\n"))),
                ("guest", ask(1, "guest", "direct"), to(ALL, turn(1, "disputed"))),
            ],
            "the host's page says another exchange than the guest's sees": [
                ("guest", ask(0, "guest", "magic"), {}),
                ("host", ask(0, "guest", "special"), to(ALL, turn(0, "disputed"))),
                ("guest", line(0, "4\n"), to(["guest"], error("it is not your turn"))),
            ],
            "the guest gone, the host's word is the turn": [
                ("guest", ask(0, "host"), {}),
                ("host", ask(0, "host"), to(ALL, turn(0, "host"))),
                ("host", line(0, "1\n"), to(OTHERS, lines(0, "1\n"))),
                ("host", ask(1, "host"), {}),
                ("guest", "leave", to(["host", "watcher"], turn(1, "host"))),
                # Back, the guest's page finds the turn told, and may still dispute it.
                ("guest", {"t": "join", "room": "CODE", "key": "GUEST"},
                 {"guest": [{"t": "welcome", "role": "guest", "turn": {"n": 1, "who": "host"}}]}),
                ("host", ask(1, "host"), to(ALL, turn(1, "host"))),
                ("host", line(1, "2\n"), to(OTHERS, lines(1, "2\n"))),
                ("host", ask(2, "host"), {}),
                ("guest", "leave", to(["host", "watcher"], turn(2, "host"))),
                ("guest", {"t": "join", "room": "CODE", "key": "GUEST"},
                 {"guest": [{"t": "welcome", "role": "guest", "turn": {"n": 2, "who": "host"}}]}),
                ("guest", ask(2, "guest", "magic"), to(ALL, turn(2, "disputed"))),
                ("host", line(2, "2\n"), to(["host"], error("it is not your turn"))),
            ],
        }
        for _ in self.each_store():
            for name, steps in games.items():
                with self.subTest(name):
                    await self.room()
                    await self.play(steps)

    async def test_a_screen_joining_at_the_held_answer_is_told_of_it_never_its_text(self):
        for relay in self.each_store():
            await self.room()
            await self.play([("host", ask(0, "host", "direct"), to(ALL, turn(0, "host"))),
                             ("host", line(0, "7\n"), {})])
            await self.send("host", ask(1, "guest", "direct"))
            for name, key, role in [("late", None, "watcher"), ("back", self.guest_key, "guest"),
                                    ("home", self.host_key, "host")]:
                self.screen(name)
                await self.send(name, {"t": "join", "room": self.code, "key": key})
                welcome = self.heard(name)[0]
                self.assertEqual((welcome["role"], welcome["turn"]), (role, {"n": 1, "who": "guest"}))
                if role == "host":
                    self.assertEqual((welcome["lines"], welcome["held"]), (["7\n"], None))
                else:
                    self.assertEqual((welcome["lines"], welcome["held"]), ([], 0))
                    self.assertNotIn("7", json.dumps({**welcome, "room": "", "key": ""}))


class Refusals(Table):
    async def test_every_malformed_field_is_an_error_and_changes_nothing(self):
        at_line = [
            ("a line out of the game's 32-bit range", line(0, "2147483648\n")),
            ("a line below it", line(0, "-2147483649\n")),
            ("eleven nines", line(0, "99999999999\n")),
            ("a plus sign", line(0, "+4\n")),
            ("two numbers", line(0, "4 4\n")),
            ("no line end", line(0, "4")),
            ("a carriage return", line(0, "4\r\n")),
            ("two line ends", line(0, "4\n\n")),
            ("an Arabic digit", line(0, "\u0664\n")),
            ("markup", line(0, "<b>1</b>\n")),
            ("escapes", line(0, "\x1b[2J1\n")),
            ("text a number", line(0, 4)),
            ("text a list", line(0, ["4\n"])),
            ("n as text", line("0", "1\n")),
            ("n true", line(True, "1\n")),
            ("n a float", line(0.0, "1\n")),
            ("n huge", line(10 ** 30, "1\n")),
            ("who a list", ask(0, ["host"])),
            ("who unknown", ask(0, "watcher")),
            ("x a dict", {"t": "ask", "n": 0, "who": "host", "x": {"a": 1}}),
            ("x unknown", ask(0, "host", "fire")),
            ("kind a list", {"t": ["line"], "n": 0, "text": "1\n"}),
            ("kind unknown", {"t": "quit"}),
            ("a second room", {"t": "open"}),
            ("a join on a joined connection", {"t": "join", "room": "x"}),
            ("not JSON", "{"),
            ("not an object", "[1]"),
            ("deep", "[" * 120 + "]" * 120),
            ("a bare string", '"open"'),
        ]
        joins = [
            ("a key not ASCII", {"key": "é" * 22}),
            ("a key of another length", {"key": "A" * 23}),
            ("a key a number", {"key": 12}),
            ("a key a list", {"key": ["A" * 22]}),
            ("a key of no player", {"key": "A" * 22}),
            ("a room a number", {"room": 5}),
            ("a room not ASCII", {"room": "é" * 22}),
            ("a room of no relay", {"room": "B" * 22}),
        ]
        for relay in self.each_store():
            await self.room()
            await self.play([("host", ask(0, "host"), to(ALL, turn(0, "host")))])
            for name, message in at_line:
                with self.subTest(name):
                    await self.play([("host", message, {"host": [{"t": "error",
                                                                  "why": unittest.mock.ANY}]})])
            self.screen("stranger")
            for name, fields in joins:
                with self.subTest(name):
                    await self.play([("stranger", {"t": "join", "room": self.code, **fields},
                                      {"stranger": [{"t": "error", "why": unittest.mock.ANY}]})])
            for name, message in [("a line before joining", line(0, "1\n")),
                                  ("an ask before joining", ask(0, "host"))]:
                with self.subTest(name):
                    await self.play([("stranger", message,
                                      {"stranger": [error("open or join a room first")]})])
            # Nothing of it passed on: the first line the others hear is the valid one.
            await self.play([("host", line(0, "-2147483648\n"),
                              to(OTHERS, lines(0, "-2147483648\n")))])

    def test_lines_the_game_reads_as_one_answer(self):
        for text, takes in [("0\n", True), ("-0\n", True), ("00000000004\n", True),
                            ("2147483647\n", True), ("-2147483648\n", True),
                            ("2147483648\n", False), ("-2147483649\n", False),
                            ("000000000004\n", False), ("\n", False), ("-\n", False),
                            ("4", False), ("4\n ", False), (" 4\n", False), (None, False)]:
            self.assertEqual(is_line(text), takes, repr(text))


class Random(Table):
    """Messages made at random from every kind and every type of field (a fixed seed): the
    relay answers each, at most with an error, and the room stays whole."""

    VALUES = [None, True, False, 0, 1, -1, 2 ** 31, 10 ** 40, 1.5, float("inf"), "", "1\n",
              "4\n", "-2147483648\n", "é\n", "\x00", "A" * 22, "é" * 22, [], ["1\n"], {},
              {"n": 0}, "host", "guest", "none", "watcher", "direct", "magic", "special"]

    def message(self, rng, sender):
        room = self.relay_.store.rooms.get(self.code) \
            if isinstance(self.relay_.store, MemoryStore) else None
        if sender == "guest" and room is not None and room.ask is not None \
                and rng.random() < 0.4:
            # The guest's page mostly sees what the host's says.
            return {"t": "ask", "n": room.ask["n"], "who": room.ask["who"],
                    "x": room.ask["exchange"]}
        kind = rng.choice(["open", "join", "ask", "line", "line", "ask", "quit", None, 5, ["ask"]])
        message = {"t": kind}
        for name in ("n", "who", "x", "text", "room", "key"):
            if rng.random() < 0.6:
                message[name] = rng.choice(self.VALUES + [rng.randrange(0, 8)])
        if kind in ("ask", "line") and rng.random() < 0.7:
            # One a page might send, about where the game is.
            message = {"t": kind, "n": self.near(rng)}
            if kind == "ask":
                message.update(who=rng.choice(["host"] * 6 + ["guest"] * 3 + ["none"]),
                               x=rng.choice(["", "direct", "magic", "special"]))
            else:
                message["text"] = rng.choice(["1\n", "4\n", "0\n", "-7\n"])
        return message

    def near(self, rng):
        room = self.relay_.store.rooms.get(self.code) if hasattr(self.relay_.store, "rooms") \
            else None
        base = room.expected() if room is not None else 0
        return max(0, base + rng.choice([-1, 0, 0, 0, 1]))

    async def test_random_messages_are_answered_and_the_room_stays_whole(self):
        for relay in self.each_store():
            rng = random.Random(37)
            played = 0
            for i in range(9000):
                if i % 300 == 0:
                    # A room of its own now and then: a disputed turn stops a room for good.
                    if i:
                        played += self.whole(relay)
                    self.screens = {}
                    await self.room()
                    self.screen("stranger")
                sender = rng.choice(["host", "host", "guest", "watcher", "stranger"])
                message = self.message(rng, sender)
                if message.get("t") == "join" and message.get("room") == "A" * 22:
                    message["room"] = self.code
                self.now += 0.1
                await self.send(sender, message)
                for name in self.screens:
                    for heard in self.heard(name, peers=True):
                        self.assertIn(heard["t"], PROTOCOL["fromRelay"], (i, message))
            played += self.whole(relay)
            if isinstance(relay.store, MemoryStore):
                self.assertGreater(played, 50, "lines taken in all")

    def whole(self, relay) -> int:
        """The room's count and bytes those of its lines, each a line a room takes."""
        if not isinstance(relay.store, MemoryStore):
            return 0
        room, lines = relay.store.rooms[self.code], relay.store.lines(self.code)
        self.assertEqual((room.count, room.size),
                         (len(lines), sum(len(line) for line in lines)))
        self.assertTrue(all(is_line(line) for line in lines))
        return len(lines)


class Budgets(Table):
    limits = Limits(player_rate=10.0, player_burst=40.0, lines=50, line_bytes=120,
                    welcome_rate=1000.0, welcome_burst=4000.0, watchers=3, idle=100.0)

    async def move(self, n):
        """One question and its answer of the host; True while both are taken."""
        await self.send("host", ask(n, "host"))
        await self.send("host", line(n, "1\n"))
        return self.screens["host"].closed_with is None

    async def test_a_players_rate_holds_over_its_whole_life_and_across_rejoins(self):
        for relay in self.each_store():
            await self.room()
            # At the rate, for a long while: every move taken.
            n = 0
            for _ in range(20):
                for _ in range(5):
                    self.assertTrue(await self.move(n), n)
                    n += 1
                self.now += 1.0
            # A little above it (12 a second) long after the start: closed, once the burst
            # is spent, however late.
            self.now += 1000.0
            self.heard("host")
            spent = 0
            while await self.move(n) and spent < 10_000:
                n, spent = n + 1, spent + 2
                self.now += 1 / 6
            self.assertEqual(self.screens["host"].closed_with, 1008)
            self.assertGreater(spent, 40)
            # Back on a new connection at once: nothing left to spend.
            self.screen("host")
            await self.send("host", {"t": "join", "room": self.code, "key": self.host_key})
            self.assertEqual(self.heard("host")[0]["role"], "host")
            self.assertFalse(await self.move(n))
            self.assertEqual(self.screens["host"].closed_with, 1008)

    async def test_a_rooms_lines_bounded_in_count_and_bytes(self):
        for relay in self.each_store():
            for limit, text in [("lines", "1\n"), ("bytes", "-2147483648\n")]:
                with self.subTest(limit):
                    self.screens = {}
                    await self.room()
                    n = 0
                    while True:
                        self.now += 10.0
                        await self.send("host", ask(n, "host"))
                        await self.send("host", line(n, text))
                        if {"t": "error", "why": "the room holds no more lines"} \
                                in self.heard("host"):
                            break
                        n += 1
                    self.assertEqual(n, 50 if limit == "lines" else 120 // len(text))
                    self.screen("late")
                    await self.send("late", {"t": "join", "room": self.code})
                    self.assertEqual(len(self.heard("late")[0]["lines"]), n)

    async def test_joins_bounded_by_the_bytes_of_their_welcomes(self):
        for relay in self.each_store():
            await self.room()
            code = self.code
            # The welcome of an empty room costs about 300 bytes: the burst takes some; the
            # host joining again and again is closed once it is spent.
            closed, joins = None, 0
            while closed is None and joins < 1000:
                self.screen("home")
                await self.send("home", {"t": "join", "room": code, "key": self.host_key})
                closed = self.screens["home"].closed_with
                joins += 1
            self.assertEqual(closed, 1008)
            self.assertLess(joins, 4000 // 300 + 2)
            # Later, joins again.
            self.now += 10.0
            self.screen("home")
            await self.send("home", {"t": "join", "room": code, "key": self.host_key})
            self.assertEqual(self.heard("home")[0]["role"], "host")

    async def test_watchers_bounded(self):
        for relay in self.each_store():
            await self.room()
            for i in range(2):
                self.screen(f"w{i}")
                await self.send(f"w{i}", {"t": "join", "room": self.code})
                self.assertEqual(self.heard(f"w{i}")[0]["role"], "watcher")
            self.screen("more")
            await self.play([("more", {"t": "join", "room": self.code},
                              {"more": [error("the room has no more seats for watchers")]})])


class Seats(Table):
    async def test_peers_tell_who_is_there(self):
        for relay in self.each_store():
            self.screen("host")
            await self.send("host", {"t": "open"})
            welcome, peers = self.heard("host", peers=True)
            code = welcome["room"]
            self.assertEqual(peers, {"t": "peers", "host": True, "guest": False, "watchers": 0})
            for name, peers in [("guest", (True, True, 0)), ("watcher", (True, True, 1))]:
                self.screen(name)
                await self.send(name, {"t": "join", "room": code})
                self.heard(name, peers=True)
                self.assertEqual(self.heard("host", peers=True),
                                 [{"t": "peers", "host": peers[0], "guest": peers[1],
                                   "watchers": peers[2]}])
            for name, peers in [("guest", (True, False, 1)), ("watcher", (True, False, 0))]:
                await relay.leave(self.screens.pop(name))
                self.assertEqual(self.heard("host", peers=True),
                                 [{"t": "peers", "host": peers[0], "guest": peers[1],
                                   "watchers": peers[2]}])

    async def test_a_rejoin_takes_the_players_place_at_once(self):
        for relay in self.each_store():
            await self.room()
            old = self.screens["guest"]
            # Two joins with the guest's key while the first connection is silent: each takes
            # the place of the one before at once, and the room has one guest.
            for name in ("again", "and again"):
                self.screen(name)
                await self.send(name, {"t": "join", "room": self.code, "key": self.guest_key})
                self.assertEqual(self.heard(name)[0]["role"], "guest")
            self.assertEqual(old.closed_with, 4001)
            self.assertEqual(self.screens["again"].closed_with, 4001)
            self.assertEqual(self.heard("host", peers=True)[-1],
                             {"t": "peers", "host": True, "guest": True, "watchers": 1})
            # The old connections' leaving does not empty the guest's seat.
            await relay.leave(old)
            await relay.leave(self.screens["again"])
            self.screen("w")
            await self.send("w", {"t": "join", "room": self.code})
            self.heard("w")
            self.assertEqual(self.heard("host", peers=True)[-1],
                             {"t": "peers", "host": True, "guest": True, "watchers": 2})
            # The one guest answers; the replaced ones hear nothing more.
            now_in = ("host", "watcher", "and again", "w")
            await self.play([("host", ask(0, "guest", "magic"), to(now_in, turn(0, "guest"))),
                             ("guest", line(0, "4\n"), {}),
                             ("and again", line(0, "4\n"), to(now_in, lines(0, "4\n")))])
            self.assertEqual(old.got, [])


class Idle(Table):
    limits = Limits(idle=60.0)

    async def test_a_room_in_play_is_never_ended_and_an_idle_one_is(self):
        for relay in self.each_store():
            await self.room()
            await self.play([("host", ask(0, "host"), to(ALL, turn(0, "host")))])
            # A message every 50 s, for ten times the limit: the room goes on.
            for n in range(1, 13):
                self.now += 50.0
                await relay.store.sweep(self.now)
                await self.play([("host", line(n - 1, "1\n"), to(OTHERS, lines(n - 1, "1\n"))),
                                 ("host", ask(n, "host"), to(ALL, turn(n, "host")))])
            # Then none: just at the limit it stays, past it the room ends, every screen told.
            self.now += 60.0
            await relay.store.sweep(self.now)
            self.assertEqual([s.closed_with for s in self.screens.values()], [None] * 3)
            self.now += 0.5
            await relay.store.sweep(self.now)
            self.assertEqual([s.closed_with for s in self.screens.values()], [4000] * 3)
            self.screen("late")
            await self.play([("late", {"t": "join", "room": self.code},
                              {"late": [error("no such room")]})])


class Memory(Table):
    limits = Limits(player_rate=1e9, player_burst=1e9)

    async def test_a_full_room_costs_a_few_tens_of_kib(self):
        self.relay(MemoryStore)
        await self.room()
        tracemalloc.start()
        try:
            before = tracemalloc.get_traced_memory()[0]
            n = 0
            while True:
                await self.send("host", ask(n, "host"))
                await self.send("host", line(n, "1\n"))
                if {"t": "error", "why": "the room holds no more lines"} in self.heard("host"):
                    break
                for name in OTHERS:
                    self.heard(name)
                n += 1
            grown = tracemalloc.get_traced_memory()[0] - before
        finally:
            tracemalloc.stop()
        self.assertEqual(n, self.limits.lines)
        self.assertLess(grown, 96 * 1024)


class Welcome(Table):
    limits = Limits(player_rate=1e9, player_burst=1e9, welcome_burst=1e9)

    async def test_the_largest_welcome_fits_a_screens_queue_and_costs_what_it_weighs(self):
        for text in ["1\n", "12\n", "123\n", "-2147483648\n"]:
            with self.subTest(text):
                relay = self.relay(MemoryStore)
                self.screens = {}
                await self.room()
                n = 0
                while True:
                    await self.send("host", ask(n, "host"))
                    await self.send("host", line(n, text))
                    if {"t": "error", "why": "the room holds no more lines"} \
                            in self.heard("host"):
                        break
                    for name in OTHERS:
                        self.heard(name)
                    n += 1
                self.screen("late")
                await self.send("late", {"t": "join", "room": self.code})
                welcome = dumps(self.heard("late")[0])
                room = relay.store.rooms[self.code]
                self.assertLess(len(welcome), 150_000)
                self.assertLess(len(welcome), self.limits.queue_bytes / 1.5)
                self.assertGreaterEqual(room.welcome_cost(), len(welcome))


class Feed:
    """A socket for Relay.serve: the messages of a script, the clock turned before each, until
    the relay closes it."""

    transport = None

    def __init__(self, messages, before_each):
        self.messages, self.before_each = messages, before_each
        self.code = None
        self.taken = 0
        self.sent = []

    @property
    def closed(self):
        return self.code is not None

    def __aiter__(self):
        return self.feed()

    async def feed(self):
        for message in self.messages:
            if self.code is not None:
                return
            self.before_each(self.taken)
            self.taken += 1
            yield message
            await asyncio.sleep(0)

    async def send(self, text):
        self.sent.append(text)

    async def close(self, code, why):
        self.code = code


class ConnectionRate(unittest.IsolatedAsyncioTestCase):
    async def test_a_connections_rate_holds_over_its_whole_life(self):
        limits = Limits(rate=20.0, burst=60.0)
        now = [0.0]
        relay = Relay(limits, clock=lambda: now[0])
        message = '{"t":"line","n":0,"text":"1\\n"}'
        # Below the rate (19 a second) for long: never closed.
        slow = Feed([message] * 4000, lambda i: now.__setitem__(0, now[0] + 1 / 19))
        await relay.serve(slow)
        self.assertEqual((slow.code, slow.taken), (None, 4000))
        # The same, then above it (25 a second) long after the start: closed once the burst is
        # spent, however late.
        now[0] = 0.0
        late = Feed([message] * 8000, lambda i: now.__setitem__(
            0, now[0] + (1 / 19 if i < 4000 else 1 / 25)))
        await relay.serve(late)
        self.assertEqual(late.code, 1008)
        self.assertGreater(late.taken, 4000 + 60)
        self.assertLess(late.taken, 8000)


class RedisAnswers(unittest.TestCase):
    """The relay's own reader of Redis's answers (where python3-hiredis is not installed)
    reads what hiredis reads, however the bytes come split."""

    STREAM = (b"+OK\r\n-NOSCRIPT No matching script\r\n:42\r\n:-1\r\n$5\r\nab\r\nc\r\n"
              b"$0\r\n\r\n$-1\r\n*3\r\n:1\r\n$2\r\nv1\r\n*2\r\n$-1\r\n+x\r\n*0\r\n*-1\r\n")
    ANSWERS = [b"OK", ("error", "NOSCRIPT No matching script"), 42, -1, b"ab\r\nc", b"", None,
               [1, b"v1", [None, b"x"]], [], None]

    @staticmethod
    def read(reader, stream: bytes, size: int) -> list:
        from arena_relay.redis_client import Error
        got = []
        for at in range(0, len(stream), size):
            reader.feed(stream[at:at + size])
            while (answer := reader.gets()) is not False:
                got.append(("error", str(answer)) if isinstance(answer, Error) else answer)
        return got

    def test_every_kind_of_answer_however_split(self):
        from arena_relay import redis_client
        readers = {"own": redis_client.Reader}
        if redis_client.hiredis is not None:
            readers["hiredis"] = redis_client.reader
        for name, reader in readers.items():
            for size in (1, 2, 3, 7, 64, len(self.STREAM)):
                with self.subTest(reader=name, size=size):
                    self.assertEqual(self.read(reader(), self.STREAM, size), self.ANSWERS)
            with self.subTest(reader=name, stream="long"):
                self.assertEqual(self.read(reader(), self.STREAM * 3000, 4096),
                                 self.ANSWERS * 3000)

    def test_a_command_is_counted_strings_whatever_it_holds(self):
        from arena_relay.redis_client import encode
        self.assertEqual(encode(("SET", "k\r\n*1\r\n$4\r\nQUIT", 12, b"\x00")),
                         b"*4\r\n$3\r\nSET\r\n$15\r\nk\r\n*1\r\n$4\r\nQUIT\r\n$2\r\n12\r\n"
                         b"$1\r\n\x00\r\n")
        for wrong in (None, True, ["x"]):
            with self.assertRaises(TypeError):
                encode(("SET", wrong))


class ChangesInOrder(unittest.IsolatedAsyncioTestCase):
    """A relay with the store in Redis has a room's changes from two ways (its own change's
    answer, the others' on its channel), in any order: its screens get them in the order the
    room made them."""

    async def test_each_rooms_changes_delivered_in_the_order_of_their_versions(self):
        import itertools
        from arena_relay.redis_store import RedisStore, Watched
        store = RedisStore(Limits(), "redis://127.0.0.1:1")
        got = []
        store.listen(lambda code, out: got.append((code, [m for _, m in out])))

        def watched(delivered):
            store.watched["R"] = room = Watched()
            room.count, room.delivered = 1, delivered
            got.clear()
            return room
        for order in itertools.permutations([5, 6, 7]):
            with self.subTest(order=order):
                watched(4)
                for v in order:
                    store.arrived("R", v, f"room {v}", f"all\tm{v}")
                # Twice, or one already delivered: nothing more.
                store.arrived("R", order[0], "again", "all\tagain")
                store.arrived("R", 3, "old", "all\told")
                self.assertEqual(got, [("R", ["m5"]), ("R", ["m6"]), ("R", ["m7"])])
                self.assertEqual(store.known["R"], (7, "room 7"))
        # Before the relay knows the version it watches from: held, then those after it.
        room = watched(None)
        for v in (3, 5, 4):
            store.arrived("R", v, "", f"all\tm{v}")
        self.assertEqual(got, [])
        room.delivered = 3
        store.drain("R", room)
        self.assertEqual(got, [("R", ["m4"]), ("R", ["m5"])])
        # A room not watched: nothing.
        store.arrived("S", 1, "", "all\tm1")
        self.assertEqual(len(got), 2)


class Protocol(unittest.TestCase):
    def test_the_address_it_listens_on(self):
        for bind, url in [("127.0.0.1", "ws://127.0.0.1:8765"), ("::", "ws://[::]:8765"),
                          ("::1", "ws://[::1]:8765"), ("relay.example", "ws://relay.example:8765")]:
            self.assertEqual(cli.url(bind, 8765), url)

    def test_the_room_code_is_a_relay_name_and_a_key(self):
        p = PROTOCOL["patterns"]
        self.assertEqual(p["room"], f"(?:{p['shard']}\\.)?{p['token']}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
