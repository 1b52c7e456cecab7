#!/usr/bin/python3
"""Many relays sharing their rooms in Redis behind HAProxy (relay/arena_many.py: Redis, three
relays and the balancer on free ports of 127.0.0.1, started and stopped here by their process
ids), and what they survive: each case plays a whole game of two players (scripts speaking the
protocol as the pages do, tests/relay/players.py) through the balancer while something breaks,
and both players' games must be the native game's of the game's lines, word for word, with its
exit status.

- a relay killed mid-fight, and the one a player is on at the held answer;
- a relay taken out of service at the balancer: its players move to another;
- every relay killed and started again at once;
- Redis killed mid-game and started again on its append-only file;
- a flood, a screen that never reads and a half-open connection on one relay, while the
  rooms of the others go on;
- a room the store has lost: each player told that it is gone (4004), not asked to try again;
- a dead relay's screens let out of their seats (the room's watchers counted without them);
- a relay stopped past its heartbeat: back, its screens join again;
- one address's connections bounded at the balancer, at once and new ones a minute.

Usage: many_test.py NATIVE_GAME [unittest options]; run by ctest (ctest --preset web)."""

import asyncio
import json
import pathlib
import signal
import socket
import subprocess
import sys
import unittest

import websockets

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parents[1] / "relay"))
import arena_many  # noqa: E402
import players  # noqa: E402

GAME = None
# Far beyond what a busy machine needs for a step of a game.
TIMEOUT = 120.0


def native(lines: list) -> tuple:
    """The native game's text and exit status for these lines."""
    run = subprocess.run([GAME], input="".join(lines).encode(), capture_output=True,
                         timeout=TIMEOUT)
    return run.stdout.decode(), run.returncode


