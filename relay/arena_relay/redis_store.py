"""Rooms in Redis, shared by every relay that names the same Redis (--store redis://HOST:PORT):
any relay serves any room, and a relay that stops loses nothing.

Each room is two keys, both tagged with the room's code (one slot of a Redis Cluster):
arena:room:{CODE}, a hash of the room (Room.to_dict() as JSON), its version (a count of its
changes) and a field w:NAME for each relay with a screen in it; and arena:lines:{CODE}, its
lines, one text, only appended to. arena:rooms is a sorted set of every room's code by the
time it was last touched: the count of rooms, and the idle ones.

A change is optimistic: the room as this relay last saw it (or read), the rule applied in
Python (room.py, the same rules as the memory store), then one script that writes the room, its
new lines and its place in arena:rooms, only if the room's version is still the one read, and
sends what the change says to each other relay with a screen in the room; else the script
answers with the room as it is now, and the rule is applied again to that. So every change is
atomic, and changes of a room are in one order.

What a change says goes to each of those relays on its own channel (arena:to:NAME), with the
room's code, its version, the room after it and each message as the screens are sent it (its
JSON made once, by the relay that made the change): a relay decodes only what concerns its own
screens, and the relay that made the change delivers it itself, from what it sent. Each relay
delivers a room's changes to its screens in the order of their versions (a change that comes
before an earlier one waits for it), and keeps the room it was sent for its next change.

A relay that loses Redis (either of its two connections cut, as when Redis restarts) lets go
of every screen it has: each joins again (through the balancer, on this relay or another) and
is welcomed with the room as Redis has it. Messages a screen sends while Redis cannot be
reached are refused with StoreDown, and the screen closed with 1013 (try again later)."""

import asyncio
import json
import secrets
import time
import zlib

from .redis_client import Down, Error, Redis, Script
from .room import Gone, Refused, Room, closing, dumps
from .store import StoreDown

ROOMS = "arena:rooms"
# Rooms a relay found missing (ended, or lost with Redis's data): every relay is told, on this
# channel, for any screen of its own still in one.
GONE = "arena:gone"

# A message on the channel of each relay, but the one named, with a screen in the room (its
# field "w:NAME"): the head of the scripts that tell a room's change.
TELL_OTHERS = """
local function tell_others(room, relay, message)
  local own = 'w:' .. relay
  for _, field in ipairs(redis.call('HKEYS', room)) do
    if string.sub(field, 1, 2) == 'w:' and field ~= own then
      redis.call('PUBLISH', 'arena:to:' .. string.sub(field, 3), message)
    end
  end
end
"""

# The room's change, if its version is still the one read: KEYS room, lines, rooms; ARGV
# version read, the room, lines appended, what the change says, touched, code, this relay's
# name, then the names of relays found dead (their fields dropped).
CHANGE = TELL_OTHERS + """
local v = redis.call('HGET', KEYS[1], 'v')
if not v then return {-1} end
if v ~= ARGV[1] then return {0, v, redis.call('HGET', KEYS[1], 'room')} end
local after = tostring(tonumber(v) + 1)
redis.call('HSET', KEYS[1], 'v', after, 'room', ARGV[2])
if ARGV[3] ~= '' then redis.call('APPEND', KEYS[2], ARGV[3]) end
redis.call('ZADD', KEYS[3], ARGV[5], ARGV[6])
for i = 8, #ARGV do redis.call('HDEL', KEYS[1], 'w:' .. ARGV[i]) end
local message = ARGV[6] .. '\\n' .. after .. '\\n' .. ARGV[2] .. '\\n' .. ARGV[4]
tell_others(KEYS[1], ARGV[7], message)
return {1}
"""

