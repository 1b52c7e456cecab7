#!/usr/bin/env python3
"""Input nobody should type, generated here: each must get the game's ordinary answer, in
bounded memory. Usage: hostile_input.py [--emulator "CMD ARGS"] GAME [--no-memory-limit]"""

import pathlib
import sys

from game_process import run_measured

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support.game import MENU, argument_parser, first_difference, game_command, run_cases  # noqa: E402,E501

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


def check(game: list, feed, status: int, expected: bytes, check_memory: bool) -> list:
    code, output, peak = run_measured(game, feed())
    problems = []
    if code != status:
        problems.append(f"exit status {code}, expected {status}")
    if output != expected:
        problems.append(f"output: {first_difference(expected, output)}")
    if check_memory and peak > MEMORY_LIMIT_KIB:
        problems.append(f"peak resident memory {peak} KiB over {MEMORY_LIMIT_KIB} KiB")
    print(f"      status {code}, peak {peak} KiB")
    return problems


def main() -> int:
    parser = argument_parser(__doc__)
    parser.add_argument("--no-memory-limit", action="store_true")
    args = parser.parse_args()
    game, check_memory = game_command(args), not args.no_memory_limit
    return run_cases(
        (name, lambda feed=feed, status=status, expected=expected:
         check(game, feed, status, expected, check_memory))
        for name, feed, status, expected in CASES)


if __name__ == "__main__":
    sys.exit(main())
