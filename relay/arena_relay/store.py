"""Where rooms are kept. The room's rules (room.py) are the same whatever the store; a store
makes each change atomic, keeps the lines, and carries what a change says to every relay with
a screen in the room.

A store's face, in the order the server calls it:

    store.listen(deliver)        once: deliver(code, out) is called with each change's `out`
                                 ([(to, message)]), for every room this relay watches, in the
                                 order the changes were made
    await store.create(room)     a new room (Room(code, now, limits)); Refused when the store
                                 holds its limit of rooms
    await store.watch(code)      before this relay's first screen joins the room
    await store.apply(code, rule)
                                 atomically: the room, rule(room) -> Outcome, the outcome's lines
                                 appended, the room kept, then the outcome's `out` delivered;
                                 for a join (outcome.role set) the welcome is made in the same
                                 change (room.welcomed(role, lines)) and delivered first, to
                                 the joining connection ("conn:" + outcome.conn). Gone("no such
                                 room") when it is gone; a rule that raises changes nothing.
                                 StoreDown, from any of them, when the store cannot be reached
                                 just now.
    await store.unwatch(code)    after this relay's last screen left the room (but not after a
                                 close the store delivered to "all" of the room: the room's end
                                 for this relay, which the store has let go of itself)
    await store.sweep(now)       ends the rooms idle at `now`: each told {"close": 4000}
    await store.close()          at the end

The in-memory store below is the default: one relay, its rooms in its own memory."""

from .room import Gone, Outcome, Refused, Room, closing


class StoreDown(Exception):
    """The store cannot be reached just now: the screen is closed, to try again later."""


class MemoryStore:
    def __init__(self, limits):
        self.limits = limits
        self.rooms = {}
        # Each room's lines, one text: a line is a few bytes, far less than a str of its own.
        self.texts = {}
        self.deliver = None

    def listen(self, deliver) -> None:
        self.deliver = deliver

    async def create(self, room: Room) -> None:
        if len(self.rooms) >= self.limits.rooms:
            raise Refused("the relay holds no more rooms")
        self.rooms[room.code] = room
        self.texts[room.code] = bytearray()

    async def watch(self, code: str) -> None:
        pass

    async def unwatch(self, code: str) -> None:
        pass

    async def apply(self, code: str, rule) -> Outcome:
        room = self.rooms.get(code)
        if room is None:
            raise Gone("no such room")
        outcome = rule(room)
        text = self.texts[code]
        for line in outcome.lines:
            text += line.encode("ascii")
        if outcome.role is not None:
            outcome.welcome = room.welcomed(outcome.role, self.lines(code))
            outcome.out.insert(0, (f"conn:{outcome.conn}", outcome.welcome))
        self.deliver(code, outcome.out)
        return outcome

    def lines(self, code: str) -> list:
        text = self.texts[code].decode("ascii")
        return text.splitlines(keepends=True)

    async def sweep(self, now: float) -> list:
        ended = [code for code, room in self.rooms.items() if room.idle(now)]
        for code in ended:
            del self.rooms[code]
            del self.texts[code]
            self.deliver(code, [("all", closing("idle", "the room was idle too long"))])
        return ended

    async def close(self) -> None:
        pass

