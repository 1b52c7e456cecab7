"""A small Redis client over asyncio, for the relay's store: one connection for commands, on
which every command of one turn of the event loop goes out in one write (Redis answers them
in order), and one for a subscription. A command's every argument is sent as a counted string
(RESP's bulk string), so nothing in it can be read as another command.

Redis's answers are parsed by python3-hiredis where it is installed, else by the reader below.
A connection lost fails every command waiting on it (Down); the next command connects again."""

import asyncio
import collections
import hashlib
import urllib.parse

try:
    import hiredis
except ImportError:  # the reader below does the same, slower
    hiredis = None


class Down(Exception):
    """Redis cannot be reached: the connection could not be made, or was lost."""


class Error(Exception):
    """Redis answered with an error (a script's fault, a wrong command)."""


def encode(args) -> bytes:
    parts = [b"*%d\r\n" % len(args)]
    for arg in args:
        kind = type(arg)
        if kind is str:
            arg = arg.encode()
        elif kind is int or kind is float:
            arg = repr(arg).encode()
        elif kind is not bytes:
            raise TypeError("a Redis argument is text, bytes or a number")
        parts += (b"$%d\r\n" % len(arg), arg, b"\r\n")
    return b"".join(parts)


class Reader:
    """Redis's answers (RESP 2) from the bytes as they come: gets() is the next whole one, or
    False while it has not all come."""

    def __init__(self):
        self.buffer = bytearray()
        self.at = 0

    def feed(self, data: bytes) -> None:
        self.buffer += data

    def gets(self):
        try:
            reply, at = self.parse(self.at)
        except IndexError:
            return False
        if at == len(self.buffer):
            self.buffer.clear()
            at = 0
        elif at > 65536:
            del self.buffer[:at]
            at = 0
        self.at = at
        return reply

    def line(self, at: int):
        end = self.buffer.find(b"\r\n", at)
        if end < 0:
            raise IndexError
        return bytes(self.buffer[at + 1:end]), end + 2

    def parse(self, at: int):
        if at >= len(self.buffer):
            raise IndexError
        kind = self.buffer[at]
        text, at = self.line(at)
        if kind == ord("+"):
            return text, at
        if kind == ord("-"):
            return Error(text.decode(errors="replace")), at
        if kind == ord(":"):
            return int(text), at
        if kind == ord("$"):
            size = int(text)
            if size < 0:
                return None, at
            if at + size + 2 > len(self.buffer):
                raise IndexError
            return bytes(self.buffer[at:at + size]), at + size + 2
        if kind == ord("*"):
            count = int(text)
            if count < 0:
                return None, at
            items = []
            for _ in range(count):
                item, at = self.parse(at)
                items.append(item)
            return items, at
        raise Down(f"Redis said what is not Redis's protocol ({chr(kind)!r})")


def reader():
    return hiredis.Reader(replyError=Error) if hiredis is not None else Reader()


class Connection(asyncio.Protocol):
    """One connection to Redis. Commands are answered in the order sent; on a subscribed
    connection every message is given to `pushed` instead."""

    def __init__(self, pushed=None, lost=None):
        self.transport = None
        self.reader = reader()
        self.waiting = collections.deque()
        self.out = []
        self.pushed = pushed
        self.on_lost = lost
        self.gone = None
        # Whose it is, for the one told of its loss.
        self.generation = None

    def connection_made(self, transport) -> None:
        self.transport = transport

    def data_received(self, data: bytes) -> None:
        self.reader.feed(data)
        while True:
            try:
                reply = self.reader.gets()
            except Exception as error:  # noqa: BLE001 - a stream that is not Redis's: cut
                self.transport.abort()
                self.connection_lost(Down(f"Redis's answer unreadable: {error}"))
                return
            if reply is False:
                return
            if self.pushed is not None:
                self.pushed(reply)
                continue
            if not self.waiting:
                continue
            future = self.waiting.popleft()
            if future.done():
                continue
            if isinstance(reply, Error):
                future.set_exception(reply)
            else:
                future.set_result(reply)

    def connection_lost(self, error) -> None:
        if self.gone is not None:
            return
        self.fail(Down(f"the connection to Redis was lost{f': {error}' if error else ''}"))
        if self.on_lost is not None:
            self.on_lost()

    def fail(self, error: Down) -> None:
        self.gone = error
        while self.waiting:
            future = self.waiting.popleft()
            if not future.done():
                future.set_exception(error)
                # Retrieved, so that a command no one waits on any more is not complained of.
                future.exception()

    def send(self, args) -> asyncio.Future:
        """The command's answer, to await."""
        if self.gone is not None:
            raise self.gone
        future = asyncio.get_running_loop().create_future()
        self.waiting.append(future)
        if not self.out:
            # Every command of this turn of the loop in one write.
            asyncio.get_running_loop().call_soon(self.flush)
        self.out.append(encode(args))
        return future

    def post(self, args) -> None:
        """A command whose answer comes as a message (a subscription's)."""
        if self.gone is not None:
            raise self.gone
        if not self.out:
            asyncio.get_running_loop().call_soon(self.flush)
        self.out.append(encode(args))

    def flush(self) -> None:
        if self.out and self.gone is None:
            self.transport.write(b"".join(self.out))
        self.out.clear()

    def close(self) -> None:
        """Closed by its owner: the commands waiting fail at once, and no loss is told."""
        if self.gone is None:
            self.fail(Down("the connection to Redis was closed"))
        if self.transport is not None:
            self.transport.close()


