"""The relay's transport: a WebSocket for each screen, its messages handed to the room's rules
through the store, and what the rooms say sent on to the screens.

Nothing a screen does holds up another: each connection has its own queue of messages to
send, bounded in bytes, and its own writer, whose every send is bounded in time; a screen
beyond either bound is let go at once (its connection dropped), and its room goes on."""

import asyncio
import collections
import http
import json
import secrets
import socket as sockets
import time

import websockets
from websockets.frames import OP_TEXT

from .limits import Limits
from .protocol import CLOSE, is_code, is_token
from .room import Gone, Refused, Room, dumps, spend, token
from .store import MemoryStore, StoreDown


class Member:
    """One screen's connection: its socket, its place in a room, its budget of messages, and
    what waits to be sent to it."""

    def __init__(self, socket, conn: str, limits: Limits, clock):
        self.socket = socket
        self.conn = conn
        self.limits = limits
        self.code = None
        self.role = None
        self.welcomed = False
        self.opened = False
        self.budget = [limits.burst, clock()]
        self.queue = collections.deque()
        self.queued = 0
        # A message taken from the queue and not yet written.
        self.sending = False
        # The library's own write of one frame, where it has one (websockets' legacy
        # connection): a message that cannot wait goes out at once through it.
        self.write_now = getattr(socket, "write_frame_sync", None)
        self.ready = asyncio.Event()
        self.gone = False
        self.closed = None
        self.writer = asyncio.create_task(self.write())

    def push(self, text: str) -> None:
        """Queues a message for the screen, or lets the screen go if it is that far behind."""
        if self.gone:
            return
        transport = self.socket.transport
        buffered = transport.get_write_buffer_size() if transport is not None else 0
        behind = self.queued + len(text) + buffered
        if behind > self.limits.queue_bytes:
            self.let_go()
            return
        if buffered == 0 and not self.queue and not self.sending \
                and self.write_now is not None and self.socket.state.name == "OPEN":
            # Nothing before it, and the socket takes it now: written at once, as the writer
            # would (its send would not wait), without waking it.
            self.write_now(True, OP_TEXT, text.encode())
            return
        self.queue.append(text)
        self.queued += len(text)
        self.ready.set()

    async def write(self) -> None:
        try:
            while not self.gone:
                if not self.queue:
                    self.ready.clear()
                    await self.ready.wait()
                    continue
                text = self.queue.popleft()
                self.queued -= len(text)
                self.sending = True
                try:
                    await asyncio.wait_for(self.socket.send(text), self.limits.send_timeout)
                except asyncio.TimeoutError:
                    self.let_go()
                finally:
                    self.sending = False
        except websockets.ConnectionClosed:
            self.gone = True

    def let_go(self) -> None:
        """Drops the connection at once: no closing handshake is waited for."""
        self.gone = True
        self.queue.clear()
        self.ready.set()
        transport = self.socket.transport
        if transport is not None:
            transport.abort()

    def close(self, code: int, why: str) -> None:
        """Closes the connection with `code`, in the background: what waited to be sent is
        dropped, the close is written at once, and the connection dropped if the screen has
        not answered it within the close timeout."""
        if self.gone:
            return
        self.gone = True
        self.queue.clear()
        self.ready.set()
        self.closed = asyncio.create_task(self.closing(code, why))

    async def closing(self, code: int, why: str) -> None:
        try:
            await asyncio.wait_for(self.socket.close(code, why), self.limits.close_timeout)
        except (asyncio.TimeoutError, websockets.WebSocketException, OSError):
            pass
        finally:
            transport = self.socket.transport
            if transport is not None and not self.socket.closed:
                transport.abort()


