"""The relay's command line: its options (defaults from Limits), checked before anything
starts; then the relay listens until SIGINT or SIGTERM."""

import argparse
import asyncio
import logging
import math
import re
import resource
import signal
import sys
import time

import websockets

from . import loops
from .limits import Limits
from .protocol import MAX_MESSAGE, SHARD, is_shard
from .server import Relay
from .store import StoreDown

NAME = "arena-relay"


class Parser(argparse.ArgumentParser):
    def error(self, message):
        # One line, status 2.
        print(f"{NAME}: {message}", file=sys.stderr)
        sys.exit(2)


def port(text: str) -> int:
    value = whole(text)
    if value > 65535:
        raise argparse.ArgumentTypeError(f"{text!r} is not a port (0 to 65535)")
    return value


def integer(text: str) -> int:
    try:
        return int(text, 10)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None


def whole(text: str) -> int:
    value = integer(text)
    if value < 0:
        raise argparse.ArgumentTypeError(f"{text!r} is below 0")
    return value


def at_least_one(text: str) -> int:
    value = integer(text)
    if value < 1:
        raise argparse.ArgumentTypeError(f"{text!r} is below 1")
    return value


def seconds(text: str) -> float:
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number of seconds") from None
    # Below a second the sweep for idle rooms (a quarter of it) would keep the relay busy.
    if not math.isfinite(value) or value < 1 or value > 10 * 365 * 86400:
        raise argparse.ArgumentTypeError(f"{text!r} is not a time of 1 s to 10 years (seconds)")
    return value


def shard(text: str) -> str:
    if not is_shard(text):
        raise argparse.ArgumentTypeError(
            f"{text!r} is not a relay's name for a room's code ({SHARD.pattern})")
    return text


def store_url(text: str) -> str:
    """redis://HOST:PORT (redis://:PASSWORD@HOST:PORT for a Redis with requirepass), or
    several of them separated by commas (rooms spread over them)."""
    for one in text.split(","):
        match = re.fullmatch(
            r"redis://(?:[A-Za-z0-9._~-]*:[A-Za-z0-9._~-]+@)?"
            r"([A-Za-z0-9.-]+|\[[0-9A-Fa-f:]+\]):([0-9]{1,5})(/[0-9]{1,2})?", one)
        if match is None or not 1 <= int(match.group(2)) <= 65535:
            raise argparse.ArgumentTypeError(f"{one.split('@')[-1]!r} is not redis://HOST:PORT")
    if len(text.split(",")) > 64:
        raise argparse.ArgumentTypeError("at most 64 Redis")
    return text


def parse(argv, limits: Limits):
    parser = Parser(prog=NAME, description="The relay between two screens of one game.")
    parser.add_argument("--bind", default="127.0.0.1",
                        help="the address to listen on (default 127.0.0.1: this machine only)")
    parser.add_argument("--port", type=port, default=8765,
                        help="the port to listen on (default 8765; 0 for any free one)")
    parser.add_argument("--max-rooms", type=at_least_one, default=limits.rooms,
                        help=f"rooms held at most (default {limits.rooms})")
    parser.add_argument("--idle", type=seconds, default=limits.idle,
                        help="seconds after which a room with no message ends "
                        f"(default {limits.idle:g})")
    parser.add_argument("--store", default=None, type=store_url,
                        help="redis://HOST:PORT: rooms kept in that Redis, shared by every "
                        "relay that names it; several, separated by commas: the rooms spread "
                        "over them by their code (default: in this relay's memory)")
    parser.add_argument("--shard", default=None, type=shard,
                        help="this relay's name among several, before each room's code and a "
                        "dot, for a load balancer to route by (1 to 8 of a-z and 0-9)")
    return parser.parse_args(argv)


