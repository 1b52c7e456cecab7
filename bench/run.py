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


def measure(n: int = 10_000, repeats: int = 5) -> dict:
    """Builds the bench preset and measures N and 10N fights: {"rows": [one per length],
    "counter": what counted the system calls}, each row {fights, input, wall, user, system,
    peak, reads, block, writes, all_reads, all_writes, floor}, the times the best of
    REPEATS runs."""
    build()
    rows = []
    counter = ""
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        for fights in (n, 10 * n):
            script = work / f"tournament-{fights}.in"
            with open(script, "wb") as out:
                subprocess.run([str(BIN / "tournament_script"), str(fights)], stdout=out,
                               check=True)
            wall, user, system, peak = timed([str(BIN / "arena")], script, repeats)
            sizes = work / f"sizes-{fights}.bin"
            reads, block, writes = recorded_calls(script, sizes)
            all_reads, all_writes, counter = system_calls(script)
            floor = timed([str(BIN / "write_floor"), str(sizes)], os.devnull, repeats)[0]
            rows.append({"fights": fights, "input": script.stat().st_size, "wall": wall,
                         "user": user, "system": system, "peak": peak, "reads": reads,
                         "block": block, "writes": writes, "all_reads": all_reads,
                         "all_writes": all_writes, "floor": floor})
    return {"rows": rows, "counter": counter}


def main() -> int:
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    measured = measure(n, repeats)
    rows = measured["rows"]
    print(f"{'fights':>8} {'input B':>9} {'wall s':>7} {'user s':>6} {'sys s':>6} "
          f"{'peak KiB':>8} {'reads':>5} {'block':>6} {'writes':>8} {'syscalls r/w':>14} "
          f"{'floor s':>7} {'vs floor':>8}")
    for row in rows:
        calls = f"{row['all_reads']}/{row['all_writes']}"
        print(f"{row['fights']:>8} {row['input']:>9} {row['wall']:>7.3f} {row['user']:>6.2f} "
              f"{row['system']:>6.2f} {row['peak']:>8} {row['reads']:>5} {row['block']:>6} "
              f"{row['writes']:>8} {calls:>14} {row['floor']:>7.3f} "
              f"{row['wall'] / row['floor']:>8.2f}")
    print(f"reads and writes: the game's own on standard input and output; syscalls r/w: "
          f"every read and write call of the process, counted by {measured['counter']}")
    print(f"time at {10 * n} fights / time at {n}: {rows[1]['wall'] / rows[0]['wall']:.2f}")
    print(f"peak memory at {10 * n} / at {n}: {rows[1]['peak'] / rows[0]['peak']:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
