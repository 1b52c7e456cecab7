#!/usr/bin/env python3
"""Checks that the native game makes exactly the read and write calls it always has: a
scripted tournament of FIGHTS fights is played by the bench build's game with the write
recorder preloaded, and its calls and the digest of its output must equal the figures kept
in bench/calls.expected. A change that adds, splits or merges a write call, or changes a byte,
fails here; a change that means to do so updates the file (--update).
Usage: PYTHONPATH=tests bench/check_calls.py [--update] (after `cmake --build --preset bench`)"""

import hashlib
import os
import pathlib
import subprocess
import sys
import tempfile

from support.game import run_cases

ROOT = pathlib.Path(__file__).resolve().parent.parent
BIN = ROOT / "build" / "bench" / "bin"
LIB = ROOT / "build" / "bench" / "bench"
EXPECTED = ROOT / "bench" / "calls.expected"
FIGHTS = 300


def measure() -> str:
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        script = work / "tournament.in"
        with open(script, "wb") as out:
            subprocess.run([str(BIN / "tournament_script"), str(FIGHTS)], stdout=out, check=True)
        environment = dict(os.environ, LD_PRELOAD=str(LIB / "libwrite_recorder.so"),
                           ARENA_WRITE_SIZES=str(work / "sizes.bin"),
                           ARENA_CALLS=str(work / "calls.txt"))
        with open(script, "rb") as given:
            played = subprocess.run([str(BIN / "arena")], stdin=given, stdout=subprocess.PIPE,
                                    env=environment, check=True)
        calls = (work / "calls.txt").read_text().split()
        sizes = (work / "sizes.bin").read_bytes()
    return (f"fights {FIGHTS} reads {calls[1]} writes {calls[5]} "
            f"sizes-sha256 {hashlib.sha256(sizes).hexdigest()} "
            f"output-sha256 {hashlib.sha256(played.stdout).hexdigest()}\n")


def main() -> int:
    if sys.argv[1:] == ["--update"]:
        got = measure()
        EXPECTED.write_text(got)
        print(got, end="")
        return 0

    def unchanged() -> list[str]:
        got, want = measure(), EXPECTED.read_text()
        print(f"calls: {got}", end="")
        return [] if got == want else [f"calls changed: want {want.strip()}, got {got.strip()}"]

    return run_cases([(f"a tournament of {FIGHTS} fights makes the calls of {EXPECTED.name}",
                       unchanged)])


if __name__ == "__main__":
    sys.exit(main())