# A relay's first screen in the room: KEYS room; ARGV the relay's name. The room's version and
# state then, from which on every change of it reaches the relay; nothing if there is no room.
WATCH = """
if redis.call('EXISTS', KEYS[1]) == 0 then return false end
redis.call('HSET', KEYS[1], 'w:' .. ARGV[1], '1')
return redis.call('HMGET', KEYS[1], 'v', 'room')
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
# code, the time before which it is idle, what the end says, this relay's name. Each other
# relay with a screen in it is told.
END = TELL_OTHERS + """
local touched = redis.call('ZSCORE', KEYS[3], ARGV[1])
if not touched or tonumber(touched) >= tonumber(ARGV[2]) then return 0 end
local message = ARGV[1] .. '\\n\\n\\n' .. ARGV[3]
tell_others(KEYS[1], ARGV[4], message)
redis.call('DEL', KEYS[1], KEYS[2])
redis.call('ZREM', KEYS[3], ARGV[1])
return 1
"""

SCRIPTS = {"change": Script(CHANGE), "watch": Script(WATCH), "create": Script(CREATE),
           "end": Script(END)}

# Tries of one change against others made at the same moment, before it gives up.
TRIES = 100
# Each relay says it is alive this often (arena:relay:NAME), for this long; a relay not
# heard of for that long is dead, and its connections are let out of their rooms' seats.
HEARTBEAT, ALIVE = 2.0, 10.0
# A change of a room waits at most this long for the earlier ones to reach this relay (they
# always do while its connections last); past it the room's screens join again.
ORDER = 10.0


def down(error: Exception) -> StoreDown:
    """StoreDown, with the cause in a few words (a close's reason is at most 123 bytes)."""
    return StoreDown(f"the store cannot be reached: {error}"[:120])


def keys(code: str) -> list:
    return [f"arena:room:{{{code}}}", f"arena:lines:{{{code}}}", ROOMS]


def encode(out: list, own: str = "") -> tuple:
    """What a change says, for this relay's screens: (to, message), each message's JSON made
    once, a message the relay acts on itself (a close, a welcome) kept as it is; and for the
    other relays' (but what goes to a connection of this relay, whose name begins with own),
    as lines: TO, a tab, a mark (! for a message to act on) and the JSON."""
    local, lines = [], []
    for to, message in out:
        text = dumps(message)
        acted = "close" in message or message.get("t") == "welcome"
        local.append((to, message if acted else text))
        if not own or not to.startswith(own):
            lines.append(f"{to}\t{'!' if acted else ''}{text}")
    return local, "\n".join(lines)


def decode(text: str) -> list:
    out = []
    for line in text.split("\n") if text else ():
        to, _, message = line.partition("\t")
        out.append((to, json.loads(message[1:]) if message.startswith("!") else message))
    return out


class Watched:
    """A room this relay has screens in: how many times watched, the last version delivered
    (None until known), changes come before earlier ones, and who waits on a version."""

    def __init__(self):
        self.count = 0
        self.delivered = None
        self.early = {}
        self.waiting = []


class RedisStore:
    def __init__(self, limits, url: str):
        self.limits = limits
        self.url = url
        # Either connection lost (the command one, or the subscription) is the store lost.
        self.redis = Redis(url, lost=self.lost)
        self.broken = asyncio.Event()
        self.deliver = None
        self.watched = {}
        # The room after the last change this relay delivered: (version, JSON).
        self.known = {}
        # The subscription: this relay's channel and the rooms gone.
        self.reader = None
        self.subscriber = None
        self.up = asyncio.Event()
        self.closing = False
        # This relay's name, and what it knows of the others: name -> (alive, when asked).
        self.name = secrets.token_hex(4)
        self.alive = {}
        self.beating = None
        # Until this relay has said it is alive once (at the start, and after each loss).
        self.fresh = True

    def listen(self, deliver) -> None:
        self.deliver = deliver

    def named(self, name: str) -> None:
        self.name = name

    @property
    def channel(self) -> str:
        return f"arena:to:{self.name}"

    async def beat(self) -> None:
        while not self.closing:
            try:
                was = await self.redis.call("SET", f"arena:relay:{self.name}", "1", "EX",
                                            int(ALIVE), "GET")
                if was is None and not self.fresh:
                    # Not heard of for so long (stopped, or starved of the processor) that
                    # another relay may have let this one's screens out of their rooms and
                    # stopped telling it of their changes: every screen joins again (the
                    # reader lets them go, and subscribes again).
                    self.broken.set()
                self.fresh = False
            except (Down, Error):
                pass
            await asyncio.sleep(HEARTBEAT)

    async def prune(self, room: Room) -> list:
        """Lets the connections of relays that died out of the room's seats (their screens
        join again elsewhere, on connections of their own); the names of those relays."""
        # A connection's id is its relay's name, a dot and a count (server.py).
        names = {c.split(".", 1)[0] for c in (*room.seats.values(), *room.watchers)
                 if c and "." in c}
        names.discard(self.name)
        if not names:
            return []
        now = time.monotonic()
        ask = [n for n in names if n not in self.alive or now - self.alive[n][1] > HEARTBEAT]
        if ask:
            try:
                found = await asyncio.gather(
                    *(self.redis.call("EXISTS", f"arena:relay:{n}") for n in ask))
            except (Down, Error) as e:
                raise down(e) from None
            for n, is_there in zip(ask, found):
                self.alive[n] = (bool(is_there), now)
            if len(self.alive) > 10_000:
                self.alive = {n: a for n, a in self.alive.items() if now - a[1] < ALIVE}
        dead = {n for n in names if not self.alive[n][0]}
        if not dead:
            return []
        room.watchers = [c for c in room.watchers if "." not in c or c.split(".", 1)[0] not in dead]
        for role, conn in room.seats.items():
            if conn and "." in conn and conn.split(".", 1)[0] in dead:
                room.seats[role] = None
        return sorted(dead)

    async def ready(self) -> None:
        """Once the subscription is up: made again whenever it is cut, until the store
        closes."""
        if self.reader is None:
            self.reader = asyncio.create_task(self.read())
        if self.beating is None:
            self.beating = asyncio.create_task(self.beat())
        if not self.up.is_set():
            try:
                await asyncio.wait_for(self.up.wait(), 5.0)
            except asyncio.TimeoutError:
                raise StoreDown("the store cannot be reached: no subscription") from None

    def lost(self, connection) -> None:
        if connection.generation == self.redis.generation:
            self.broken.set()

    async def read(self) -> None:
        retry = 0.05
        while not self.closing:
            try:
                self.subscriber = await self.redis.connect(pushed=self.take)
                self.subscriber.post(("SUBSCRIBE", self.channel, GONE))
                await self.broken.wait()
                retry = 0.05
            except asyncio.CancelledError:
                if self.subscriber is not None:
                    self.subscriber.close()
                raise
            except (Down, Error):
                pass
            self.cut()
            self.subscriber = None
            if self.closing:
                break
            await asyncio.sleep(retry)
            retry = min(retry * 2, 1.0)

    def cut(self) -> None:
        """A connection to Redis lost: what came meanwhile is unknown, so every screen of this
        relay is let go, to join again."""
        self.up.clear()
        self.fresh = True
        self.redis.generation += 1
        self.broken = asyncio.Event()
        if self.subscriber is not None:
            self.subscriber.close()
        if self.redis.connection is not None:
            self.redis.connection.close()
        watched, self.watched = self.watched, {}
        self.known.clear()
        for room in watched.values():
            for _, future in room.waiting:
                if not future.done():
                    future.set_exception(StoreDown("the store cannot be reached"))
                    future.exception()
        for code in watched:
            self.deliver(code, [("all", closing("restart", "the relay lost its store"))])

    def take(self, reply) -> None:
        """A message of the subscription."""
        kind = reply[0]
        if kind == b"subscribe":
            if reply[2] == 2:
                self.up.set()
            return
        if kind != b"message":
            return
        if reply[1] == GONE.encode():
            name, _, code = reply[2].decode().partition("\n")
            if name != self.name:
                self.ended(code, [("all", closing("gone", "the room is gone"))])
            return
        code, v, room, out = reply[2].decode().split("\n", 3)
        if not v:
            # The room ended.
            self.ended(code, decode(out))
            return
        self.arrived(code, int(v), room, out)

    def arrived(self, code: str, v: int, room: str, out) -> None:
        """Change v of the room (out, as lines of the other relays', or as it is delivered),
        delivered once every earlier one is."""
        watched = self.watched.get(code)
        if watched is None or (watched.delivered is not None and v <= watched.delivered):
            return
        watched.early[v] = (room, out)
        self.drain(code, watched)

    def drain(self, code: str, watched: Watched) -> None:
        if watched.delivered is None:
            return
        while watched.delivered + 1 in watched.early:
            v = watched.delivered + 1
            room, out = watched.early.pop(v)
            watched.delivered = v
            self.known[code] = (v, room)
            self.deliver(code, decode(out) if isinstance(out, str) else out)
            if self.watched.get(code) is not watched:
                # Delivering it closed the room's last screens.
                return
        if watched.waiting:
            still = []
            for at, future in watched.waiting:
                if at <= watched.delivered:
                    if not future.done():
                        future.set_result(None)
                else:
                    still.append((at, future))
            watched.waiting = still

    def ended(self, code: str, out: list) -> None:
        """The room is no more for this relay: its screens here told what out says (their
        close)."""
        watched = self.watched.pop(code, None)
        self.known.pop(code, None)
        if watched is None:
            return
        for _, future in watched.waiting:
            if not future.done():
                future.set_result(None)
        self.deliver(code, out)

    async def call(self, script: str, keys_, args):
        try:
            return await SCRIPTS[script](self.redis, keys_, args)
        except (Down, Error) as e:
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
        watched = self.watched.get(code)
        if watched is not None:
            watched.count += 1
            return
        watched = self.watched[code] = Watched()
        watched.count = 1
        try:
            there = await self.call("watch", keys(code)[:1], [self.name])
        except BaseException:
            if self.watched.get(code) is watched:
                watched.count -= 1
                if watched.count <= 0:
                    del self.watched[code]
            raise
        if self.watched.get(code) is not watched:
            # The store was lost meanwhile.
            raise StoreDown("the store cannot be reached")
        if there is None:
            # No such room: the join finds it gone.
            watched.delivered = 0
            return
        v = int(there[0])
        watched.delivered = v
        self.known[code] = (v, there[1].decode())
        for early in [n for n in watched.early if n <= v]:
            del watched.early[early]
        self.drain(code, watched)

    async def unwatch(self, code: str) -> None:
        watched = self.watched.get(code)
        if watched is None:
            return
        watched.count -= 1
        if watched.count > 0:
            return
        del self.watched[code]
        self.known.pop(code, None)
        for _, future in watched.waiting:
            if not future.done():
                future.set_result(None)
        await self.forget(code)

    async def forget(self, code: str) -> None:
        """This relay no more told of the room's changes."""
        try:
            await self.redis.call("HDEL", keys(code)[0], f"w:{self.name}")
        except (Down, Error):
            pass

    async def apply(self, code: str, rule):
        await self.ready()
        room_keys = keys(code)
        known = self.known.get(code) if code in self.watched else None
        try:
            if known is None:
                v, data = await self.redis.call("HMGET", room_keys[0], "v", "room")
                if v is None:
                    await self.gone(code)
                known = (int(v), data.decode())
            for _ in range(TRIES):
                v, data = known
                room = Room.from_dict(json.loads(data), self.limits)
                dead = await self.prune(room)
                outcome = rule(room)
                if outcome.role is not None:
                    text = await self.redis.call("GET", room_keys[1])
                    lines = (text or b"").decode("ascii").splitlines(keepends=True)
                    outcome.welcome = room.welcomed(outcome.role, lines)
                    outcome.out.insert(0, (f"conn:{outcome.conn}", outcome.welcome))
                after = dumps(room.to_dict())
                local, sent = encode(outcome.out, f"conn:{self.name}.")
                done = await SCRIPTS["change"](
                    self.redis, room_keys,
                    [v, after, "".join(outcome.lines), sent, repr(room.touched), code,
                     self.name, *dead])
                if done[0] == 1:
                    await self.delivered(code, v + 1, after, local)
                    return outcome
                if done[0] == -1:
                    await self.gone(code)
                known = (int(done[1]), done[2].decode())
        except (Down, Error) as e:
            raise down(e) from None
        raise StoreDown("the room is changed by too many at once")

    async def delivered(self, code: str, v: int, room: str, out: list) -> None:
        """This relay's own change v, delivered to its screens once the earlier ones are."""
        watched = self.watched.get(code)
        if watched is None:
            return
        self.arrived(code, v, room, out)
        if watched.delivered is not None and watched.delivered >= v:
            return
        future = asyncio.get_running_loop().create_future()
        watched.waiting.append((v, future))
        try:
            await asyncio.wait_for(future, ORDER)
        except asyncio.TimeoutError:
            # An earlier change that never came: the room's screens here join again.
            self.ended(code, [("all", closing("restart", "the relay lost track of the room"))])
            asyncio.ensure_future(self.forget(code))

    async def gone(self, code: str) -> None:
        """The room is not in Redis (ended, or Redis lost it): every relay with a screen in it
        closes them, each told so (4004), and the change is refused."""
        try:
            await self.redis.call("PUBLISH", GONE, f"{self.name}\n{code}")
        except (Down, Error) as e:
            raise down(e) from None
        # This relay's own screens in it, but the one whose change it was (the server has it
        # out of the room before this comes): told after.
        asyncio.get_running_loop().call_soon(
            self.ended, code, [("all", closing("gone", "the room is gone"))])
        raise Gone("no such room")

    async def sweep(self, now: float) -> list:
        try:
            await self.ready()
            before = now - self.limits.idle
            idle = await self.redis.call("ZRANGEBYSCORE", ROOMS, "-inf", f"({before!r}")
            ended = []
            for code in (c.decode() for c in idle):
                out = [("all", closing("idle", "the room was idle too long"))]
                if await self.call("end", keys(code), [code, repr(before), encode(out)[1],
                                                       self.name]):
                    ended.append(code)
                    self.ended(code, out)
            # The rooms this relay has screens in that Redis no longer has (lost with its
            # data): their screens told so.
            watched = list(self.watched)
            if watched:
                there = await asyncio.gather(
                    *(self.redis.call("EXISTS", keys(code)[0]) for code in watched))
                for code, is_there in zip(watched, there):
                    if not is_there and code in self.watched:
                        self.ended(code, [("all", closing("gone", "the room is gone"))])
            return ended
        except (StoreDown, Down, Error):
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
        if self.subscriber is not None:
            self.subscriber.close()
        await self.redis.close()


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
