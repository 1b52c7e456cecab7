#!/usr/bin/python3
"""The relay's own tests: relay/arena-relay started on 127.0.0.1 on a free port, spoken to by
WebSocket clients as the pages would (python3-websockets).

Rooms and roles, whose turn it is, the host's answer held until the guest has answered the same
exchange, the catch-up of a player back on a new connection, and hostile input: each refused
and never passed on, the relay going on for everyone else.

Usage: relay_test.py [unittest options]; run by ctest (ctest --preset web)."""

import asyncio
import base64
import json
import os
import pathlib
import resource
import signal
import socket as sockets
import struct
import subprocess
import sys
import time
import unittest

import websockets

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support.relay import PROGRAM as RELAY, Relay  # noqa: E402

# Far beyond what a busy machine needs for one message.
TIMEOUT = 60.0


class Screen:
    """One page's connection: what it sends, and the messages it is sent, peers aside."""

    def __init__(self, socket):
        self.socket = socket
        self.peers = None

    @classmethod
    async def connect(cls, url):
        return cls(await websockets.connect(url, max_size=None))

    async def send(self, **message):
        await self.socket.send(json.dumps(message))

    async def next(self):
        while True:
            message = json.loads(await asyncio.wait_for(self.socket.recv(), TIMEOUT))
            if message["t"] != "peers":
                return message
            self.peers = message

    async def close(self):
        await self.socket.close()


class RelayCase(unittest.IsolatedAsyncioTestCase):
    args = ()

    @classmethod
    def setUpClass(cls):
        cls.relay = Relay(*cls.args)

    @classmethod
    def tearDownClass(cls):
        cls.relay.stop()

    async def asyncSetUp(self):
        self.screens = []

    async def asyncTearDown(self):
        for screen in self.screens:
            await screen.close()

    async def screen(self):
        s = await Screen.connect(self.relay.url)
        self.screens.append(s)
        return s

    async def room(self):
        """A room with its host, guest and a watcher, each welcomed."""
        host, guest, watcher = await self.screen(), await self.screen(), await self.screen()
        await host.send(t="open")
        welcome = await host.next()
        self.assertEqual((welcome["t"], welcome["role"], welcome["lines"]), ("welcome", "host", []))
        code, self.host_key = welcome["room"], welcome["key"]
        await guest.send(t="join", room=code)
        self.assertEqual((await guest.next())["role"], "guest")
        await watcher.send(t="join", room=code)
        self.assertEqual((await watcher.next())["role"], "watcher")
        return code, host, guest, watcher

    async def turn(self, host, others, n, who, x=""):
        await host.send(t="ask", n=n, who=who, x=x)
        for s in [host, *others]:
            message = await s.next()
            while message["t"] != "turn":
                message = await s.next()
            self.assertEqual(message, {"t": "turn", "n": n, "who": who})


