#!/usr/bin/python3
"""The relay under load: ROOMS rooms of two players each (a host and a guest, each on a
WebSocket of its own) held by one relay/arena-relay on 127.0.0.1, or with --many N by N relays
sharing one Redis behind HAProxy (relay/arena_many.py, as relay/serve-many starts them), every
room playing a move every PERIOD seconds, half the host's and half the guest's, as two players
answering at a brisk pace would.

Prints the rooms held, the memory of each relay (its resident set, from /proc) and of Redis
(its own count of the bytes it holds) with the rooms empty and with them all held, the CPU
time of each process over the moves, and a move's round trip at the 50th and 99th percentile
and the worst: from the moment one player's page sends its line until the other player's page
has it, through the balancer and the relays (the two pages' asks that name the turn before each).
The players are spread over WORKERS processes, so that the clients' own time weighs little on
the figures; the load average is said beside them, and the machine's before the run.

Usage: bench/relay_load.py [--rooms 1000] [--seconds 20] [--period 1.0] [--workers 6]
       [--many N [--balancers K]]
(on Debian's /usr/bin/python3, which has python3-websockets and python3-redis)."""

import argparse
import asyncio
import json
import multiprocessing
import os
import pathlib
import random
import resource
import statistics
import subprocess
import sys
import time

import websockets

RELAY = pathlib.Path(__file__).resolve().parents[1] / "relay" / "arena-relay"
sys.path.insert(0, str(RELAY.parent))
import arena_many  # noqa: E402
from arena_relay import loops  # noqa: E402


