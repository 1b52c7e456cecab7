#!/usr/bin/python3
"""The relay under load: ROOMS rooms of two players each (a host and a guest, each on a
WebSocket of its own) held by one relay/arena-relay on 127.0.0.1, every room playing a move
every PERIOD seconds, half the host's and half the guest's, as two players answering at a
brisk pace would.

Prints the rooms held, the relay's memory (its resident set, from /proc) with the rooms
empty and with them all held, and a move's round trip at the 50th and 99th percentile and
the worst: from the moment one player's page sends its line until the other player's page has
it, through the relay (the host's ask that names the turn before each). The players are
spread over WORKERS processes, so that the clients' own time weighs little on the figures.

Usage: bench/relay_load.py [--rooms 1000] [--seconds 20] [--period 1.0] [--workers 6]
(on Debian's /usr/bin/python3, which has python3-websockets)."""

import argparse
import asyncio
import json
import multiprocessing
import os
import pathlib
import random
import statistics
import subprocess
import sys
import time

import websockets

RELAY = pathlib.Path(__file__).resolve().parents[1] / "relay" / "arena-relay"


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
        message = json.loads(await socket.recv())
        if message["t"] == "error":
            raise RuntimeError(f"the relay refused: {message['why']}")
        if message["t"] == kind and (n is None or message["n"] == n):
            return message


def worker(url, rooms, seconds, period, ready_queue, go, results):
    """A process of players: its rooms held, told once ready, moving once told to go; what
    went wrong, if anything, is its result."""
    try:
        asyncio.run(players(url, rooms, seconds, period, ready_queue, go, results))
    except BaseException as error:  # said in the run's report, never lost in a dead process
        ready_queue.put(f"{type(error).__name__}: {error}")
        results.put(f"{type(error).__name__}: {error}")


def players(url, rooms, seconds, period, ready_queue, go, results):
    async def run():
        start = asyncio.Event()
        samples = []
        count = [0]

        def ready():
            count[0] += 1
        until_box = {}

        # Connections opened a few at a time, as players come, not all in one burst.
        connecting = asyncio.Semaphore(20)

        async def room():
            await a_room_until(url, ready, start, until_box, period, samples, connecting)
        tasks = [asyncio.create_task(room()) for _ in range(rooms)]
        while count[0] < rooms:
            await asyncio.sleep(0.05)
        ready_queue.put(rooms)
        await asyncio.get_running_loop().run_in_executor(None, go.wait)
        until_box["until"] = time.monotonic() + seconds
        start.set()
        await asyncio.gather(*tasks)
        results.put(samples)
    return run()


async def a_room_until(url, ready, start, until_box, period, samples, connecting):
    """One room: its two players connect and join, then move until the run's end."""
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
        await host.send(json.dumps({"t": "ask", "n": n, "who": who, "x": ""}))
        await receive(players[who], "turn", n)
        sent = time.perf_counter()
        await players[who].send(json.dumps({"t": "line", "n": n, "text": "1\n"}))
        await receive(other, "lines", n)
        samples.append(time.perf_counter() - sent)
        n += 1
        await asyncio.sleep(period)
    await host.close()
    await guest.close()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rooms", type=int, default=1000)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--period", type=float, default=1.0)
    parser.add_argument("--workers", type=int, default=6)
    args = parser.parse_args()

    relay = subprocess.Popen([sys.executable, str(RELAY), "--port", "0",
                              "--max-rooms", str(args.rooms + 10)],
                             stdout=subprocess.PIPE, text=True)
    url = relay.stdout.readline().split()[-1]
    try:
        empty = rss_kib(relay.pid)
        ready, results = multiprocessing.Queue(), multiprocessing.Queue()
        go = multiprocessing.Event()
        shares = [args.rooms // args.workers + (1 if i < args.rooms % args.workers else 0)
                  for i in range(args.workers)]
        procs = [multiprocessing.Process(target=worker, args=(url, share, args.seconds,
                                                              args.period, ready, go, results))
                 for share in shares if share > 0]
        for p in procs:
            p.start()
        told = [ready.get() for _ in procs]
        failed = [t for t in told if isinstance(t, str)]
        if failed:
            go.set()
            sys.exit(f"relay_load: {failed[0]}")
        held = sum(told)
        full = rss_kib(relay.pid)
        go.set()
        cpu = cpu_seconds(relay.pid)
        samples = []
        for _ in procs:
            got = results.get()
            if isinstance(got, str):
                sys.exit(f"relay_load: {got}")
            samples += got
        cpu = cpu_seconds(relay.pid) - cpu
        for p in procs:
            p.join()
    finally:
        relay.terminate()
        relay.wait()
    samples.sort()
    ms = [s * 1000 for s in samples]
    p99 = ms[min(len(ms) - 1, int(len(ms) * 0.99))]
    print(f"rooms held: {held} ({2 * held} players' connections)")
    print(f"relay's memory: {empty} KiB empty, {full} KiB with the rooms held "
          f"({(full - empty) / max(held, 1):.1f} KiB a room)")
    print(f"moves: {len(ms)} in {args.seconds:.0f} s ({len(ms) / args.seconds:.0f} a second); "
          f"the relay's time: {cpu:.1f} s of CPU ({100 * cpu / args.seconds:.0f} % of a core)")
    print(f"a move's round trip: p50 {statistics.median(ms):.2f} ms, p99 {p99:.2f} ms, "
          f"worst {ms[-1]:.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
