"""A room's rules, once, whatever keeps the room (a store) and whatever carries its messages
(the server): a room is plain data, each rule a change of it that says what to tell whom.

A room holds the count and the bytes of its lines (the lines themselves are the store's, only
appended to), whose turn it is, at most one host's answer held back, the players' keys, who is
in it (by connection), and the budgets that bound what its players and its joins cost."""

import dataclasses
import json
import secrets

from .limits import Limits
from .protocol import CLOSE, DISPUTED, EXCHANGES, PLAYERS, WHOSE, is_line, is_token


def token() -> str:
    """128 random bits, URL-safe base64 without padding: a room's code, a player's key."""
    return secrets.token_urlsafe(16)


# One encoder for every message (json.dumps with options makes one each time).
ENCODER = json.JSONEncoder(separators=(",", ":"))


def dumps(message: dict) -> str:
    return ENCODER.encode(message)


class Refused(Exception):
    """A message the relay does not take: said back to its sender, never passed on."""


class Gone(Refused):
    """The room is not in the store (ended, or lost by it)."""


@dataclasses.dataclass
class Outcome:
    """What a change of a room says, in order: `out` is [(to, message)], to being "all",
    "host", "guest", "others" (all but the host) or "conn:ID" (one connection); a message
    {"close": CODE, "why": TEXT} closes the connections it goes to. `lines` are appended to the
    room's lines. `reply` goes to the sender alone (an error), `close` closes it.
    A join says the role taken; its welcome (which needs all the room's lines) is made by the
    store, in the same change, with Room.welcomed."""
    out: list = dataclasses.field(default_factory=list)
    lines: list = dataclasses.field(default_factory=list)
    reply: dict | None = None
    close: tuple | None = None
    role: str | None = None
    conn: str | None = None
    welcome: dict | None = None


def closing(code: str, why: str) -> dict:
    return {"close": CLOSE[code], "why": why}


def spend(bucket: list, now: float, rate: float, burst: float, cost: float = 1.0) -> bool:
    """A token bucket [allowance, at]: refilled at `rate` a second up to `burst`; spends `cost`
    if it has it."""
    allowance = min(burst, bucket[0] + max(0.0, now - bucket[1]) * rate)
    bucket[1] = now
    if allowance < cost:
        bucket[0] = allowance
        return False
    bucket[0] = allowance - cost
    return True


