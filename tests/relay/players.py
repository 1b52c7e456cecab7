"""Two players of one room, as scripts speaking the relay's protocol the way the pages do: each
says whose turn the question its game waits on is (from a script of the whole game: each line,
whose it is and its exchange), each answers its own questions once the room agrees, and a connection lost is joined again with
the player's key, the game going on from the room's lines in the welcome.

A gate can hold a player before it answers line n (gates[n], an asyncio.Event), and each
player tells when it is about to answer line n (at(n)), so that a test can break something at
that moment: a relay killed at the held answer, say."""

import asyncio
import json

import websockets

# A whole game of two Human Wariors: built by the host (every line the host's, no exchange),
# a fight of ten rounds, each the first hero's bonus (the host's) then the second's (the
# guest's), both in the direct exchange, then Exit (the game over: nobody's turn).
SETUP = ["1", "1", "1", "12", "4", "1", "1", "1", "12", "4", "3", "2", "1", "2"]
HOST_BONUS, GUEST_BONUS = ["4", "0", "4", "5"], ["0", "4", "4", "9"]
SESSION = [(text, "host", "") for text in SETUP]
for _round in range(10):
    SESSION += [(HOST_BONUS[_round % 4], "host", "direct"),
                (GUEST_BONUS[_round % 4], "guest", "direct")]
SESSION.append(("4", "host", ""))

# Closes after which a page stops: the room ended, open elsewhere, gone.
FINAL = (4000, 4001, 4004)
# A player's messages at most this often: well inside the relay's allowance of a connection
# (20 a second), as a person typing is.
PACE = 0.06
# Far beyond what a busy machine needs for one message or one reconnection.
TIMEOUT = 120.0


class Ended(Exception):
    """The room ended for this player (a close in FINAL)."""


class Player:
    def __init__(self, url: str, role: str, script=SESSION):
        self.url, self.role, self.script = url, role, script
        self.code = None
        self.key = None
        self.lines = []
        self.held = None
        self.turn = None
        self.errors = []
        self.joins = 0
        self.closed = None
        self.gates = {}
        self._at = {}
        self.opened = asyncio.Event()
        self.last = 0.0
        self.socket = None

    def at(self, n: int) -> asyncio.Event:
        """Set once this player is about to answer line n."""
        return self._at.setdefault(n, asyncio.Event())

    def address(self):
        """This player's end of its connection now (host, port), or None."""
        socket = self.socket
        if socket is None or socket.transport is None:
            return None
        return socket.transport.get_extra_info("sockname")[:2]

    @property
    def done(self) -> bool:
        return len(self.lines) == len(self.script) and self.turn == (len(self.script), "none")

    async def play(self) -> None:
        """To the end of the game, through lost connections; Ended if the room ends."""
        retry = 0.05
        async with asyncio.timeout(TIMEOUT * 5):
            while not self.done:
                address = self.url if self.code is None else f"{self.url}/?room={self.code}"
                try:
                    async with websockets.connect(address, open_timeout=TIMEOUT,
                                                  close_timeout=5, max_size=None) as socket:
                        retry = 0.05
                        await self.connected(socket)
                except websockets.ConnectionClosed as closed:
                    code = closed.rcvd.code if closed.rcvd is not None else 1006
                    if code in FINAL:
                        self.closed = code
                        raise Ended(code) from None
                except (OSError, websockets.InvalidHandshake, asyncio.TimeoutError):
                    # No relay there just now (the balancer has none up): as the page does,
                    # a little later again.
                    await asyncio.sleep(retry)
                    retry = min(retry * 2, 1.0)

    async def connected(self, socket) -> None:
        self.joins += 1
        self.sent = set()
        self.socket = socket
        if self.code is None:
            await socket.send('{"t":"open"}')
        else:
            await socket.send(json.dumps({"t": "join", "room": self.code, "key": self.key}))
        while not self.done:
            message = json.loads(await asyncio.wait_for(socket.recv(), TIMEOUT))
            kind = message.get("t")
            if kind == "welcome":
                self.code, self.key = message["room"], message["key"] or self.key
                self.lines = list(message["lines"])
                self.held = message["held"]
                self.turn = message["turn"] and (message["turn"]["n"], message["turn"]["who"])
                self.opened.set()
            elif kind == "lines":
                n = message["n"]
                if n > len(self.lines):
                    self.errors.append(f"lines from {n}, with {len(self.lines)} had")
                self.lines[n:n + len(message["lines"])] = message["lines"]
                if self.held is not None and len(self.lines) > self.held:
                    self.held = None
            elif kind == "held":
                self.held = message["n"]
            elif kind == "turn":
                self.turn = (message["n"], message["who"])
            elif kind == "error":
                # As the page: whatever of ours was refused, the room's lines are the game.
                self.errors.append(message["why"])
                await socket.close()
                return
            else:
                continue
            await self.act(socket)

    async def act(self, socket) -> None:
        have = len(self.lines)
        if self.role == "host":
            if have > len(self.script):
                self.errors.append(f"{have} lines, the game has {len(self.script)}")
                return
            who, x = ("none", "") if have == len(self.script) else self.script[have][1:]
            if self.turn is None or self.turn[0] != have:
                await self.send(socket, ("ask", have), {"t": "ask", "n": have, "who": who,
                                                        "x": x})
            elif self.turn == (have, "host"):
                await self.answer(socket, have)
                self.lines.append(self.script[have][0] + "\n")
                await self.act(socket)
        else:
            # The guest's page says whose it sees the question its game waits on (with a
            # stand-in for an answer held), and answers its own once the room agrees.
            n = have + (1 if self.held is not None else 0)
            if n > len(self.script):
                self.errors.append(f"{n} lines, the game has {len(self.script)}")
                return
            who, x = ("none", "") if n == len(self.script) else self.script[n][1:]
            await self.send(socket, ("ask", n), {"t": "ask", "n": n, "who": who, "x": x})
            if self.turn == (n, "guest") and who == "guest":
                await self.answer(socket, n)

    async def answer(self, socket, n: int) -> None:
        if ("line", n) in self.sent:
            return
        self.at(n).set()
        if n in self.gates:
            await self.gates[n].wait()
        await self.send(socket, ("line", n),
                        {"t": "line", "n": n, "text": self.script[n][0] + "\n"})

    async def send(self, socket, what, message) -> None:
        if what not in self.sent:
            self.sent.add(what)
            loop = asyncio.get_running_loop()
            await asyncio.sleep(max(0.0, self.last + PACE - loop.time()))
            self.last = loop.time()
            await socket.send(json.dumps(message))


async def game(url: str, gates=None, script=SESSION) -> tuple:
    """A host and a guest of one room, playing it to its end through url: (host, guest) and
    the task that plays them; gates: {(role, n): asyncio.Event}."""
    host, guest = Player(url, "host", script), Player(url, "guest", script)
    for (role, n), gate in (gates or {}).items():
        (host if role == "host" else guest).gates[n] = gate

    async def both():
        hosting = asyncio.create_task(host.play())
        opened = asyncio.create_task(host.opened.wait())
        await asyncio.wait([hosting, opened], return_when=asyncio.FIRST_COMPLETED)
        if not opened.done():
            opened.cancel()
            return await hosting
        guest.code = host.code
        await asyncio.gather(hosting, guest.play())
    return host, guest, asyncio.create_task(both())
