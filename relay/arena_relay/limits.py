"""Every limit of the relay, in one place: the command line's defaults are these."""

import dataclasses


@dataclasses.dataclass(frozen=True)
class Limits:
    """What the relay holds at most, what one connection may cost the others, and how long
    it waits on a screen. Sizes in bytes, times in seconds, rates a second."""

    # Rooms held at once (--max-rooms); one more is refused.
    rooms: int = 10_000
    # A room with no message taken for this long ends (--idle).
    idle: float = 3600.0
    # A room's lines: how many, and their bytes (a long game is about 2,500 lines, 7 KB).
    lines: int = 20_000
    line_bytes: int = 64 * 1024
    # Watchers in a room at once.
    watchers: int = 20
    # Each connection: messages a second and at once (a token bucket), whatever they are.
    rate: float = 20.0
    burst: float = 60.0
    # Each player of a room (whatever connection it is on, so that joining again starts with
    # what was left): the questions and lines it sends a second, and at once (a whole game is
    # about 2 a line, 5,000 for a long one).
    player_rate: float = 20.0
    player_burst: float = 120.0
    # Each room: the bytes of welcomes it sends a second, and at once (a full room's welcome is
    # about 150 KB): joins and rejoins beyond it are closed, to try again later.
    welcome_rate: float = 64 * 1024
    welcome_burst: float = 1024 * 1024
    # Each connection: bytes waiting to go to its screen, and the time one send may take,
    # beyond which it is let go; and the kernel's send buffer for it.
    queue_bytes: int = 256 * 1024
    send_timeout: float = 10.0
    socket_buffer: int = 64 * 1024
    # Connections at once (beyond them a new one is closed at once); 0: from the process's
    # limit of open files, less a margin.
    connections: int = 0
    # How long a closing handshake is waited for before the connection is dropped (the old
    # connection of a player joined again, one closed for its rate), and, at the shutdown, how
    # long the screens have to answer theirs.
    close_timeout: float = 5.0
    shutdown: float = 2.0
    # Messages read from a connection and not yet taken by the relay: beyond them, the relay
    # reads no more from it until it has taken them.
    read_queue: int = 8
    # Between two sweeps for idle rooms, at most.
    sweep: float = 60.0

    def replace(self, **changes) -> "Limits":
        return dataclasses.replace(self, **changes)