class Redis:
    """Commands to the Redis at url (redis://[:PASSWORD@]HOST:PORT[/DB]), connected when first
    needed and again after a loss."""

    def __init__(self, url: str, connect_timeout: float = 5.0, lost=None):
        parts = urllib.parse.urlsplit(url)
        self.host = parts.hostname or "127.0.0.1"
        self.port = parts.port or 6379
        self.password = urllib.parse.unquote(parts.password) if parts.password else None
        self.db = int(parts.path[1:]) if parts.path.strip("/") else 0
        self.connect_timeout = connect_timeout
        # Told of each connection lost (lost(connection)), a subscription's too; each
        # connection has the generation it was made in (its owner counts them).
        self.lost = lost
        self.generation = 0
        self.connection = None
        self.connecting = None
        self.closed = False

    async def connect(self, pushed=None) -> Connection:
        """A new connection, authenticated and on its database."""
        loop = asyncio.get_running_loop()

        def made():
            made.connection = Connection(None, lambda: self.lost and self.lost(made.connection))
            return made.connection
        try:
            _, connection = await asyncio.wait_for(
                loop.create_connection(made, self.host, self.port), self.connect_timeout)
        except (OSError, asyncio.TimeoutError) as error:
            raise Down(f"Redis at {self.host}:{self.port} cannot be reached: "
                       f"{error or 'no answer'}") from None
        connection.generation = self.generation
        try:
            if self.password is not None:
                await asyncio.wait_for(connection.send(("AUTH", self.password)),
                                       self.connect_timeout)
            if self.db:
                await asyncio.wait_for(connection.send(("SELECT", self.db)),
                                       self.connect_timeout)
        except (Error, Down, asyncio.TimeoutError) as error:
            connection.close()
            raise Down(f"Redis refused the connection: {error or 'no answer'}") from None
        connection.pushed = pushed
        return connection

    async def command_connection(self) -> Connection:
        connection = self.connection
        if connection is not None and connection.gone is None:
            return connection
        if self.closed:
            raise Down("the store is closed")
        if self.connecting is None:
            self.connecting = asyncio.ensure_future(self.connect())
        try:
            connection = await asyncio.shield(self.connecting)
        finally:
            if self.connecting is not None and self.connecting.done():
                self.connecting = None
        self.connection = connection
        return connection

    async def call(self, *args):
        connection = self.connection
        if connection is None or connection.gone is not None:
            connection = await self.command_connection()
        return await connection.send(args)

    async def close(self) -> None:
        self.closed = True
        if self.connection is not None:
            self.connection.close()


class Script:
    """A Lua script, run by its digest (EVALSHA), loaded again when Redis does not have it (a
    Redis restarted)."""

    def __init__(self, text: str):
        self.text = text
        self.sha = hashlib.sha1(text.encode()).hexdigest()

    async def __call__(self, redis: Redis, keys, args):
        try:
            return await redis.call("EVALSHA", self.sha, len(keys), *keys, *args)
        except Error as error:
            if not str(error).startswith("NOSCRIPT"):
                raise
        return await redis.call("EVAL", self.text, len(keys), *keys, *args)
