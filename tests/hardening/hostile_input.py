#!/usr/bin/env python3
"""Input nobody should type, generated here: each must get the game's ordinary answer, in
bounded memory. Then too little memory to start in: the game must end with status 2 and its
one line, never with a signal. Usage:
hostile_input.py [--emulator "CMD ARGS"] GAME [--no-memory-limit]"""

import resource
import subprocess
import sys

from game_process import run_measured
from support.game import (MENU, argument_parser, first_difference, game_command,
                          run_cases)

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


OUT_OF_MEMORY = b"arena: out of memory\n"
LOADER_FAILED = 127  # the dynamic loader's own status, when it cannot map the libraries
# What the game is asked to do with little memory: name, arguments, standard input.
STARTS = [("an Exit", [], b"4\n"), ("--help", ["--help"], b""),
          ("a refused argument", ["play"], b"")]


def limited_run(game: list, arguments: list, given: bytes, limit=None):
    """(status, output, standard error) of the game with an address space of limit bytes."""
    def setup():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    result = subprocess.run(game + arguments, input=given, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, preexec_fn=setup if limit else None,
                            timeout=60)
    return result.returncode, result.stdout, result.stderr


def smallest_working_limit(game: list, arguments: list, given: bytes, expected) -> int:
    """The smallest address space, to 4 KiB, in which the game does what it does unlimited."""
    low, high = 1 << 20, 8 << 20
    while limited_run(game, arguments, given, high) != expected:
        low, high = high, 2 * high
        if high > 1 << 32:
            raise RuntimeError(f"arena {arguments} does not work in 4 GiB")
    while high - low > 4096:
        middle = (low + high) // 2 // 4096 * 4096
        if limited_run(game, arguments, given, middle) == expected:
            high = middle
        else:
            low = middle
    return high


def check_memory_limits(game: list, arguments: list, given: bytes) -> list:
    """Every limit from 1 MiB below the smallest that works up to it, in 4 KiB steps: the
    game works, or says that memory ran out and ends with status 2, or the loader refuses it
    before it starts. Some limits must reach the game's own line, or the band was missed."""
    expected = limited_run(game, arguments, given)
    works = smallest_working_limit(game, arguments, given, expected)
    outcomes = {"works": 0, "out of memory": 0, "loader": 0}
    problems = []
    for limit in range(works - (1 << 20), works + 4096, 4096):
        status, output, error = limited_run(game, arguments, given, limit)
        if (status, output, error) == expected:
            outcomes["works"] += 1
        elif status == 2 and error == OUT_OF_MEMORY and expected[1].startswith(output):
            outcomes["out of memory"] += 1
        elif status == LOADER_FAILED and not output:
            outcomes["loader"] += 1
        else:
            problems.append(f"{limit // 1024} KiB: status {status}, output "
                            f"{output[:60]!r}, standard error {error[:200]!r}")
    if not outcomes["out of memory"]:
        problems.append("no limit ran out of memory in the game itself")
    summary = ", ".join(f"{count} {kind}" for kind, count in outcomes.items())
    print(f"      {works // 1024 - 1024} to {works // 1024} KiB of address space: {summary}")
    return problems[:10]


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
    cases = [(name, lambda feed=feed, status=status, expected=expected:
              check(game, feed, status, expected, check_memory))
             for name, feed, status, expected in CASES]
    # Wine and the sanitizers need far more address space than the game.
    if check_memory and not args.emulator:
        cases += [(f"{name} with too little address space",
                   lambda arguments=arguments, given=given:
                   check_memory_limits(game, arguments, given))
                  for name, arguments, given in STARTS]
    else:
        print("skip the address space limits, which need the game run on its own, unsanitized")
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