class Many(unittest.IsolatedAsyncioTestCase):
    async def asyncSetUp(self):
        self.many = arena_many.Many(relays=3)
        # Stopped whatever fails after it started, the set-up itself included.
        self.addAsyncCleanup(asyncio.to_thread, self.many.stop)
        await asyncio.to_thread(self.many.start)
        self.expected = native([text + "\n" for text, *_ in players.SESSION])

    async def game(self, *held):
        """A game through the balancer, each player held before the lines named
        (role, n)."""
        self.gates = {at: asyncio.Event() for at in held}
        return await players.game(self.many.url, self.gates)

    async def reach(self, player, n: int) -> None:
        """Once the player is about to answer line n (held there by its gate)."""
        await asyncio.wait_for(player.at(n).wait(), TIMEOUT)

    def go_on(self, role: str, n: int) -> None:
        self.gates[(role, n)].set()

    async def relay_of(self, player) -> int:
        n = await asyncio.to_thread(self.many.balancer.relay_of, player.address())
        self.assertIsNotNone(n, f"the {player.role}'s connection at the balancer")
        return n

    async def finished(self, host, guest, task) -> None:
        """The game played to its end, both players' games the native one."""
        await asyncio.wait_for(task, TIMEOUT * 4)
        for player in (host, guest):
            self.assertEqual(player.errors, [], player.role)
            self.assertEqual(native(player.lines), self.expected, player.role)

    async def forgotten(self, name: str):
        """Waits until the store no longer hears of the relay NAME (its heartbeat lapsed)."""
        client = __import__("redis").Redis(host="127.0.0.1", port=self.many.redis.port)
        try:
            deadline = asyncio.get_running_loop().time() + TIMEOUT
            while await asyncio.to_thread(client.exists, f"arena:relay:{name}"):
                self.assertLess(asyncio.get_running_loop().time(), deadline)
                await asyncio.sleep(0.2)
        finally:
            client.close()

    async def test_a_relay_killed_mid_fight_and_at_the_held_answer(self):
        host, guest, task = await self.game(("host", 18), ("guest", 23))
        # Mid-fight, before the host's bonus of the third round: the host's relay dies.
        await self.reach(host, 18)
        killed = await self.relay_of(host)
        await asyncio.to_thread(self.many.kill, killed)
        self.go_on("host", 18)
        # At the held answer: the host's bonus of the fifth round held back from the guest,
        # whose relay dies as the guest answers.
        await self.reach(guest, 23)
        self.assertEqual(guest.held, 22)
        self.assertNotIn("4\n", guest.lines[22:])
        killed_too = await self.relay_of(guest)
        await asyncio.to_thread(self.many.kill, killed_too)
        self.go_on("guest", 23)
        await self.finished(host, guest, task)
        self.assertGreaterEqual((host.joins, guest.joins), (2, 2))

    async def test_a_relay_taken_out_of_service_its_players_moved_to_another(self):
        host, guest, task = await self.game(("host", 20), ("host", 26))
        await self.reach(host, 20)
        out = await self.relay_of(host)
        await asyncio.to_thread(self.many.take_out, out)
        self.go_on("host", 20)
        # The host's connection let go, it joins again, on another relay.
        await self.reach(host, 26)
        self.assertGreaterEqual(host.joins, 2)
        self.assertNotEqual(await self.relay_of(host), out)
        self.go_on("host", 26)
        await self.finished(host, guest, task)

    async def test_every_relay_started_again_at_once(self):
        host, guest, task = await self.game(("guest", 21))
        await self.reach(guest, 21)

        def all_again():
            for n in range(len(self.many.relays)):
                self.many.kill(n)
            for n in range(len(self.many.relays)):
                self.many.restart(n)
        await asyncio.to_thread(all_again)
        self.go_on("guest", 21)
        await self.finished(host, guest, task)
        self.assertGreaterEqual((host.joins, guest.joins), (2, 2))

    async def test_redis_killed_mid_game_and_started_again_on_its_append_only_file(self):
        host, guest, task = await self.game(("guest", 25))
        # At the held answer (the host's 24 held in Redis only): Redis killed, as a crash.
        await self.reach(guest, 25)
        self.assertEqual(guest.held, 24)

        def crash():
            self.many.redis.process.kill()
            self.many.redis.process.wait()
            self.many.redis.start()
        await asyncio.to_thread(crash)
        self.go_on("guest", 25)
        await self.finished(host, guest, task)
        self.assertGreaterEqual((host.joins, guest.joins), (2, 2))

    async def test_hostile_screens_on_one_relay_while_the_other_rooms_go_on(self):
        games = [await self.game() for _ in range(2)]
        relay = self.many.relays[0]
        url = f"ws://127.0.0.1:{relay.port}"
        # A flood: closed, its room's others untouched.
        flood = await websockets.connect(url)
        await flood.send('{"t":"open"}')
        with self.assertRaises(websockets.ConnectionClosed) as closed:
            for _ in range(10_000):
                await flood.send('{"t":"ask","n":0,"who":"host","x":""}')
            while True:
                await asyncio.wait_for(flood.recv(), TIMEOUT)
        self.assertEqual(closed.exception.code, 1008)
        # A screen that never reads, watching the first game, on a small buffer.
        await games[0][0].opened.wait()
        slow = socket.create_connection(("127.0.0.1", relay.port))
        slow.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        slow_ws = await websockets.connect(url, sock=slow, max_queue=1, read_limit=1024)
        await slow_ws.send(json.dumps({"t": "join", "room": games[0][0].code}))
        # A half-open connection: the handshake made, then nothing ever again.
        half = socket.create_connection(("127.0.0.1", relay.port))
        half.sendall(b"GET / HTTP/1.1\r\nHost: relay\r\nUpgrade: websocket\r\n"
                     b"Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                     b"Sec-WebSocket-Version: 13\r\n\r\n")
        try:
            for host, guest, task in games:
                await self.finished(host, guest, task)
        finally:
            slow_ws.transport.abort()
            half.close()

    async def test_a_room_the_store_lost_is_gone_for_its_players(self):
        host, guest, task = await self.game(("host", 16))
        await self.reach(host, 16)
        redis = __import__("redis")
        client = redis.Redis(host="127.0.0.1", port=self.many.redis.port)
        await asyncio.to_thread(client.flushall)
        client.close()
        self.go_on("host", 16)
        with self.assertRaises(players.Ended):
            await asyncio.wait_for(task, TIMEOUT)
        # Each player, back with its key, is told the room is gone, and stops.
        await asyncio.wait_for(self.closed(host, guest), TIMEOUT)
        self.assertEqual((host.closed, guest.closed), (4004, 4004))

    async def test_a_dead_relays_screens_let_out_of_their_seats(self):
        async def screen(n, message):
            s = await websockets.connect(f"ws://127.0.0.1:{self.many.relays[n].port}")
            await s.send(json.dumps(message))
            return s

        async def peers(s):
            while True:
                m = json.loads(await asyncio.wait_for(s.recv(), TIMEOUT))
                if m["t"] == "peers":
                    return m

        host = await screen(0, {"t": "open"})
        code = json.loads(await asyncio.wait_for(host.recv(), TIMEOUT))["room"]
        watchers = [await screen(1, {"t": "join", "room": code}) for _ in range(2)]
        for w in watchers:
            await peers(w)
        # The watchers' relay dies: once it is not heard of, a watcher joining counts alone.
        name = await asyncio.to_thread(self.watchers_relay)
        await asyncio.to_thread(self.many.kill, 1)
        await self.forgotten(name)
        late = await screen(2, {"t": "join", "room": code})
        told = await peers(late)
        self.assertEqual(told, {"t": "peers", "host": True, "guest": False, "watchers": 1})
        await host.close()
        await late.close()

    async def test_a_relay_stopped_past_its_heartbeat_lets_its_screens_join_again(self):
        host = await websockets.connect(f"ws://127.0.0.1:{self.many.relays[0].port}")
        await host.send(json.dumps({"t": "open"}))
        code = json.loads(await asyncio.wait_for(host.recv(), TIMEOUT))["room"]
        guest = await websockets.connect(f"ws://127.0.0.1:{self.many.relays[1].port}")
        await guest.send(json.dumps({"t": "join", "room": code}))
        self.assertEqual(json.loads(await asyncio.wait_for(guest.recv(), TIMEOUT))["t"],
                         "welcome")
        # The guest's relay stopped until it is not heard of, and a change of the room lets
        # its screens out of it: back, the relay knows it was taken for dead, and its screens
        # join again (1012) rather than wait for news that no longer come to it.
        name = await asyncio.to_thread(self.seats_relay, "guest")
        process = self.many.relays[1].process
        process.send_signal(signal.SIGSTOP)
        try:
            await self.forgotten(name)
            await host.send(json.dumps({"t": "ask", "n": 0, "who": "host", "x": ""}))
            while json.loads(await asyncio.wait_for(host.recv(), TIMEOUT))["t"] != "turn":
                pass
        finally:
            process.send_signal(signal.SIGCONT)
        with self.assertRaises(websockets.ConnectionClosed) as closed:
            while True:
                await asyncio.wait_for(guest.recv(), TIMEOUT)
        self.assertEqual(closed.exception.code, 1012)
        await host.close()

    def seats_relay(self, role: str) -> str:
        """The name of the relay of a room's player, from Redis."""
        client = __import__("redis").Redis(host="127.0.0.1", port=self.many.redis.port)
        try:
            for key in client.scan_iter("arena:room:*"):
                conn = json.loads(client.hget(key, "room"))["seats"][role]
                if conn:
                    return conn.split(".", 1)[0]
        finally:
            client.close()
        raise AssertionError(f"no {role} in any room")

    def watchers_relay(self) -> str:
        """The name of the relay of the room's watchers (their connections' ids begin with
        it), from Redis."""
        client = __import__("redis").Redis(host="127.0.0.1", port=self.many.redis.port)
        try:
            for key in client.scan_iter("arena:room:*"):
                room = json.loads(client.hget(key, "room"))
                for conn in room["watchers"]:
                    return conn.split(".", 1)[0]
        finally:
            client.close()
        raise AssertionError("no watcher in any room")

    async def closed(self, *them) -> None:
        while any(p.closed is None for p in them):
            await asyncio.sleep(0.05)


def children(pid: int) -> set:
    """The processes whose parent is pid."""
    found = set()
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.add(int(stat.parent.name))
    return found


class PerAddress(unittest.IsolatedAsyncioTestCase):
    """The balancer is the guard against one address opening rooms by the thousand: each
    connection opens at most one room, and the balancer bounds each address's connections."""

    async def test_one_addresss_connections_bounded_at_once_and_a_minute(self):
        many = arena_many.Many(relays=1, per_address=(3, 6))
        await asyncio.to_thread(many.start)
        self.addAsyncCleanup(asyncio.to_thread, many.stop)

        async def connect():
            try:
                return await websockets.connect(many.url, open_timeout=TIMEOUT)
            except (websockets.WebSocketException, OSError):
                return None

        async def held(count):
            """Once the balancer counts this many connections of 127.0.0.1 open."""
            deadline = asyncio.get_running_loop().time() + TIMEOUT
            while True:
                table = await asyncio.to_thread(many.balancer.command, "show table screens")
                if f"conn_cur={count}" in table or (count == 0 and "conn_cur" not in table):
                    return
                self.assertLess(asyncio.get_running_loop().time(), deadline, table)
                await asyncio.sleep(0.05)

        sockets = [await connect() for _ in range(3)]
        self.assertNotIn(None, sockets)
        # A fourth at once: refused, before any relay sees it.
        self.assertIsNone(await connect())
        for s in sockets:
            await s.close()
        await held(0)
        # Fewer than three open, but the minute's six (the refused one counted) spent by two.
        more = [await connect() for _ in range(2)]
        self.assertNotIn(None, more)
        self.assertIsNone(await connect())
        for s in more:
            await s.close()


class CommandLine(unittest.IsolatedAsyncioTestCase):
    async def test_serve_many_starts_them_all_and_stops_them_all(self):
        port = arena_many.free_port()
        serve = subprocess.Popen([sys.executable, str(arena_many.HERE / "serve-many"),
                                  "--relays", "2", "--port", str(port)],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            line = await asyncio.to_thread(serve.stdout.readline)
            self.assertEqual(line, f"arena-relay: listening on ws://127.0.0.1:{port}\n")
            started = children(serve.pid)
            # Redis, two relays, the balancer.
            self.assertEqual(len(started), 4, started)
            host, guest, task = await players.game(line.split()[-1])
            await asyncio.wait_for(task, TIMEOUT * 4)
            self.assertEqual(native(host.lines), native(guest.lines))
            self.assertEqual(len(host.lines), len(players.SESSION))
        finally:
            serve.terminate()
            status = await asyncio.to_thread(serve.wait, TIMEOUT)
            serve.stdout.close()
        self.assertEqual(status, 0)
        self.assertEqual({pid for pid in started if pathlib.Path(f"/proc/{pid}").exists()},
                         set())

    def test_a_store_that_is_not_one_is_said_in_one_line(self):
        for store in ["redis://x", "redis://127.0.0.1:99999", "http://127.0.0.1:6379",
                      "redis://127.0.0.1:6379,", "redis://a b:1",
                      # No Redis there: said at the start, not at the first room.
                      f"redis://127.0.0.1:{arena_many.free_port()}",
                      f"redis://:secret@127.0.0.1:{arena_many.free_port()}"]:
            run = subprocess.run([sys.executable, str(arena_many.RELAY), "--port", "0",
                                  "--store", store], capture_output=True, text=True,
                                 timeout=TIMEOUT)
            self.assertEqual((run.returncode, run.stdout, run.stderr.count("\n")),
                             (2, "", 1), (store, run.stderr))
            self.assertNotIn("secret", run.stderr)


if __name__ == "__main__":
    GAME = sys.argv.pop(1)
    unittest.main(verbosity=2)