class Rooms(RelayCase):
    async def test_roles_and_keys(self):
        code, host, guest, _ = await self.room()
        # 128 random bits, as URL-safe base64.
        self.assertRegex(code, r"^[A-Za-z0-9_-]{22}$")
        rejoin = await self.screen()
        await rejoin.send(t="join", room=code, key="A" * 22)
        self.assertEqual(await rejoin.next(), {"t": "error",
                                               "why": "that key is no player's of this room"})
        for room in ["", "x" * 22, code[:-1], 5, None, code + "A"]:
            await rejoin.send(t="join", room=room)
            self.assertEqual((await rejoin.next())["why"], "no such room", room)

    async def test_a_whole_exchange_in_turns(self):
        code, host, guest, watcher = await self.room()
        # The menus are the host's: passed on at once.
        await self.turn(host, [guest, watcher], 0, "host")
        await host.send(t="line", n=0, text="1\n")
        for s in (guest, watcher):
            self.assertEqual(await s.next(), {"t": "lines", "n": 0, "lines": ["1\n"]})
        # A guest cannot answer for the host, nor a watcher for anyone.
        await self.turn(host, [guest, watcher], 1, "host")
        for s in (guest, watcher):
            await s.send(t="line", n=1, text="2\n")
            self.assertEqual(await s.next(), {"t": "error", "why": "it is not your turn"})
        await watcher.send(t="ask", n=1, who="host")
        self.assertEqual((await watcher.next())["why"],
                         "only the players' pages say whose turn it is")
        await host.send(t="line", n=1, text="2\n")
        self.assertEqual(await guest.next(), {"t": "lines", "n": 1, "lines": ["2\n"]})
        self.assertEqual(await watcher.next(), {"t": "lines", "n": 1, "lines": ["2\n"]})
        # The guest's question: the host cannot answer it.
        await self.turn(host, [guest, watcher], 2, "guest", "magic")
        await host.send(t="line", n=2, text="4\n")
        self.assertEqual(await host.next(), {"t": "error", "why": "it is not your turn"})
        await guest.send(t="line", n=2, text="4\n")
        for s in (host, guest, watcher):
            self.assertEqual(await s.next(), {"t": "lines", "n": 2, "lines": ["4\n"]})

    async def test_a_host_claiming_the_guests_question_cannot_answer_it(self):
        code, host, guest, watcher = await self.room()
        # The guest's page says whose turn it sees: the turn waits on both pages.
        await guest.send(t="ask", n=0, who="host", x="direct")
        await self.turn(host, [guest, watcher], 0, "host", "direct")
        await host.send(t="line", n=0, text="4\n")
        # The host's page says the next question, the guest's bonus, is the host's: its answer
        # is passed on (nothing is held), but the guest's page sees its own question.
        await host.send(t="ask", n=1, who="host", x="")
        for s in (guest, watcher):
            self.assertEqual(await s.next(), {"t": "lines", "n": 0, "lines": ["4\n"]})
        await host.send(t="line", n=1, text="4\n")
        self.assertEqual(await host.next(), {"t": "error", "why": "it is not your turn"})
        await guest.send(t="ask", n=1, who="guest", x="direct")
        for s in (host, guest, watcher):
            self.assertEqual(await s.next(), {"t": "turn", "n": 1, "who": "disputed"})
        for s in (host, guest):
            await s.send(t="line", n=1, text="0\n")
            self.assertEqual(await s.next(), {"t": "error", "why": "it is not your turn"})

    async def test_the_hosts_answer_held_until_the_guest_answers_the_same_exchange(self):
        code, host, guest, watcher = await self.room()
        await self.turn(host, [guest, watcher], 0, "host", "direct")
        await host.send(t="line", n=0, text="4\n")
        # The host's next ask: the guest's question in the same exchange holds the answer.
        await host.send(t="ask", n=1, who="guest", x="direct")
        for s in (guest, watcher):
            self.assertEqual(await s.next(), {"t": "held", "n": 0})
            self.assertEqual(await s.next(), {"t": "turn", "n": 1, "who": "guest"})
        self.assertEqual(await host.next(), {"t": "turn", "n": 1, "who": "guest"})
        # Back on a new connection, the guest is told of the held line, never its text.
        late = await self.screen()
        await late.send(t="join", room=code)
        welcome = await late.next()
        self.assertEqual((welcome["lines"], welcome["held"]), ([], 0))
        self.assertNotIn("4\n", json.dumps(welcome))
        await guest.send(t="line", n=1, text="0\n")
        for s in (host, guest, watcher, late):
            self.assertEqual(await s.next(), {"t": "lines", "n": 0, "lines": ["4\n", "0\n"]})

    async def test_a_bonus_answer_passed_on_when_the_guest_is_not_asked_in_its_exchange(self):
        code, host, guest, watcher = await self.room()
        for n, (after, x) in enumerate([("host", ""), ("guest", "magic"),
                                        ("guest", "special")]):
            await self.turn(host, [guest, watcher], 2 * n, "host", "direct")
            await host.send(t="line", n=2 * n, text="4\n")
            await host.send(t="ask", n=2 * n + 1, who=after, x=x)
            for s in (guest, watcher):
                self.assertEqual(await s.next(), {"t": "lines", "n": 2 * n, "lines": ["4\n"]})
            for s in (host, guest, watcher):
                self.assertEqual(await s.next(), {"t": "turn", "n": 2 * n + 1, "who": after})
            sender = host if after == "host" else guest
            await sender.send(t="line", n=2 * n + 1, text="1\n")
            for s in (guest, watcher) if after == "host" else (host, guest, watcher):
                self.assertEqual((await s.next())["lines"], ["1\n"])

    async def test_a_player_back_on_a_new_connection_catches_up(self):
        code, host, guest, watcher = await self.room()
        await self.turn(host, [guest, watcher], 0, "host")
        await host.send(t="line", n=0, text="3\n")
        await guest.next()
        await self.turn(host, [guest, watcher], 1, "host", "direct")
        await host.send(t="line", n=1, text="4\n")
        # Without a key, a watcher, whose key is none.
        self.assertIsNone((await self.rejoined(code, None, "watcher"))["key"])
        # The host is back with its key: its own answer, not passed on yet, comes back too.
        welcome = await self.rejoined(code, self.host_key, "host")
        self.assertEqual(welcome["lines"], ["3\n", "4\n"])
        # The old connection is let go.
        with self.assertRaises(websockets.ConnectionClosed):
            while True:
                await asyncio.wait_for(host.socket.recv(), TIMEOUT)

    async def rejoined(self, code, key, role):
        s = await self.screen()
        await s.send(t="join", room=code, key=key)
        welcome = await s.next()
        self.assertEqual(welcome["role"], role)
        return welcome

    async def test_hostile_messages_refused_and_never_passed_on(self):
        code, host, guest, watcher = await self.room()
        await self.turn(host, [guest, watcher], 0, "host")
        refused = [
            ("not json", "{"), ("not an object", "[1]"), ("no kind", "{}"),
            ("a script", json.dumps({"t": "line", "n": 0, "text": "<script>alert(1)</script>\n"})),
            ("escapes", json.dumps({"t": "line", "n": 0, "text": "\x1b[2J1\n"})),
            ("two numbers", json.dumps({"t": "line", "n": 0, "text": "4 4\n"})),
            ("no line end", json.dumps({"t": "line", "n": 0, "text": "4"})),
            ("end of input", json.dumps({"t": "line", "n": 0, "text": "\x04"})),
            ("too many digits", json.dumps({"t": "line", "n": 0, "text": "1" * 12 + "\n"})),
            ("another question", json.dumps({"t": "line", "n": 5, "text": "1\n"})),
            ("a number as text", json.dumps({"t": "line", "n": "0", "text": "1\n"})),
            ("the turn twice", json.dumps({"t": "ask", "n": 0, "who": "guest"})),
            ("an unknown exchange", json.dumps({"t": "ask", "n": 0, "who": "host", "x": "x"})),
            ("a second room", json.dumps({"t": "open"})),
        ]
        for name, raw in refused:
            await host.socket.send(raw)
            self.assertEqual((await host.next())["t"], "error", name)
        await host.socket.send(b"\x00binary")
        self.assertEqual((await host.next())["why"], "messages are text")
        # Nothing of it reached the others: the next they hear is the valid line.
        await host.send(t="line", n=0, text="1\n")
        for s in (guest, watcher):
            self.assertEqual(await s.next(), {"t": "lines", "n": 0, "lines": ["1\n"]})

    async def test_an_oversized_message_closes_its_connection_only(self):
        code, host, guest, watcher = await self.room()
        await guest.socket.send(json.dumps({"t": "line", "n": 0, "text": "1" * 1000 + "\n"}))
        with self.assertRaises(websockets.ConnectionClosed) as closed:
            while True:
                await asyncio.wait_for(guest.socket.recv(), TIMEOUT)
        self.assertEqual(closed.exception.code, 1009)
        await self.turn(host, [watcher], 0, "host")

    async def test_a_flood_closes_its_connection_only(self):
        code, host, guest, watcher = await self.room()
        flooder = guest
        with self.assertRaises(websockets.ConnectionClosed) as closed:
            for _ in range(10_000):
                await flooder.socket.send('{"t":"line","n":0,"text":"1\\n"}')
            while True:
                await asyncio.wait_for(flooder.socket.recv(), TIMEOUT)
        self.assertEqual(closed.exception.code, 1008)
        await self.turn(host, [watcher], 0, "host")


