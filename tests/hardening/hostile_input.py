#!/usr/bin/env python3
"""Input nobody should type, generated here: each must get the game's ordinary answer, in
bounded memory. Usage: hostile_input.py [--emulator "CMD ARGS"] GAME [--no-memory-limit]"""

import argparse
import shlex
import sys

from game_process import report, run_measured

MENU = (b"Choose action\n1.Add Hero to the Arena.\n2.Change Hero\n3.Start the fight\n"
        b"4.Exit\n")
MEMORY_LIMIT_KIB = 32 * 1024


def repeated(piece: bytes, times: int):
    """piece, times over, in chunks of about 64 KiB made as they are sent."""
    per_chunk = max(1, (1 << 16) // len(piece))
    full, rest = divmod(times, per_chunk)
    chunk = piece * per_chunk
    for _ in range(full):
        yield chunk
    yield piece * rest


def letters_line():
    yield from repeated(b"abcdefghij", 20_000_000)  # 200 MB, no newline


def long_digit_token():
    yield from repeated(b"1234567890", 1_000_000)  # 10 MB of digits
    yield b"\n4\n"


def odd_bytes():
    yield b"\x00\n\xff\xfe\n4\x80\n\xc3\x28\n\xe2\x82\n4\x00\n4\n"


def million_out_of_range():
    yield from repeated(b"5\n", 1_000_000)
    yield b"4\n"


CASES = [
    ("a 200 MB line of letters, then end of input", letters_line, 1,
     MENU + b"action:action:\n"),
    ("a 10 MB token of digits", long_digit_token, 0, MENU + b"action:action:\n"),
    ("NUL, high and invalid UTF-8 bytes in tokens", odd_bytes, 0,
     MENU + b"action:" * 7 + b"\n"),
    ("a million numbers out of range", million_out_of_range, 0,
     MENU + b"action:\n" * 1_000_001),
]


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", default="", help="the program that runs the game")
    parser.add_argument("--no-memory-limit", action="store_true")
    parser.add_argument("game")
    args = parser.parse_args()
    game = shlex.split(args.emulator) + [args.game]
    check_memory = not args.no_memory_limit
    failed = False
    for name, feed, status, expected in CASES:
        code, output, peak = run_measured(game, feed())
        problems = []
        if code != status:
            problems.append(f"exit status {code}, expected {status}")
        if output != expected:
            problems.append(f"output of {len(output)} bytes differs from the expected "
                            f"{len(expected)}: ...{output[-120:]!r}")
        if check_memory and peak > MEMORY_LIMIT_KIB:
            problems.append(f"peak resident memory {peak} KiB over {MEMORY_LIMIT_KIB} KiB")
        failed |= report(f"{name}: status {code}, peak {peak} KiB", problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
