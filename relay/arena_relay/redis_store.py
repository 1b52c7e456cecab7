"""Rooms in Redis, shared by every relay that names the same Redis (--store redis://HOST:PORT):
any relay serves any room, and a relay that stops loses nothing.

Each room is two keys, both tagged with the room's code (one slot of a Redis Cluster):
arena:room:{CODE}, a hash of the room (Room.to_dict() as JSON) and its version (a count of its
changes), and arena:lines:{CODE}, its lines, one text, only appended to. arena:rooms is a sorted
set of every room's code by the time it was last touched: the count of rooms, and the idle ones.

A change is optimistic: the room as this relay last saw it (or read), the rule applied in
Python (room.py, the same rules as the memory store), then one script that writes the room, its
new lines and its place in arena:rooms and publishes what the change says, only if the room's
version is still the one read; else the script answers with the room as it is now, and the rule
is applied again to that. So every change is atomic, and changes of a room are in one order.

What a change says goes out on the room's channel (arena:room:CODE) with its version and the
room after it: every relay with a screen in the room subscribes to the channel and delivers
the messages to its screens, in the order Redis published them, and keeps the room it was sent
for its next change. A relay's own change returns once its messages have come back on the
channel, as the memory store's do.

A relay that loses Redis (its subscription cut, as when Redis restarts) lets go of every screen
it has: each joins again (through the balancer, on this relay or another) and is welcomed with
the room as Redis has it. Messages a screen sends while Redis cannot be reached are refused
with StoreDown, and the screen closed with 1013 (try again later)."""

import asyncio
import json
import time
import zlib

import redis.asyncio as aioredis
import redis.exceptions

from .room import Gone, Refused, Room, closing, dumps
from .store import StoreDown

ROOMS = "arena:rooms"

# The room's change, if its version is still the one read: KEYS room, lines, rooms;
# ARGV version read, the room, lines appended, channel, message, touched, code.
CHANGE = """
local v = redis.call('HGET', KEYS[1], 'v')
if not v then return {-1} end
if v ~= ARGV[1] then return {0, v, redis.call('HGET', KEYS[1], 'room')} end
redis.call('HSET', KEYS[1], 'v', tostring(tonumber(v) + 1), 'room', ARGV[2])
if ARGV[3] ~= '' then redis.call('APPEND', KEYS[2], ARGV[3]) end
redis.call('ZADD', KEYS[3], ARGV[6], ARGV[7])
redis.call('PUBLISH', ARGV[4], ARGV[5])
return {1}
"""

# A new room, within the limit of rooms: KEYS room, lines, rooms; ARGV the room, limit,
# touched, code.
CREATE = """
if redis.call('ZCARD', KEYS[3]) >= tonumber(ARGV[2]) then return 0 end
if redis.call('EXISTS', KEYS[1]) == 1 then return -1 end
redis.call('HSET', KEYS[1], 'v', '1', 'room', ARGV[1])
redis.call('SET', KEYS[2], '')
redis.call('ZADD', KEYS[3], ARGV[3], ARGV[4])
return 1
"""

# A room ended if it is still idle (touched before ARGV[2]): KEYS room, lines, rooms; ARGV
# code, the time before which it is idle, channel, message.
END = """
local touched = redis.call('ZSCORE', KEYS[3], ARGV[1])
if not touched or tonumber(touched) >= tonumber(ARGV[2]) then return 0 end
redis.call('DEL', KEYS[1], KEYS[2])
redis.call('ZREM', KEYS[3], ARGV[1])
redis.call('PUBLISH', ARGV[3], ARGV[4])
return 1
"""

# Tries of one change against others made at the same moment, before it gives up.
TRIES = 100
# Connections of a relay to one Redis for its commands (its subscription has one more).
CONNECTIONS = 64
# Each relay says it is alive this often (arena:relay:NAME), for this long; a relay not
# heard of for that long is dead, and its connections are let out of their rooms' seats.
HEARTBEAT, ALIVE = 2.0, 10.0


def down(error: Exception) -> StoreDown:
    """StoreDown, with the cause in a few words (a close's reason is at most 123 bytes)."""
    return StoreDown(f"the store cannot be reached: {error}"[:120])


def keys(code: str) -> list:
    return [f"arena:room:{{{code}}}", f"arena:lines:{{{code}}}", ROOMS]


def channel(code: str) -> str:
    return f"arena:room:{code}"


