#!/usr/bin/env python3
"""Builds the release game and measures it on scripted tournaments of N and 10N fights:
whole-process wall, user and system seconds, peak resident memory, the read and write calls
(counted with strace), the ratio to the floor (a program making the same write calls and
nothing else), and how the time grows from N to 10N. Output goes to /dev/null, so a write
costs only its system call. Usage: bench/run.py [N] [REPEATS]"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BIN = ROOT / "build" / "bench" / "bin"
LIB = ROOT / "build" / "bench" / "bench"


def build() -> None:
    subprocess.run(["cmake", "--preset", "bench"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "bench"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)


def timed(command, stdin_path, repeats):
    """Best of the repeats: (wall, user, system, peak KiB), measured by GNU time."""
    best = None
    with tempfile.NamedTemporaryFile() as report:
        for _ in range(repeats):
            with open(stdin_path, "rb") as given, open(os.devnull, "wb") as sink:
                start = time.perf_counter()
                run = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", report.name]
                                     + command, stdin=given, stdout=sink)
                wall = time.perf_counter() - start
            if run.returncode != 0:
                sys.exit(f"{command[0]} ended with status {run.returncode}")
            user, system, peak = open(report.name).read().split()[-3:]
            if best is None or wall < best[0]:
                best = (wall, float(user), float(system), int(peak))
    return best


def system_calls(script: pathlib.Path):
    """All read and write calls of the process (the loader's too): perf's system-call
    tracepoints where this machine has them, else strace -c (much slower)."""
    with tempfile.NamedTemporaryFile() as log, open(script, "rb") as given, \
            open(os.devnull, "wb") as sink:
        perf = subprocess.run(["perf", "stat", "-x", ",", "-o", log.name, "-e",
                               "syscalls:sys_enter_read,syscalls:sys_enter_write",
                               str(BIN / "arena")], stdin=given, stdout=sink,
                              stderr=subprocess.DEVNULL)
        counts = {}
        for line in open(log.name):
            fields = line.strip().split(",")
            if len(fields) > 2 and fields[0].isdigit():
                counts[fields[2].rsplit("_", 1)[-1]] = int(fields[0])
        if perf.returncode == 0 and len(counts) == 2:
            return counts["read"], counts["write"], "perf"
        given.seek(0)
        subprocess.run(["strace", "-qq", "-c", "-e", "trace=read,write", "-o", log.name,
                        str(BIN / "arena")], stdin=given, stdout=sink, check=True)
        for line in open(log.name):
            fields = line.split()
            if fields and fields[-1] in ("read", "write"):
                counts[fields[-1]] = int(fields[3])
        return counts.get("read", 0), counts.get("write", 0), "strace -c"


def recorded_calls(script: pathlib.Path, sizes: pathlib.Path):
    """Runs the game with the recorder preloaded: its reads of standard input (and the
    smallest size asked for) and its writes to standard output, whose sizes the floor
    replays."""
    with tempfile.NamedTemporaryFile(mode="r") as summary:
        environment = dict(os.environ, LD_PRELOAD=str(LIB / "libwrite_recorder.so"),
                           ARENA_WRITE_SIZES=str(sizes), ARENA_CALLS=summary.name)
        with open(script, "rb") as given, open(os.devnull, "wb") as sink:
            subprocess.run([str(BIN / "arena")], stdin=given, stdout=sink, env=environment,
                           check=True)
        words = summary.read().split()
    return int(words[1]), int(words[3]), int(words[5])


def main() -> int:
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    build()
    rows = []
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        for fights in (n, 10 * n):
            script = work / f"tournament-{fights}.in"
            with open(script, "wb") as out:
                subprocess.run([str(BIN / "tournament_script"), str(fights)], stdout=out,
                               check=True)
            game = timed([str(BIN / "arena")], script, repeats)
            sizes = work / f"sizes-{fights}.bin"
            reads, smallest, writes = recorded_calls(script, sizes)
            all_reads, all_writes, counter = system_calls(script)
            floor = timed([str(BIN / "write_floor"), str(sizes)], os.devnull, repeats)
            rows.append((fights, script.stat().st_size, game, reads, smallest, writes,
                         all_reads, all_writes, floor))

    print(f"{'fights':>8} {'input B':>9} {'wall s':>7} {'user s':>6} {'sys s':>6} "
          f"{'peak KiB':>8} {'reads':>5} {'block':>6} {'writes':>8} {'syscalls r/w':>14} "
          f"{'floor s':>7} {'vs floor':>8}")
    for (fights, size, (wall, user, system, peak), reads, smallest, writes, all_reads,
         all_writes, floor) in rows:
        print(f"{fights:>8} {size:>9} {wall:>7.3f} {user:>6.2f} {system:>6.2f} {peak:>8} "
              f"{reads:>5} {smallest:>6} {writes:>8} {f'{all_reads}/{all_writes}':>14} "
              f"{floor[0]:>7.3f} {wall / floor[0]:>8.2f}")
    print(f"reads and writes: the game's own on standard input and output; syscalls r/w: "
          f"every read and write call of the process, counted by {counter}")
    print(f"time at {10 * n} fights / time at {n}: {rows[1][2][0] / rows[0][2][0]:.2f}")
    print(f"peak memory at {10 * n} / at {n}: {rows[1][2][3] / rows[0][2][3]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