class Bounds(RelayCase):
    args = ("--max-rooms", "2", "--idle", "1")

    async def test_rooms_bounded_and_idle_rooms_ended(self):
        hosts = [await self.screen() for _ in range(3)]
        codes = []
        for host in hosts[:2]:
            await host.send(t="open")
            codes.append((await host.next())["room"])
        await hosts[2].send(t="open")
        self.assertEqual(await hosts[2].next(),
                         {"t": "error", "why": "the relay holds no more rooms"})
        # Idle for more than a second, both rooms end: their screens are closed.
        for host in hosts[:2]:
            with self.assertRaises(websockets.ConnectionClosed) as closed:
                while True:
                    await asyncio.wait_for(host.socket.recv(), TIMEOUT)
            self.assertEqual(closed.exception.code, 4000)
        await hosts[2].send(t="join", room=codes[0])
        self.assertEqual((await hosts[2].next())["why"], "no such room")
        await hosts[2].send(t="open")
        self.assertEqual((await hosts[2].next())["role"], "host")


class Shard(RelayCase):
    args = ("--shard", "b2")

    async def test_codes_named_by_their_relay(self):
        code, host, guest, watcher = await self.room()
        self.assertRegex(code, r"^b2\.[A-Za-z0-9_-]{22}$")


class Raw:
    """A screen that speaks WebSocket by hand and does nothing it is not told to: it answers
    no ping and no close, and reads only when asked (a blocking socket, with a timeout)."""

    def __init__(self, port, receive_buffer=None):
        self.sock = sockets.socket(sockets.AF_INET, sockets.SOCK_STREAM)
        if receive_buffer is not None:
            self.sock.setsockopt(sockets.SOL_SOCKET, sockets.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(TIMEOUT)
        self.sock.connect(("127.0.0.1", port))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self.read_some()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        assert head.startswith(b"HTTP/1.1 101"), head

    def read_some(self):
        data = self.sock.recv(65536)
        if not data:
            raise ConnectionError("closed")
        return data

    def send(self, message, opcode=1):
        payload = message if isinstance(message, bytes) else (
            message if isinstance(message, str) else json.dumps(message)).encode()
        mask = os.urandom(4)
        size = len(payload)
        head = struct.pack("!BB", 0x80 | opcode, 0x80 | size) if size < 126 else \
            struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, size)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def frame(self):
        """The next frame: (opcode, payload)."""
        while True:
            if len(self.buffer) >= 2:
                size, at = self.buffer[1] & 0x7F, 2
                if size == 126 and len(self.buffer) >= 4:
                    size, at = struct.unpack("!H", self.buffer[2:4])[0], 4
                elif size == 127 and len(self.buffer) >= 10:
                    size, at = struct.unpack("!Q", self.buffer[2:10])[0], 10
                if size < 126 or at > 2:
                    if len(self.buffer) >= at + size:
                        opcode, payload = self.buffer[0] & 0x0F, self.buffer[at:at + size]
                        self.buffer = self.buffer[at + size:]
                        return opcode, payload
            self.buffer += self.read_some()

    def message(self):
        """The next text message, pings and peers aside."""
        while True:
            opcode, payload = self.frame()
            if opcode == 1 and json.loads(payload)["t"] != "peers":
                return json.loads(payload)
            if opcode == 8:
                raise ConnectionError(f"closed: {payload!r}")

    def close(self):
        self.sock.close()