class RedisStore:
    def __init__(self, limits, url: str):
        self.limits = limits
        self.url = url
        # A few connections, each command waiting for a free one: however many screens a
        # relay has, Redis sees a handful of clients from it.
        pool = aioredis.BlockingConnectionPool.from_url(url, max_connections=CONNECTIONS,
                                                        timeout=20, socket_connect_timeout=5)
        self.redis = aioredis.Redis(connection_pool=pool)
        self.scripts = {name: self.redis.register_script(text)
                        for name, text in (("change", CHANGE), ("create", CREATE),
                                           ("end", END))}
        self.deliver = None
        # Rooms this relay has screens in (how many times watched), and what it knows of each:
        # the last version delivered, the room after it (JSON), who waits on a version.
        self.watching = {}
        self.known = {}
        self.delivered = {}
        self.waiting = {}
        # The subscription: each room's, done once Redis has confirmed it.
        self.pubsub = None
        self.subscribed = {}
        self.reader = None
        self.up = asyncio.Event()
        self.closing = False
        # This relay's name, and what it knows of the others: name -> (alive, when asked).
        self.name = None
        self.alive = {}
        self.beating = None

    def listen(self, deliver) -> None:
        self.deliver = deliver

    def named(self, name: str) -> None:
        self.name = name

    async def beat(self) -> None:
        while not self.closing:
            try:
                await self.redis.set(f"arena:relay:{self.name}", "1", ex=int(ALIVE))
            except (redis.exceptions.RedisError, OSError):
                pass
            await asyncio.sleep(HEARTBEAT)

    async def prune(self, room: Room) -> None:
        """Lets the connections of relays that died out of the room's seats (their screens
        join again elsewhere, on connections of their own)."""
        # A connection's id is its relay's name, a dot and a count (server.py).
        conns = [c for c in [*room.seats.values(), *room.watchers] if c and "." in c]
        names = {c.split(".", 1)[0] for c in conns} - {self.name}
        if not names:
            return
        now = time.monotonic()
        ask = [n for n in names if n not in self.alive or now - self.alive[n][1] > HEARTBEAT]
        if ask:
            try:
                async with self.redis.pipeline(transaction=False) as pipe:
                    for n in ask:
                        pipe.exists(f"arena:relay:{n}")
                    found = await pipe.execute()
            except (redis.exceptions.RedisError, OSError) as e:
                raise down(e) from None
            for n, is_there in zip(ask, found):
                self.alive[n] = (bool(is_there), now)
            if len(self.alive) > 10_000:
                self.alive = {n: a for n, a in self.alive.items() if now - a[1] < ALIVE}
        dead = {n for n in names if not self.alive[n][0]}
        if not dead:
            return
        room.watchers = [c for c in room.watchers if "." not in c or c.split(".", 1)[0] not in dead]
        for role, conn in room.seats.items():
            if conn and "." in conn and conn.split(".", 1)[0] in dead:
                room.seats[role] = None

    async def ready(self) -> None:
        """Once the subscription is up: made again whenever it is cut, until the store
        closes."""
        if self.reader is None:
            self.reader = asyncio.create_task(self.read())
        if self.beating is None and self.name is not None:
            self.beating = asyncio.create_task(self.beat())
        if not self.up.is_set():
            try:
                await asyncio.wait_for(self.up.wait(), 5.0)
            except asyncio.TimeoutError:
                raise StoreDown("the store cannot be reached: no subscription") from None

    async def read(self) -> None:
        retry = 0.05
        while not self.closing:
            self.pubsub = self.redis.pubsub()
            try:
                # Subscribed to a channel of its own first: the connection is made and kept.
                await self.pubsub.subscribe(f"arena:relay:{id(self)}:{time.time()}")
                self.up.set()
                retry = 0.05
                while True:
                    message = await self.pubsub.parse_response(block=True)
                    self.take(message)
            except asyncio.CancelledError:
                raise
            except Exception:  # noqa: BLE001 - any fault of the connection: all begun again
                pass
            self.cut()
            if self.closing:
                break
            await asyncio.sleep(retry)
            retry = min(retry * 2, 1.0)

    def cut(self) -> None:
        """The subscription lost: what came meanwhile is unknown, so every screen of this
        relay is let go, to join again."""
        self.up.clear()
        pubsub, self.pubsub = self.pubsub, None
        if pubsub is not None:
            asyncio.ensure_future(self.quietly(pubsub.reset()))
        for future in self.subscribed.values():
            if not future.done():
                future.set_exception(StoreDown("the store cannot be reached"))
                future.exception()
        self.subscribed.clear()
        for waiters in self.waiting.values():
            for _, future in waiters:
                if not future.done():
                    future.set_exception(StoreDown("the store cannot be reached"))
                    future.exception()
        self.waiting.clear()
        self.known.clear()
        self.delivered.clear()
        for code in list(self.watching):
            self.deliver(code, [("all", closing("restart", "the relay lost its store"))])
        self.watching.clear()

    @staticmethod
    async def quietly(awaitable) -> None:
        try:
            await awaitable
        except Exception:  # noqa: BLE001 - a connection already gone
            pass

    def take(self, response) -> None:
        kind = response[0]
        kind = kind.decode() if isinstance(kind, bytes) else kind
        name = response[1].decode() if isinstance(response[1], bytes) else response[1]
        if not name.startswith("arena:room:"):
            return
        code = name[len("arena:room:"):]
        if kind == "subscribe":
            future = self.subscribed.get(code)
            if future is not None and not future.done():
                future.set_result(None)
            return
        if kind != "message":
            return
        change = json.loads(response[2])
        v = change["v"]
        if v is None:
            # The room ended.
            self.delivered.pop(code, None)
            self.known.pop(code, None)
        else:
            if v <= self.delivered.get(code, 0):
                return
            self.delivered[code] = v
            self.known[code] = (v, change["room"])
        if code in self.watching:
            self.deliver(code, [tuple(item) for item in change["out"]])
        waiters = self.waiting.get(code)
        if waiters:
            still = []
            for at, future in waiters:
                if v is None or (at is not None and at <= v):
                    if not future.done():
                        future.set_result(None)
                else:
                    still.append((at, future))
            if still:
                self.waiting[code] = still
            else:
                del self.waiting[code]

    async def call(self, script: str, keys_, args):
        try:
            return await self.scripts[script](keys=keys_, args=args)
        except (redis.exceptions.ConnectionError, redis.exceptions.TimeoutError, OSError) as e:
            raise down(e) from None

    async def create(self, room: Room) -> None:
        await self.ready()
        made = await self.call("create", keys(room.code),
                               [dumps(room.to_dict()), self.limits.rooms, repr(room.touched),
                                room.code])
        if made == 0:
            raise Refused("the relay holds no more rooms")
        if made == -1:
            raise Refused("that room is open already")

    async def watch(self, code: str) -> None:
        await self.ready()
        self.watching[code] = self.watching.get(code, 0) + 1
        future = self.subscribed.get(code)
        if future is None:
            future = asyncio.get_running_loop().create_future()
            self.subscribed[code] = future
            try:
                await self.pubsub.subscribe(channel(code))
            except Exception:  # noqa: BLE001 - the connection cut: the reader begins again
                raise StoreDown("the store cannot be reached") from None
        try:
            await asyncio.wait_for(asyncio.shield(future), 10.0)
        except asyncio.TimeoutError:
            raise StoreDown("the store does not answer") from None

    async def unwatch(self, code: str) -> None:
        left = self.watching.get(code, 0) - 1
        if left > 0:
            self.watching[code] = left
            return
        self.watching.pop(code, None)
        self.known.pop(code, None)
        self.delivered.pop(code, None)
        if self.subscribed.pop(code, None) is not None and self.pubsub is not None:
            try:
                await self.pubsub.unsubscribe(channel(code))
            except Exception:  # noqa: BLE001 - cut: nothing is subscribed any more
                pass

    async def apply(self, code: str, rule):
        await self.ready()
        room_keys = keys(code)
        known = self.known.get(code)
        if known is None:
            try:
                v, data = await self.redis.hmget(room_keys[0], ["v", "room"])
            except (redis.exceptions.ConnectionError, redis.exceptions.TimeoutError,
                    OSError) as e:
                raise down(e) from None
            if v is None:
                await self.gone(code)
            known = (int(v), data)
        for _ in range(TRIES):
            v, data = known
            room = Room.from_dict(json.loads(data), self.limits)
            await self.prune(room)
            outcome = rule(room)
            if outcome.role is not None:
                try:
                    text = await self.redis.get(room_keys[1])
                except (redis.exceptions.ConnectionError, redis.exceptions.TimeoutError,
                        OSError) as e:
                    raise down(e) from None
                lines = (text or b"").decode("ascii").splitlines(keepends=True)
                outcome.welcome = room.welcomed(outcome.role, lines)
                outcome.out.insert(0, (f"conn:{outcome.conn}", outcome.welcome))
            after = dumps(room.to_dict())
            change = dumps({"v": v + 1, "room": after, "out": outcome.out})
            done = await self.call("change", room_keys,
                                   [v, after, "".join(outcome.lines), channel(code),
                                    change, repr(room.touched), code])
            if done[0] == 1:
                if code in self.watching:
                    await self.delivery(code, v + 1)
                return outcome
            if done[0] == -1:
                await self.gone(code)
            known = (int(done[1]), done[2])
        raise StoreDown("the room is changed by too many at once")

    async def gone(self, code: str) -> None:
        """The room is not in Redis (ended, or Redis lost it): every relay with a screen in it
        closes them, each told so (4004), and the change is refused."""
        message = dumps({"v": None, "room": None,
                         "out": [("all", closing("gone", "the room is gone"))]})
        try:
            await self.redis.publish(channel(code), message)
        except (redis.exceptions.ConnectionError, redis.exceptions.TimeoutError, OSError) as e:
            raise down(e) from None
        raise Gone("no such room")

    async def delivery(self, code: str, v) -> None:
        """Once this relay has delivered version v of the room (its own change back), or with
        v None, the room's end."""
        if v is not None and self.delivered.get(code, 0) >= v:
            return
        future = asyncio.get_running_loop().create_future()
        self.waiting.setdefault(code, []).append((v, future))
        await future

    async def sweep(self, now: float) -> list:
        try:
            await self.ready()
            before = now - self.limits.idle
            idle = await self.redis.zrangebyscore(ROOMS, "-inf", f"({before!r}")
            ended = []
            for code in (c.decode() for c in idle):
                message = dumps({"v": None, "room": None,
                                 "out": [("all", closing("idle", "the room was idle too long"))]})
                if await self.call("end", keys(code), [code, repr(before), channel(code),
                                                       message]):
                    ended.append(code)
                    if code in self.watching:
                        await self.delivery(code, None)
            # The rooms this relay has screens in that Redis no longer has (lost with its
            # data): their screens told so.
            watched = list(self.watching)
            if watched:
                async with self.redis.pipeline(transaction=False) as pipe:
                    for code in watched:
                        pipe.exists(keys(code)[0])
                    there = await pipe.execute()
                for code, is_there in zip(watched, there):
                    if not is_there and code in self.watching:
                        self.deliver(code, [("all", closing("gone", "the room is gone"))])
            return ended
        except (StoreDown, redis.exceptions.ConnectionError, OSError):
            return []

    async def close(self) -> None:
        self.closing = True
        if self.beating is not None:
            self.beating.cancel()
        if self.reader is not None:
            self.reader.cancel()
            try:
                await self.reader
            except (asyncio.CancelledError, Exception):  # noqa: BLE001
                pass
        if self.pubsub is not None:
            await self.quietly(self.pubsub.reset())
        await self.quietly(self.redis.close())