def cpu_seconds(pid: int) -> float:
    """The process's user and system time so far."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_kib(pid: int) -> int:
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


async def receive(socket, kind: str, n: int | None = None) -> dict:
    """The next message of this kind (for line n), past the others (a player is sent the turns
    and its own lines too)."""
    while True:
        # A message lost would hang the run: said instead, after far longer than any wait.
        async with asyncio.timeout(60):
            message = json.loads(await socket.recv())
        if message["t"] == "error":
            raise RuntimeError(f"the relay refused: {message['why']}")
        if message["t"] == kind and (n is None or message["n"] == n):
            return message


def worker(url, rooms, seconds, period, ready_queue, go, close, results):
    """A process of players: its rooms held, told once ready, moving once told to go; what
    went wrong, if anything, is its result."""
    # Two descriptors a room: as many as this process may have.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    try:
        loops.run(players(url, rooms, seconds, period, ready_queue, go, close, results))
    except BaseException as error:  # said in the run's report, never lost in a dead process
        ready_queue.put(f"{type(error).__name__}: {error}")
        results.put(f"{type(error).__name__}: {error}")


def players(url, rooms, seconds, period, ready_queue, go, close, results):
    async def run():
        start = asyncio.Event()
        samples = []
        count = [0]

        def ready():
            count[0] += 1
        until_box = {}

        # Connections opened a few at a time, as players come, not all in one burst.
        connecting = asyncio.Semaphore(20)

        # Every room's moves done, then the closes: no room's last moves measured while others
        # close (the closes' work is not a move's).
        moved = [0]
        all_moved, closing = asyncio.Event(), asyncio.Event()

        def done():
            moved[0] += 1
            if moved[0] == rooms:
                all_moved.set()

        async def room():
            await a_room_until(url, ready, start, until_box, period, samples, connecting,
                               done, closing)
        tasks = [asyncio.create_task(room()) for _ in range(rooms)]
        while count[0] < rooms:
            # A room that could not be made is said, never waited on.
            for task in tasks:
                if task.done() and task.exception() is not None:
                    raise task.exception()
            await asyncio.sleep(0.05)
        ready_queue.put(rooms)
        await asyncio.get_running_loop().run_in_executor(None, go.wait)
        until_box["until"] = time.monotonic() + seconds
        start.set()
        began = time.process_time()
        await all_moved.wait()
        # The other processes' rooms too: none begins a move after the end, and one begun
        # just before it is done within a period.
        await asyncio.sleep(max(0.0, until_box["until"] + period - time.monotonic()))
        # This process's own CPU over the moves, with what it measured.
        results.put((samples, time.process_time() - began))
        # Closed once every process's moves are in and measured.
        await asyncio.get_running_loop().run_in_executor(None, close.wait)
        closing.set()
        await asyncio.gather(*tasks)
    return run()


async def a_room_until(url, ready, start, until_box, period, samples, connecting, done,
                       closing):
    """One room: its two players connect and join, then move until the run's end, then close
    once told to."""
    async with connecting:
        host = await websockets.connect(url, max_size=None, open_timeout=120)
        guest = await websockets.connect(url, max_size=None, open_timeout=120)
        await host.send('{"t":"open"}')
        code = (await receive(host, "welcome"))["room"]
        await guest.send(json.dumps({"t": "join", "room": code}))
        await receive(guest, "welcome")
    ready()
    await start.wait()
    await asyncio.sleep(random.random() * period)
    n = 0
    players = {"host": host, "guest": guest}
    while time.monotonic() < until_box["until"]:
        who = "host" if n % 2 == 0 else "guest"
        other = players["guest" if who == "host" else "host"]
        # Both pages say whose turn it is, as the pages do; the turn is the room's once both
        # have.
        ask = json.dumps({"t": "ask", "n": n, "who": who, "x": ""})
        await host.send(ask)
        await guest.send(ask)
        await receive(players[who], "turn", n)
        sent = time.perf_counter()
        await players[who].send(json.dumps({"t": "line", "n": n, "text": "1\n"}))
        await receive(other, "lines", n)
        samples.append(time.perf_counter() - sent)
        n += 1
        await asyncio.sleep(period)
    done()
    await closing.wait()
    await host.close()
    await guest.close()


def redis_memory(url: str) -> int:
    import redis
    client = redis.Redis.from_url(url)
    try:
        return int(client.info("memory")["used_memory"])
    finally:
        client.close()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rooms", type=int, default=1000)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--period", type=float, default=1.0)
    parser.add_argument("--workers", type=int, default=6)
    parser.add_argument("--many", type=int, default=0,
                        help="relays behind the balancer, sharing Redis (0: one relay alone)")
    parser.add_argument("--balancers", type=int, default=1,
                        help="HAProxy processes on the balancer's port (with --many)")
    parser.add_argument("--stores", type=int, default=1,
                        help="Redis processes the rooms are spread over (with --many)")
    parser.add_argument("--fsync", default="always", choices=("always", "everysec"),
                        help="when Redis writes its append-only file to disk (with --many)")
    args = parser.parse_args()
    # The machine's load before this run's own processes.
    before = os.getloadavg()[0]

    many = None
    if args.many:
        many = arena_many.Many(relays=args.many, balancers=args.balancers, fsync=args.fsync,
                               stores=args.stores,
                               relay_args=("--max-rooms", str(args.rooms + 10))).start()
        url = many.url
        processes = {f"relay {n + 1}": r.process.pid for n, r in enumerate(many.relays)}
        for n, r in enumerate(many.redises):
            processes[f"redis {n + 1}"] = r.process.pid
        for n, b in enumerate(many.balancers):
            processes[f"haproxy {n + 1}"] = b.process.pid
    else:
        relay = subprocess.Popen([sys.executable, str(RELAY), "--port", "0",
                                  "--max-rooms", str(args.rooms + 10)],
                                 stdout=subprocess.PIPE, text=True)
        url = relay.stdout.readline().split()[-1]
        processes = {"relay": relay.pid}
    relays = [name for name in processes if name.startswith("relay")]
    go, close = multiprocessing.Event(), multiprocessing.Event()
    try:
        empty = {name: rss_kib(pid) for name, pid in processes.items()}
        stored_empty = sum(redis_memory(r.url) for r in many.redises) if many else 0
        ready, results = multiprocessing.Queue(), multiprocessing.Queue()
        shares = [args.rooms // args.workers + (1 if i < args.rooms % args.workers else 0)
                  for i in range(args.workers)]
        procs = [multiprocessing.Process(target=worker, args=(url, share, args.seconds,
                                                              args.period, ready, go, close,
                                                              results))
                 for share in shares if share > 0]
        for p in procs:
            p.start()
        told = [ready.get() for _ in procs]
        failed = [t for t in told if isinstance(t, str)]
        if failed:
            go.set()
            sys.exit(f"relay_load: {failed[0]}")
        held = sum(told)
        full = {name: rss_kib(pid) for name, pid in processes.items()}
        stored = sum(redis_memory(r.url) for r in many.redises) if many else 0
        go.set()
        load = os.getloadavg()[0]
        cpu = {name: cpu_seconds(pid) for name, pid in processes.items()}
        samples, moving_cpu = [], 0.0
        for _ in procs:
            got = results.get()
            if isinstance(got, str):
                sys.exit(f"relay_load: {got}")
            samples += got[0]
            moving_cpu += got[1]
        cpu = {name: cpu_seconds(pid) - cpu[name] for name, pid in processes.items()}
        close.set()
        load = max(load, os.getloadavg()[0])
        for p in procs:
            p.join()
        # The players' own processes, their whole life (connecting too): what of the machine
        # the load itself took.
        usage = resource.getrusage(resource.RUSAGE_CHILDREN)
        players_cpu = usage.ru_utime + usage.ru_stime
    finally:
        close.set()
        if many:
            many.stop()
        else:
            relay.terminate()
            relay.wait()
    samples.sort()
    ms = [s * 1000 for s in samples]
    p99 = ms[min(len(ms) - 1, int(len(ms) * 0.99))]
    print(f"rooms held: {held} ({2 * held} players' connections)"
          + (f", {args.many} relays behind {args.balancers} balancer(s), sharing "
             f"{args.stores} Redis "
             f"(append-only file written {args.fsync})" if many else ", one relay"))
    for name in relays:
        print(f"{name}'s memory: {empty[name]} KiB empty, {full[name]} KiB with the rooms held "
              f"({(full[name] - empty[name]) / max(held, 1):.1f} KiB a room)")
    if many:
        grown = sum(full[name] - empty[name] for name in relays)
        print(f"the relays together: {grown / max(held, 1):.1f} KiB a room")
        print(f"Redis holds {stored_empty / 1024:.0f} KiB empty, {stored / 1024:.0f} KiB with "
              f"the rooms ({(stored - stored_empty) / 1024 / max(held, 1):.2f} KiB a room); "
              f"resident sets " + ", ".join(f"{empty[n]} / {full[n]} KiB"
                                            for n in processes if n.startswith("redis")))
    print(f"moves: {len(ms)} in {args.seconds:.0f} s ({len(ms) / args.seconds:.0f} a second), "
          f"load average {load:.1f} on {os.cpu_count()} cores ({before:.1f} before the run)")
    print("CPU over the moves, % of a core: " +
          ", ".join(f"{name} {100 * c / args.seconds:.0f}" for name, c in cpu.items()))
    print(f"the players' {len(procs)} processes: {100 * moving_cpu / args.seconds:.0f} % of a "
          f"core over the moves, {players_cpu:.0f} s of CPU in all, connecting included")
    print(f"a move's round trip: p50 {statistics.median(ms):.2f} ms, p99 {p99:.2f} ms, "
          f"worst {ms[-1]:.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