class Hostile(unittest.IsolatedAsyncioTestCase):
    """Each case on a relay of its own, some with limits of their own."""

    # Budgets that a test's moves, made as fast as the machine makes them, never spend.
    FAST = {"rate": 1e6, "burst": 1e6, "player_rate": 1e6, "player_burst": 1e6}

    async def asyncSetUp(self):
        self.relays, self.screens, self.raws = [], [], []

    async def asyncTearDown(self):
        for s in self.screens:
            await s.close()
        for raw in self.raws:
            raw.close()
        for relay in self.relays:
            relay.stop()

    def start(self, *args, **kwargs):
        relay = Relay(*args, **kwargs)
        self.relays.append(relay)
        return relay

    async def screen(self, relay):
        s = await Screen.connect(relay.url)
        self.screens.append(s)
        return s

    def raw(self, relay, **kwargs):
        raw = Raw(relay.port, **kwargs)
        self.raws.append(raw)
        return raw

    async def two(self, relay):
        host, guest = await self.screen(relay), await self.screen(relay)
        await host.send(t="open")
        welcome = await host.next()
        await guest.send(t="join", room=welcome["room"])
        return welcome["room"], host, guest, (await guest.next())["key"]

    async def move(self, host, guest, n):
        """The host's line n, through the relay to the guest."""
        await host.send(t="ask", n=n, who="host", x="")
        self.assertEqual(await host.next(), {"t": "turn", "n": n, "who": "host"})
        await host.send(t="line", n=n, text="1\n")
        self.assertEqual(await guest.next(), {"t": "turn", "n": n, "who": "host"})
        self.assertEqual(await guest.next(), {"t": "lines", "n": n, "lines": ["1\n"]})

    async def test_a_screen_that_does_not_keep_up_is_let_go_and_the_room_goes_on(self):
        for bound, limits in [
                ("the bytes waiting for it", {"queue_bytes": 16 * 1024, "send_timeout": 600.0}),
                ("the time one send takes", {"queue_bytes": 1 << 26, "send_timeout": 1.0})]:
            with self.subTest(bound):
                relay = self.start(limits={**self.FAST, **limits, "socket_buffer": 4096})
                code, host, guest, _ = await self.two(relay)
                # A watcher that reads nothing, on a small receive buffer.
                self.raw(relay, receive_buffer=2048).send({"t": "join", "room": code})
                n = 0
                while host.peers is None or host.peers["watchers"] == 0:
                    await self.move(host, guest, n)
                    n += 1
                # Moves go on reaching the guest until the watcher is let go.
                while host.peers["watchers"] == 1:
                    self.assertLess(n, 20_000, "the watcher was never let go")
                    await self.move(host, guest, n)
                    n += 1
                for _ in range(3):
                    await self.move(host, guest, n)
                    n += 1
                self.assertEqual(host.peers, {"t": "peers", "host": True, "guest": True,
                                              "watchers": 0})

    async def test_a_rejoin_takes_the_players_place_while_the_old_connection_is_silent(self):
        # However long a closing handshake may be waited for.
        relay = self.start(limits={"close_timeout": 600.0})
        host = await self.screen(relay)
        await host.send(t="open")
        code = (await host.next())["room"]
        silent = self.raw(relay)
        silent.send({"t": "join", "room": code})
        key = silent.message()["key"]
        # Two joins with the guest's key: each is the guest at once, the one before it let go.
        first, second = await self.screen(relay), await self.screen(relay)
        for s in (first, second):
            await s.send(t="join", room=code, key=key)
            self.assertEqual((await s.next())["role"], "guest")
        with self.assertRaises(websockets.ConnectionClosed) as closed:
            await first.next()
        self.assertEqual(closed.exception.code, 4001)
        await host.send(t="ask", n=0, who="guest", x="magic")
        self.assertEqual(await host.next(), {"t": "turn", "n": 0, "who": "guest"})
        self.assertEqual(await second.next(), {"t": "turn", "n": 0, "who": "guest"})
        await second.send(t="line", n=0, text="4\n")
        self.assertEqual(await host.next(), {"t": "lines", "n": 0, "lines": ["4\n"]})
        self.assertEqual(host.peers, {"t": "peers", "host": True, "guest": True, "watchers": 0})

    async def test_malformed_fields_are_errors_never_a_traceback(self):
        relay = self.start(stderr=True)
        code, host, guest, _ = await self.two(relay)
        await host.send(t="ask", n=0, who="host", x="")
        await host.next()
        await guest.next()
        stranger = await self.screen(relay)
        for s, message in [
                (stranger, {"t": "join", "room": code, "key": "é" * 22}),
                (stranger, {"t": "join", "room": code, "key": "\u0000" * 22}),
                (stranger, {"t": "join", "room": code, "key": {"a": 1}}),
                (stranger, {"t": "join", "room": ["x"]}),
                (stranger, {"t": "join", "room": "é" * 22}),
                (host, {"t": "line", "n": 0, "text": "99999999999\n"}),
                (host, {"t": "line", "n": 1e300, "text": "1\n"}),
                (host, {"t": "ask", "n": 0, "who": {"x": 1}}),
                (host, {"t": "ask", "n": 0, "who": "host", "x": [1]}),
                (host, {"t": {"a": 1}}),
                (host, "[" * 100 + "]" * 100),
                (host, '{"t": "line", "n": 0, "text": "\\ud800\\n"}')]:
            await s.socket.send(message if isinstance(message, str) else json.dumps(message))
            self.assertEqual((await s.next())["t"], "error", message)
        await host.send(t="line", n=0, text="2147483647\n")
        self.assertEqual(await guest.next(), {"t": "lines", "n": 0, "lines": ["2147483647\n"]})
        for s in self.screens:
            await s.close()
        self.screens = []
        self.relays.remove(relay)
        self.assertEqual(relay.stop(), "")

    async def test_a_flood_is_closed_at_once_while_its_screen_reads_nothing(self):
        relay = self.start(limits={"close_timeout": 600.0})
        flood = self.raw(relay)
        for _ in range(300):
            flood.send('{"t":"line","n":0,"text":"1\\n"}')
        opcode, payload = flood.frame()
        while opcode != 8:
            self.assertEqual((opcode, json.loads(payload)["t"]), (1, "error"))
            opcode, payload = flood.frame()
        self.assertEqual(struct.unpack("!H", payload[:2])[0], 1008)
        # Its close answered, the relay ends the connection (it read on, past the flood).
        flood.send(payload[:2], opcode=8)
        with self.assertRaises(ConnectionError):
            while True:
                flood.frame()

    async def test_the_shutdown_is_prompt_with_a_silent_screen(self):
        for signals in (1, 2):
            with self.subTest(signals=signals):
                relay = Relay(limits={"close_timeout": 600.0}, stderr=True)
                try:
                    silent = Raw(relay.port)
                    silent.send({"t": "open"})
                    silent.message()
                    for _ in range(signals):
                        relay.process.send_signal(signal.SIGTERM)
                    # Far sooner than the closing handshake's wait.
                    relay.process.wait(timeout=TIMEOUT)
                    self.assertEqual(relay.process.returncode, 0)
                    silent.close()
                finally:
                    err = relay.stop()
                self.assertNotIn("Traceback", err)
                self.assertEqual(err, "")

    async def test_connections_beyond_the_limit_refused_at_once(self):
        relay = self.start(limits={"connections": 3})
        held = [await self.screen(relay) for _ in range(3)]
        with self.assertRaises(websockets.InvalidStatusCode) as refused:
            await websockets.connect(relay.url, open_timeout=TIMEOUT)
        self.assertEqual(refused.exception.status_code, 503)
        # One gone, one more is taken.
        await held[0].close()
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                host = await Screen.connect(relay.url)
                break
            except websockets.InvalidStatusCode:
                # Until the relay has seen the closed one go.
                self.assertLess(time.monotonic(), deadline)
                await asyncio.sleep(0.05)
        self.screens.append(host)
        await host.send(t="open")
        self.assertEqual((await host.next())["role"], "host")

    async def test_no_file_descriptors_left_is_said_in_a_few_lines(self):
        relay = self.start(stderr=True, preexec_fn=lambda: resource.setrlimit(
            resource.RLIMIT_NOFILE, (64, 64)))
        held = []
        for _ in range(200):
            s = sockets.socket(sockets.AF_INET, sockets.SOCK_STREAM)
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", relay.port))
            held.append(s)
        # The relay keeps trying to take them a few seconds long.
        await asyncio.sleep(3)
        for s in held:
            s.close()
        # Then it serves again, once it has taken and let go the connections still waiting
        # (on a busy machine, after the first tries).
        deadline = asyncio.get_running_loop().time() + TIMEOUT
        while True:
            try:
                host = await self.screen(relay)
                break
            except (OSError, websockets.exceptions.InvalidHandshake):
                self.assertLess(asyncio.get_running_loop().time(), deadline)
                await asyncio.sleep(0.2)
        await host.send(t="open")
        self.assertEqual((await host.next())["role"], "host")
        await host.close()
        self.screens = []
        self.relays.remove(relay)
        err = relay.stop()
        self.assertLessEqual(err.count("\n"), 10, err)
        self.assertNotIn("Traceback", err)