class Relay:
    def __init__(self, limits: Limits, shard: str = "", store=None, clock=time.monotonic):
        self.limits = limits
        self.prefix = f"{shard}." if shard else ""
        self.clock = clock
        self.store = store if store is not None else MemoryStore(limits)
        self.store.listen(self.deliver)
        # This relay's screens: each room's, and every one.
        self.local = {}
        self.members = set()
        self.name = secrets.token_hex(4)
        self.counter = 0
        # A store shared with other relays is told this relay's name: the connections of a
        # relay that died are then let out of their rooms' seats.
        if hasattr(self.store, "named"):
            self.store.named(self.name)

    def admit(self, path, _headers):
        """websockets' process_request: a connection beyond the limit is refused at once; a
        load balancer's health check (GET /health) is answered."""
        if path == "/health":
            return (http.HTTPStatus.OK, [("Content-Type", "text/plain"), ("Connection", "close")],
                    b"ok\n")
        if self.limits.connections and len(self.members) >= self.limits.connections:
            # websockets writes the status with its phrase: an HTTPStatus, not a number.
            return (http.HTTPStatus.SERVICE_UNAVAILABLE, [("Connection", "close")],
                    b"the relay is full\n")
        return None

    async def serve(self, socket, _path=None):
        self.counter += 1
        member = Member(socket, f"{self.name}.{self.counter}", self.limits, self.clock)
        self.members.add(member)
        raw_socket = socket.transport.get_extra_info("socket") if socket.transport else None
        if raw_socket is not None and self.limits.socket_buffer:
            try:
                raw_socket.setsockopt(sockets.SOL_SOCKET, sockets.SO_SNDBUF,
                                      self.limits.socket_buffer)
            except OSError:
                pass
        try:
            async for raw in socket:
                if member.gone:
                    # Closing: what still comes is read and dropped, or the library, its
                    # queue of messages full, would stop reading before the screen's close.
                    continue
                if not spend(member.budget, self.clock(), self.limits.rate, self.limits.burst):
                    member.close(CLOSE["tooMany"], "too many messages")
                    continue
                try:
                    await self.take(member, raw)
                except Refused as why:
                    member.push(dumps({"t": "error", "why": str(why)}))
                except StoreDown as why:
                    # Nothing of the message was taken: the screen joins again later.
                    member.close(CLOSE["tryLater"], str(why))
        except websockets.ConnectionClosed:
            pass
        finally:
            member.gone = True
            member.ready.set()
            await self.leave(member)
            if member.closed is not None:
                # The handler's end would close the connection itself, with another code.
                await member.closed
            self.members.discard(member)

    async def take(self, member: Member, raw) -> None:
        if not isinstance(raw, str):
            raise Refused("messages are text")
        try:
            message = json.loads(raw)
        except (ValueError, RecursionError):
            raise Refused("not a message") from None
        if not isinstance(message, dict):
            raise Refused("not a message")
        kind = message.get("t")
        if kind == "open" or kind == "join":
            if member.code is not None:
                raise Refused("this connection is in a room already")
            if kind == "open":
                if member.opened:
                    raise Refused("this connection has opened a room already")
                room = Room(self.prefix + token(), self.clock(), self.limits)
                await self.store.create(room)
                member.opened = True
                code, key = room.code, room.keys["host"]
            else:
                code, key = message.get("room"), message.get("key")
                if not is_code(code):
                    raise Refused("no such room")
                if key is not None and not is_token(key):
                    raise Refused("that key is no player's of this room")
            await self.enter(member, code, key)
            return
        if kind not in ("ask", "line"):
            raise Refused("not a message")
        if member.code is None or not member.welcomed:
            raise Refused("open or join a room first")
        now, role = self.clock(), member.role
        outcome = await self.store.apply(member.code, lambda room: room.take(role, message, now))
        self.finish(member, outcome)

    async def enter(self, member: Member, code: str, key) -> None:
        # Among the room's screens before the change, so that its welcome reaches it.
        member.code = code
        screens = self.local.setdefault(code, set())
        if not screens:
            try:
                await self.store.watch(code)
            except StoreDown:
                member.code = None
                if not self.local.get(code):
                    self.local.pop(code, None)
                raise
        screens = self.local.setdefault(code, set())
        screens.add(member)
        now = self.clock()
        try:
            outcome = await self.store.apply(code, lambda room: room.join(member.conn, key, now))
        except Gone as why:
            await self.forget(member)
            if key is None:
                raise
            # A player back to a room the store no longer has: its page stops trying.
            member.push(dumps({"t": "error", "why": str(why)}))
            member.close(CLOSE["gone"], str(why))
            return
        except (Refused, StoreDown):
            await self.forget(member)
            raise
        if outcome.role is None:
            await self.forget(member)
        else:
            member.role = outcome.role
        self.finish(member, outcome)

    def finish(self, member: Member, outcome) -> None:
        if outcome.reply is not None:
            member.push(dumps(outcome.reply))
        if outcome.close is not None:
            member.close(*outcome.close)

    async def forget(self, member: Member) -> None:
        code, member.code = member.code, None
        screens = self.local.get(code)
        if screens is None:
            return
        screens.discard(member)
        if not screens:
            del self.local[code]
            await self.store.unwatch(code)

    async def leave(self, member: Member) -> None:
        code, role = member.code, member.role
        if code is None:
            return
        await self.forget(member)
        if role is not None:
            try:
                await self.store.apply(code, lambda room: room.leave(member.conn, role))
            except (Refused, StoreDown):
                pass

    def deliver(self, code: str, out: list) -> None:
        """What a change of room `code` says, to this relay's screens in it: each message a
        dict, or its JSON made already (a str), the same text sent to every screen."""
        screens = self.local.get(code)
        if not screens:
            return
        # A close to every screen is the room's end for this relay (ended, gone, or the store
        # lost): the store has let go of the room itself.
        ended = False
        for to, message in out:
            if isinstance(message, str):
                text, welcome = message, False
            else:
                text = None if "close" in message else dumps(message)
                welcome = to.startswith("conn:") and message.get("t") == "welcome"
            for member in list(screens):
                if not self.addressed(member, to):
                    continue
                if text is None:
                    screens.discard(member)
                    member.code = None
                    member.close(message["close"], message["why"])
                    ended = ended or to == "all"
                    continue
                if welcome:
                    member.welcomed, member.role = True, message["role"]
                if member.welcomed:
                    member.push(text)
        if not screens:
            self.local.pop(code, None)
            if not ended:
                asyncio.ensure_future(self.store.unwatch(code))

    @staticmethod
    def addressed(member: Member, to: str) -> bool:
        if to == "all":
            return True
        if to == "others":
            return member.role != "host"
        if to.startswith("conn:"):
            return to[5:] == member.conn
        return member.role == to

    async def sweep(self) -> None:
        """Ends the rooms idle for longer than the limit, looking often enough for the limit."""
        while True:
            await asyncio.sleep(min(self.limits.sweep, self.limits.idle / 4))
            await self.store.sweep(self.clock())

    def drop_all(self, sockets=()) -> None:
        """Every connection dropped at once: this relay's screens, and `sockets` (the
        server's, some perhaps still in their opening handshake)."""
        for member in list(self.members):
            member.let_go()
        for socket in list(sockets):
            if socket.transport is not None:
                socket.transport.abort()

