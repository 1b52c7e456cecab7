#!/usr/bin/python3
"""The relay's own tests: relay/arena-relay started on 127.0.0.1 on a free port, spoken to by
WebSocket clients as the pages would (python3-websockets).

Rooms and roles, whose turn it is, the host's answer held until the guest has answered the same
exchange, the catch-up of a player back on a new connection, and hostile input: each refused
and never passed on, the relay going on for everyone else.

Usage: relay_test.py [unittest options]; run by ctest (ctest --preset web)."""

import asyncio
import json
import os
import pathlib
import subprocess
import sys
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
            await s.send(t="ask", n=1, who=s is guest and "guest" or "host")
            self.assertEqual((await s.next())["why"], "only the host's page says whose turn it is")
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


class CommandLine(unittest.TestCase):
    def test_bind_and_port(self):
        # A port taken: said in one line, status 2.
        relay = Relay()
        try:
            port = relay.url.rsplit(":", 1)[1]
            run = subprocess.run([sys.executable, str(RELAY), "--port", port],
                                 capture_output=True, text=True, timeout=TIMEOUT)
            self.assertEqual(run.returncode, 2)
            self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
            self.assertTrue(run.stderr.startswith("arena-relay: "), run.stderr)
        finally:
            relay.stop()
        self.assertTrue(os.access(RELAY, os.X_OK))
        for name in ["", "B2", "a.b", "toolongname", "a b"]:
            run = subprocess.run([sys.executable, str(RELAY), "--shard", name],
                                 capture_output=True, text=True, timeout=TIMEOUT)
            self.assertEqual(run.returncode, 2, name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