class CommandLine(unittest.TestCase):
    def run_relay(self, *args):
        return subprocess.run([sys.executable, str(RELAY), *args], capture_output=True,
                              text=True, timeout=TIMEOUT)

    def test_bad_options_refused_in_one_line(self):
        # A port taken: said in one line, status 2.
        relay = Relay()
        try:
            taken = [("a port taken", ["--port", str(relay.port)])]
            for name, args in taken + [
                    ("no idle", ["--idle", "0"]), ("a negative idle", ["--idle", "-5"]),
                    ("idle nan", ["--idle", "nan"]), ("idle inf", ["--idle", "inf"]),
                    ("idle below a second", ["--idle", "0.001"]),
                    ("idle not a number", ["--idle", "soon"]),
                    ("rooms negative", ["--max-rooms", "-1"]), ("no rooms", ["--max-rooms", "0"]),
                    ("rooms a fraction", ["--max-rooms", "1.5"]),
                    ("a port too high", ["--port", "99999"]), ("a negative port", ["--port", "-1"]),
                    ("a port not a number", ["--port", "http"]),
                    ("an empty name", ["--shard", ""]), ("a capital", ["--shard", "B2"]),
                    ("a dot", ["--shard", "a.b"]), ("a space", ["--shard", "a b"]),
                    ("a name too long for a room's code", ["--shard", "abcdefghi"]),
                    ("an unknown option", ["--rooms", "5"]),
                    ("an address that is none", ["--bind", "300.1.1.1", "--port", "0"])]:
                with self.subTest(name):
                    run = self.run_relay(*args)
                    self.assertEqual(run.returncode, 2, run.stderr)
                    self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                    self.assertTrue(run.stderr.startswith("arena-relay: "), run.stderr)
                    self.assertEqual(run.stdout, "")
        finally:
            relay.stop()
        self.assertTrue(os.access(RELAY, os.X_OK))

    def test_the_longest_name_and_an_ipv6_address(self):
        relay = Relay("--shard", "abcdefgh", bind="::1")
        try:
            self.assertRegex(relay.line, r"^arena-relay: listening on ws://\[::1\]:[0-9]+\n$")

            async def opened():
                async with websockets.connect(relay.url) as socket:
                    await socket.send('{"t":"open"}')
                    return json.loads(await socket.recv())["room"]
            self.assertRegex(asyncio.run(opened()), r"^abcdefgh\.[A-Za-z0-9_-]{22}$")
        finally:
            relay.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