class ShardedStore:
    """Rooms spread over several Redis, each room in one by its code (a hash of it), as a
    Redis Cluster spreads keys by their slot; the limit of rooms holds for each Redis (a hash
    spreads rooms unevenly, so a share of it would refuse rooms with others' room to spare).
    Every relay names the same Redis in the same order."""

    def __init__(self, limits, urls: list):
        self.shards = [RedisStore(limits, url) for url in urls]

    def of(self, code: str) -> RedisStore:
        return self.shards[zlib.crc32(code.encode()) % len(self.shards)]

    def listen(self, deliver) -> None:
        for shard in self.shards:
            shard.listen(deliver)

    def named(self, name: str) -> None:
        for shard in self.shards:
            shard.named(name)

    async def ready(self) -> None:
        for shard in self.shards:
            await shard.ready()

    async def create(self, room: Room) -> None:
        await self.of(room.code).create(room)

    async def watch(self, code: str) -> None:
        await self.of(code).watch(code)

    async def unwatch(self, code: str) -> None:
        await self.of(code).unwatch(code)

    async def apply(self, code: str, rule):
        return await self.of(code).apply(code, rule)

    async def sweep(self, now: float) -> list:
        ended = []
        for shard in self.shards:
            ended += await shard.sweep(now)
        return ended

    async def close(self) -> None:
        for shard in self.shards:
            await shard.close()


def store(limits, text: str):
    """The store that --store names: one Redis, or several, separated by commas."""
    urls = text.split(",")
    return RedisStore(limits, urls[0]) if len(urls) == 1 else ShardedStore(limits, urls)
