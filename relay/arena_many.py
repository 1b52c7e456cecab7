"""Several relays sharing one Redis behind HAProxy, on one machine: started, watched, and
stopped by their process ids. relay/serve-many runs one; the relay's tests run theirs.

Redis keeps its append-only file in a folder of its own (written before it answers each
write), so a Redis restarted on the same folder has every room back. The balancer's
configuration is relay/haproxy.cfg, with one `server` line a relay."""

import os
import pathlib
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
RELAY = HERE / "arena-relay"
CONFIG = HERE / "haproxy.cfg"


def free_port(host: str = "127.0.0.1") -> int:
    """A port free on host just now (the program given it takes it at once)."""
    with socket.socket() as s:
        s.bind((host, 0))
        return s.getsockname()[1]


def wait_for(condition, what: str, timeout: float = 120.0):
    """condition()'s first true value, tried until timeout; a state to wait on, never a time."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError(f"{what}: still not so after {timeout:.0f} s")
        time.sleep(0.05)


def answers(host: str, port: int, request: bytes, expected: bytes) -> bool:
    try:
        with socket.create_connection((host, port), timeout=5) as s:
            s.sendall(request)
            return s.recv(len(expected)) == expected
    except OSError:
        return False


def stop(process: subprocess.Popen, timeout: float = 30.0) -> None:
    """Ends a process we started, by its id: SIGTERM, then SIGKILL if it lingers."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Redis:
    """redis-server on 127.0.0.1, its append-only file in folder, written to disk before each
    write is answered (fsync "always"; "everysec": once a second, a crash of Redis losing up to
    a second of changes)."""

    def __init__(self, folder: pathlib.Path, port: int = 0, bind: str = "127.0.0.1",
                 fsync: str = "always"):
        self.folder, self.bind, self.fsync = folder, bind, fsync
        self.port = port or free_port(bind)
        self.process = None

    def start(self) -> None:
        self.process = subprocess.Popen(
            ["redis-server", "--bind", self.bind, "--port", str(self.port),
             "--dir", str(self.folder), "--appendonly", "yes", "--appendfsync", self.fsync,
             "--save", "", "--daemonize", "no", "--logfile", str(self.folder / "redis.log"),
             "--maxclients", "4000"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        wait_for(lambda: self.process.poll() is not None or
                 answers(self.bind, self.port, b"PING\r\n", b"+PONG"), "Redis answers")
        if self.process.poll() is not None:
            raise RuntimeError(f"redis-server ended with status {self.process.returncode}: "
                               f"see {self.folder / 'redis.log'}")

    @property
    def url(self) -> str:
        return f"redis://{self.bind}:{self.port}"

    def stop(self) -> None:
        if self.process is not None:
            stop(self.process)


class Relay:
    """relay/arena-relay on a free port of bind, with the store given."""

    def __init__(self, store: str | None, bind: str = "127.0.0.1", args=()):
        self.store, self.bind, self.args = store, bind, tuple(args)
        self.process = None
        self.port = None

    def start(self) -> None:
        store = ("--store", self.store) if self.store else ()
        # The port it had before, if it had one: the balancer's line for it stays true.
        port = str(self.port or 0)
        self.process = subprocess.Popen(
            [sys.executable, str(RELAY), "--bind", self.bind, "--port", port, *store,
             *self.args], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        if "listening on ws://" not in line:
            stop(self.process)
            raise RuntimeError(f"the relay said {line!r}")
        self.port = int(line.rsplit(":", 1)[1])

    def stop(self) -> None:
        if self.process is not None:
            stop(self.process)
            self.process.stdout.close()


# Connections of one address at the balancer, at once and new ones a minute: for a relay open
# to the world (serve-many's defaults). A page holds one, and joins again after 1 s, 2, 4, up
# to 10 when it loses it.
PER_ADDRESS = (20, 30)
# None to speak of: for tests and the benchmark, all from 127.0.0.1.
UNBOUNDED = (1_000_000, 1_000_000)


class Balancer:
    """HAProxy with relay/haproxy.cfg, one server line a relay; per_address: (connections at
    once, new connections a minute) of each address."""

    def __init__(self, folder: pathlib.Path, relays: list, port: int = 0,
                 bind: str = "127.0.0.1", threads: int = 2, name: str = "haproxy",
                 per_address=UNBOUNDED):
        self.folder, self.relays, self.bind, self.threads = folder, relays, bind, threads
        self.name = name
        self.per_address = per_address
        self.port = port or free_port(bind)
        self.stats = folder / f"{name}.sock"
        self.process = None

    def config(self) -> pathlib.Path:
        path = self.folder / f"{self.name}.cfg"
        servers = "".join(f"    server r{i + 1} {r.bind}:{r.port}\n"
                          for i, r in enumerate(self.relays))
        path.write_text(CONFIG.read_text() + servers)
        return path

    def start(self) -> None:
        hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
        limit = 100_000 if hard == resource.RLIM_INFINITY else hard
        env = dict(os.environ, ARENA_BIND=f"{self.bind}:{self.port}",
                   ARENA_STATS=str(self.stats), ARENA_THREADS=str(self.threads),
                   ARENA_MAXCONN=str(max(100, (limit - 200) // 2)),
                   ARENA_ADDRESS_CONNECTIONS=str(self.per_address[0]),
                   ARENA_ADDRESS_RATE=str(self.per_address[1]))
        with open(self.folder / f"{self.name}.log", "ab") as log:
            self.process = subprocess.Popen(["haproxy", "-db", "-f", str(self.config())],
                                            env=env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT)
        wait_for(lambda: self.process.poll() is not None or self.up() == len(self.relays),
                 "the balancer has every relay up")
        if self.process.poll() is not None:
            raise RuntimeError(f"haproxy ended with status {self.process.returncode}: "
                               f"see {self.folder / self.name}.log")

    def command(self, line: str) -> str:
        """A command of HAProxy's runtime API, and its answer."""
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(str(self.stats))
            s.sendall(line.encode() + b"\n")
            chunks = []
            while chunk := s.recv(65536):
                chunks.append(chunk)
        return b"".join(chunks).decode()

    def states(self, column: str = "status") -> dict:
        """Each relay's state as the balancer has it ('UP', 'DOWN', 'MAINT', ...), or another
        column of its table ('scur': the connections it has now)."""
        try:
            table = self.command("show stat")
        except OSError:
            return {}
        header, *rows = [r.split(",") for r in table.splitlines() if r]
        header[0] = header[0].lstrip("# ")
        at = {name: n for n, name in enumerate(header)}
        return {row[at["svname"]]: row[at[column]] for row in rows
                if row[at["pxname"]] == "relays" and row[at["svname"]] not in
                ("BACKEND", "FRONTEND")}

    def relay_of(self, address) -> int | None:
        """The relay (from 0) that the connection from address (host, port) goes to."""
        source = f"src={address[0]}:{address[1]} "
        for line in self.command("show sess").splitlines():
            if source in line and " srv=r" in line:
                return int(line.split(" srv=r", 1)[1].split()[0]) - 1
        return None

    def up(self) -> int:
        return sum(1 for s in self.states().values() if s == "UP")

    def take_out(self, n: int) -> None:
        """Relay n (from 0) out of service: no new connection goes to it, and its screens are
        let go, to join again through the balancer on another relay."""
        self.command(f"set server relays/r{n + 1} state maint")
        self.command(f"shutdown sessions server relays/r{n + 1}")

    def put_back(self, n: int) -> None:
        self.command(f"set server relays/r{n + 1} state ready")

    @property
    def url(self) -> str:
        return f"ws://{self.bind}:{self.port}"

    def stop(self) -> None:
        if self.process is not None:
            stop(self.process)


class Many:
    """Redis, `relays` relays sharing it and the balancer in front of them; `url` is the
    balancer's ws:// address. folder keeps Redis's files (a temporary one if None).

    A balancer holds at most half the descriptors a process may open (`ulimit -Hn`) in
    connections; `balancers` processes of it share one port (SO_REUSEPORT, which HAProxy
    sets), the kernel spreading the connections over them. per_address: each address's
    connections at the balancer, at once and new ones a minute (each balancer process counts
    its own)."""

    def __init__(self, relays: int = 2, port: int = 0, bind: str = "127.0.0.1",
                 folder: str | None = None, relay_args=(), threads: int = 2,
                 balancers: int = 1, fsync: str = "always", stores: int = 1,
                 per_address=UNBOUNDED):
        self.own_folder = folder is None
        self.folder = pathlib.Path(folder or tempfile.mkdtemp(prefix="arena-many-"))
        self.folder.mkdir(parents=True, exist_ok=True)
        # Several Redis: the rooms spread over them by their code, each in its own folder.
        self.redises = [Redis(self.folder if n == 0 else self.folder / f"redis{n + 1}",
                              fsync=fsync) for n in range(stores)]
        for redis in self.redises:
            redis.folder.mkdir(exist_ok=True)
        self.redis = self.redises[0]
        store = ",".join(redis.url for redis in self.redises)
        self.relays = [Relay(store, args=relay_args) for _ in range(relays)]
        port = port or free_port(bind)
        self.balancers = [Balancer(self.folder, self.relays, port, bind, threads,
                                   f"haproxy{n + 1}", per_address) for n in range(balancers)]
        self.balancer = self.balancers[0]

    def start(self) -> "Many":
        try:
            for redis in self.redises:
                redis.start()
            for relay in self.relays:
                relay.start()
            for balancer in self.balancers:
                balancer.start()
        except BaseException:
            self.stop()
            raise
        return self

    @property
    def url(self) -> str:
        return self.balancer.url

    def kill(self, n: int) -> None:
        """Relay n killed at once (SIGKILL), as a crash would."""
        self.relays[n].process.kill()
        self.relays[n].process.wait()
        self.relays[n].process.stdout.close()

    def restart(self, n: int) -> None:
        """Relay n started again on its port, once the balancer has it up."""
        self.relays[n].start()
        for balancer in self.balancers:
            wait_for(lambda: balancer.states().get(f"r{n + 1}") == "UP",
                     f"relay {n + 1} up again")

    def take_out(self, n: int) -> None:
        for balancer in self.balancers:
            balancer.take_out(n)

    def put_back(self, n: int) -> None:
        for balancer in self.balancers:
            balancer.put_back(n)

    def restart_redis(self) -> None:
        self.redis.stop()
        self.redis.start()

    def stop(self) -> None:
        for part in [*self.balancers, *self.relays, *self.redises]:
            try:
                part.stop()
            except OSError:
                pass
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()