class Quiet(logging.Handler):
    """The libraries' complaints (a handshake cut short, no file descriptor left for a
    connection) as one line each: the same complaint (its numbers aside) at most once every
    `every` seconds, and at most `most` lines in that time in all, so that a storm of them
    never floods the relay's standard error."""

    def __init__(self, every: float = 10.0, most: int = 5):
        super().__init__(logging.WARNING)
        self.every, self.most = every, most
        self.said = {}
        self.window = (-math.inf, 0)

    def emit(self, record):
        try:
            text = record.getMessage()
            if record.exc_info and record.exc_info[1] is not None:
                text += f": {record.exc_info[1]}"
        except Exception:  # a record that cannot even be written is dropped
            return
        text = " ".join(text.split())[:300]
        kind = re.sub(r"0x[0-9a-f]+|[0-9]+", "#", text)[:100]
        now = time.monotonic()
        start, count = self.window
        if now - start >= self.every:
            start, count = now, 0
        if count >= self.most or now - self.said.get(kind, -math.inf) < self.every:
            self.window = (start, count)
            return
        if len(self.said) > 1000:
            self.said.clear()
        self.said[kind] = now
        self.window = (start, count + 1)
        print(f"{NAME}: {text}", file=sys.stderr, flush=True)


def quiet() -> None:
    handler = Quiet()
    for name in ("websockets", "asyncio"):
        logger = logging.getLogger(name)
        logger.handlers[:] = [handler]
        logger.propagate = False
        logger.setLevel(logging.WARNING)


def connections(limits: Limits) -> Limits:
    """The connections at once: given, or the open files the process may have, less a margin
    for its own; the soft limit raised to the hard one first."""
    if limits.connections:
        return limits
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    try:
        if hard == resource.RLIM_INFINITY or hard > soft:
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
            soft = hard
    except (ValueError, OSError):
        pass
    if soft == resource.RLIM_INFINITY:
        soft = 1 << 20
    return limits.replace(connections=max(1, soft - min(64, soft // 4)))


class Unreachable(Exception):
    """What the relay needs at its start is not there: said in one line, status 2."""


def url(bind: str, port_number: int) -> str:
    host = f"[{bind}]" if ":" in bind else bind
    return f"ws://{host}:{port_number}"


async def run(args, limits: Limits) -> None:
    if args.store:
        from .redis_store import store
        # Rooms shared by relays, maybe on other machines: their times are the wall clock's.
        relay = Relay(limits, args.shard or "", store=store(limits, args.store),
                      clock=time.time)
        try:
            await relay.store.ready()
        except StoreDown:
            await relay.store.close()
            # Said without a password it may carry.
            shown = re.sub(r"//[^@/,]*@", "//", args.store)
            raise Unreachable(f"the store at {shown} cannot be reached") from None
    else:
        relay = Relay(limits, args.shard or "")
    loop = asyncio.get_running_loop()
    stop = loop.create_future()
    server = None

    def on_signal():
        if stop.done():
            # A second signal: every connection dropped now.
            relay.drop_all(getattr(server, "websockets", ()))
        else:
            stop.set_result(None)

    for sig in (signal.SIGINT, signal.SIGTERM):
        loop.add_signal_handler(sig, on_signal)
    server = await websockets.serve(relay.serve, args.bind, args.port, max_size=MAX_MESSAGE,
                                    max_queue=limits.read_queue, compression=None,
                                    write_limit=limits.socket_buffer,
                                    close_timeout=limits.close_timeout,
                                    process_request=relay.admit)
    port_number = server.sockets[0].getsockname()[1]
    print(f"{NAME}: listening on {url(args.bind, port_number)}", flush=True)
    sweeper = asyncio.create_task(relay.sweep())
    try:
        await stop
    finally:
        sweeper.cancel()
        server.close()
        try:
            await asyncio.wait_for(asyncio.shield(server.wait_closed()), limits.shutdown)
        except asyncio.TimeoutError:
            # Screens that have not answered the close: dropped.
            relay.drop_all(getattr(server, "websockets", ()))
            await server.wait_closed()
        await relay.store.close()


def main(argv=None, limits: Limits = Limits()) -> int:
    args = parse(argv, limits)
    limits = connections(limits.replace(rooms=args.max_rooms, idle=args.idle))
    quiet()
    try:
        loops.run(run(args, limits))
    except OSError as error:
        print(f"{NAME}: {error.strerror or error}", file=sys.stderr)
        return 2
    except Unreachable as error:
        print(f"{NAME}: {error}", file=sys.stderr)
        return 2
    return 0