class Room:
    """One game's room. Every field is plain data (to_dict/from_dict), so that any store can
    keep it.

    count, size: the room's lines that every screen has (or, while an answer is held, the
    guest and the watchers not yet), and their bytes;
    pending: a host's bonus answer not passed on yet: {n, text, exchange}; passed on at the
    host's next ask, unless that ask is the guest's question of the same exchange, when it is
    held (held true) until the guest has answered it too;
    ask: the question the game waits on, as the host's page said: {n, who, exchange};
    claim: the same question as the guest's page sees it, once the guest's page says whose
    turn it sees (guest_asks): while the guest is in the room, nobody answers a question
    before both pages have said whose it is, and nobody answers one they disagree on, so a
    host's page that claims the guest's question cannot answer it;
    seats: the connection of each player in the room (or None), watchers: the watchers';
    budgets: token buckets [allowance, at] of each player's messages and of the welcomes."""

    FIELDS = ("code", "keys", "count", "size", "pending", "held", "ask", "claim", "guest_asks",
              "said", "seats", "watchers", "budgets", "touched")
    # Fields a room kept before them lacks.
    DEFAULTS = {"claim": None, "guest_asks": False, "said": None}

    def __init__(self, code: str, now: float, limits: Limits):
        self.limits = limits
        self.code = code
        self.keys = {"host": token(), "guest": None}
        self.count = 0
        self.size = 0
        self.pending = None
        self.held = False
        self.ask = None
        self.claim = None
        self.guest_asks = False
        # The index of the question whose turn the screens were told: it stays told.
        self.said = None
        self.seats = {"host": None, "guest": None}
        self.watchers = []
        self.budgets = {"host": [limits.player_burst, now], "guest": [limits.player_burst, now],
                        "welcome": [limits.welcome_burst, now]}
        self.touched = now

    def to_dict(self) -> dict:
        return {name: getattr(self, name) for name in self.FIELDS}

    @classmethod
    def from_dict(cls, data: dict, limits: Limits) -> "Room":
        room = cls.__new__(cls)
        room.limits = limits
        for name in cls.FIELDS:
            setattr(room, name, data[name] if name in data else cls.DEFAULTS[name])
        return room

    # What the room says of itself.
    def settled(self) -> bool:
        """The host's page has said whose the question is, and so has the guest's, if it takes
        part (it says whose turn it sees, and is in the room)."""
        if self.ask is None:
            return False
        if not self.guest_asks or self.seats["guest"] is None or self.said == self.ask["n"]:
            return True
        return self.claim is not None and self.claim["n"] == self.ask["n"]

    def disputed(self) -> bool:
        return self.settled() and self.claim is not None and self.claim["n"] == self.ask["n"] \
            and self.claim != self.ask

    def turn(self):
        """Whose the question is, once settled: "disputed" when the pages disagree."""
        if not self.settled():
            return None
        return {"n": self.ask["n"], "who": DISPUTED if self.disputed() else self.ask["who"]}

    def told(self) -> list:
        """The turn for every screen, once there is one to tell."""
        turn = self.turn()
        if turn is None:
            return []
        self.said = turn["n"]
        return [("all", {"t": "turn", **turn})]

    def peers(self) -> dict:
        return {"t": "peers", "host": self.seats["host"] is not None,
                "guest": self.seats["guest"] is not None, "watchers": len(self.watchers)}

    def expected(self) -> int:
        """The index of the line the game waits on next, as the host's page has it."""
        return self.count + (1 if self.pending is not None else 0)

    def idle(self, now: float) -> bool:
        return now - self.touched > self.limits.idle

    def welcome_cost(self) -> int:
        """About the bytes of a welcome: each line as a JSON string, and the rest."""
        return self.size + 5 * self.count + 300

    def welcomed(self, role: str, lines: list) -> dict:
        """The welcome of a screen joining as `role`, from all the room's lines: the host has
        its own pending answer, the others not."""
        lines = list(lines)
        if role == "host" and self.pending is not None:
            lines.append(self.pending["text"])
        held = self.pending["n"] if self.held and role != "host" else None
        return {"t": "welcome", "room": self.code, "role": role, "key": self.keys.get(role),
                "lines": lines, "held": held, "turn": self.turn(), "idle": self.limits.idle}

    # The changes. Each checks everything before it changes anything.
    def join(self, conn: str, key, now: float) -> Outcome:
        """A screen on connection `conn` joins: with a player's key as that player (its old
        connection, if any, let go at once), else as the guest while there is none, else as a
        watcher while there are seats."""
        if key is not None:
            role = next((r for r in PLAYERS if is_token(key) and self.keys[r] is not None
                         and secrets.compare_digest(key, self.keys[r])), None)
            if role is None:
                raise Refused("that key is no player's of this room")
        elif self.keys["guest"] is None:
            role = "guest"
        elif len(self.watchers) < self.limits.watchers:
            role = "watcher"
        else:
            raise Refused("the room has no more seats for watchers")
        if not spend(self.budgets["welcome"], now, self.limits.welcome_rate,
                     self.limits.welcome_burst, self.welcome_cost()):
            return Outcome(close=(CLOSE["tooMany"], "too many joins of this room: try later"))
        out = []
        if role == "guest" and self.keys["guest"] is None:
            self.keys["guest"] = token()
        if role == "watcher":
            self.watchers.append(conn)
        else:
            old = self.seats[role]
            if old is not None and old != conn:
                out.append((f"conn:{old}", closing("replaced", "the same player joined again")))
            self.seats[role] = conn
        self.touched = now
        out.append(("all", self.peers()))
        return Outcome(out=out, role=role, conn=conn)

    def leave(self, conn: str, role: str) -> Outcome:
        if role == "watcher":
            if conn not in self.watchers:
                return Outcome()
            self.watchers.remove(conn)
        elif self.seats.get(role) == conn:
            unsettled = not self.settled()
            self.seats[role] = None
            if role == "guest" and unsettled and self.settled():
                # The host's question waited on the guest's page, gone: it is the host's word.
                return Outcome(out=[("all", self.peers()), *self.told()])
        else:
            return Outcome()
        return Outcome(out=[("all", self.peers())])

    def take(self, role: str, message: dict, now: float) -> Outcome:
        """A player's ask or line, within the player's budget (whatever connection it is
        on); a refusal is said to the sender alone, and nothing of it is passed on."""
        if role in PLAYERS and not spend(self.budgets[role], now, self.limits.player_rate,
                                         self.limits.player_burst):
            return Outcome(close=(CLOSE["tooMany"], "too many messages"))
        try:
            outcome = self.on_ask(role, message) if message.get("t") == "ask" \
                else self.on_line(role, message)
        except Refused as why:
            return Outcome(reply={"t": "error", "why": str(why)})
        self.touched = now
        return outcome

    def on_ask(self, role: str, message: dict) -> Outcome:
        if role not in PLAYERS:
            raise Refused("only the players' pages say whose turn it is")
        n, who, exchange = message.get("n"), message.get("who"), message.get("x", "")
        if type(n) is not int or not isinstance(who, str) or who not in WHOSE \
                or not isinstance(exchange, str) or exchange not in ("",) + EXCHANGES:
            raise Refused("not a question")
        ask = {"n": n, "who": who, "exchange": exchange}
        if role == "guest":
            return self.on_claim(ask)
        if n != self.expected():
            raise Refused("that is not the question the game waits on")
        if self.ask == ask:
            return Outcome(out=self.told())
        if self.ask is not None:
            raise Refused("the question is said already")
        out, lines = [], []
        if self.pending is not None and not self.held:
            if who == "guest" and exchange and exchange == self.pending["exchange"]:
                self.held = True
                out.append(("others", {"t": "held", "n": self.pending["n"]}))
            else:
                lines.append(self.pending["text"])
                out.append(("others", {"t": "lines", "n": self.pending["n"], "lines": lines[:]}))
                self.append(lines)
                self.pending = None
        self.ask = ask
        if self.claim is not None and self.claim["n"] != n:
            self.claim = None
        out.extend(self.told())
        return Outcome(out=out, lines=lines)

    def on_claim(self, claim: dict) -> Outcome:
        """The guest's page says whose it sees the question its game waits on: for the question
        the room waits on, it settles the turn with the host's word (or disputes it); for any
        other (a page behind, or before the host's answer is passed on), it is nothing."""
        self.guest_asks = True
        if claim["n"] != self.expected():
            return Outcome()
        before = self.turn()
        self.claim = claim
        turn = self.turn()
        if turn is None or (turn == before and self.ask is not None):
            return Outcome(out=[] if turn is None else [("guest", {"t": "turn", **turn})])
        return Outcome(out=self.told())

    def on_line(self, role: str, message: dict) -> Outcome:
        n, text = message.get("n"), message.get("text")
        if not is_line(text):
            raise Refused("a line is one number the game takes and a line end")
        if self.ask is None or type(n) is not int or n != self.ask["n"]:
            raise Refused("the game waits on no such question")
        if not self.settled() or self.disputed() or role != self.ask["who"]:
            raise Refused("it is not your turn")
        pending = 0 if self.pending is None else len(self.pending["text"])
        if self.expected() + 1 > self.limits.lines \
                or self.size + pending + len(text) > self.limits.line_bytes:
            raise Refused("the room holds no more lines")
        exchange = self.ask["exchange"]
        self.ask = self.claim = None
        if role == "host":
            if exchange:
                # Passed on at the host's next ask, or held until the guest's answer.
                self.pending = {"n": n, "text": text, "exchange": exchange}
                return Outcome()
            self.append([text])
            return Outcome(out=[("others", {"t": "lines", "n": n, "lines": [text]})],
                           lines=[text])
        if self.held:
            first, lines = self.pending["n"], [self.pending["text"], text]
            self.pending, self.held = None, False
        else:
            first, lines = n, [text]
        self.append(lines)
        return Outcome(out=[("all", {"t": "lines", "n": first, "lines": lines})], lines=lines)

    def append(self, lines: list) -> None:
        self.count += len(lines)
        self.size += sum(len(line) for line in lines)
