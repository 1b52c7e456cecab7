"""Starting the game, the main menu's text, and the verdicts of the test scripts.

A script takes the game as its first positional argument and, with --emulator "CMD ARGS",
the program that runs it (Wine for the Windows build); game_command() puts the two together.
Every script runs its checks as cases of run_cases, which prints one verdict a case and then
"N cases, F failed". The scripts find this package on PYTHONPATH, which ctest sets to tests/
(arena_python_test); by hand: PYTHONPATH=tests python3 tests/e2e/run_case.py ...
"""

from __future__ import annotations

import argparse
import pathlib
import shlex
import traceback
from typing import Callable, Iterable, Sequence

# The project's own files: frames from them say where a broken case broke.
PROJECT = pathlib.Path(__file__).resolve().parents[2]

MENU = (b"Choose action\n1.Add Hero to the Arena.\n2.Change Hero\n3.Start the fight\n"
        b"4.Exit\n")


def argument_parser(description: str | None = None) -> argparse.ArgumentParser:
    """A parser with --emulator and the game; the script adds its own arguments after."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--emulator", default="",
                        help="the program that runs the game (Wine for the Windows build)")
    parser.add_argument("game")
    return parser


def game_command(args: argparse.Namespace) -> list[str]:
    """The command that starts the game: the emulator's words, then the game."""
    return shlex.split(args.emulator) + [args.game]


def _common_length(a: Sequence, b: Sequence) -> int:
    # Halving on slices compares in C: fast even for outputs of megabytes.
    low, high = 0, min(len(a), len(b))
    while low < high:
        middle = (low + high + 1) // 2
        if a[:middle] == b[:middle]:
            low = middle
        else:
            high = middle - 1
    return low


def first_difference(expected: bytes | str, actual: bytes | str, context: int = 60) -> str:
    """Where actual first departs from expected, by position, line and column, with the text
    on both sides of it; "" when they are equal."""
    if expected == actual:
        return ""
    at = _common_length(expected, actual)
    newline = b"\n" if isinstance(expected, bytes) else "\n"
    line = expected.count(newline, 0, at) + 1
    column = at - (expected.rfind(newline, 0, at) + 1) + 1
    start = max(0, at - context)
    return (f"{len(actual)} characters, expected {len(expected)}; they differ from character "
            f"{at} (line {line}, column {column}): expected {expected[start:at + context]!r}, "
            f"got {actual[start:at + context]!r}")


def report(name: str, problems: Iterable[str]) -> bool:
    """Prints one case's verdict and its problems; true when it failed."""
    problems = list(problems)
    print(f"{'FAIL' if problems else 'ok  '} {name}")
    for problem in problems:
        print("     ", problem)
    return bool(problems)


def where(error: Exception) -> list[str]:
    """Where the error was raised: the last few lines of the project's own code on its way
    (what a library called from them did is rarely the clue), then the line that raised it."""
    frames = traceback.extract_tb(error.__traceback__)[1:]
    ours = [f for f in frames if pathlib.Path(f.filename).resolve().is_relative_to(PROJECT)]
    shown = ours[-4:] + [f for f in frames[-1:] if f not in ours[-4:]]
    return [f"  {pathlib.Path(f.filename).name}:{f.lineno} in {f.name}: {(f.line or '').strip()}"
            for f in shown]


def run_cases(cases: Iterable[tuple[str, Callable[[], list[str]]]]) -> int:
    """Runs each case, a name and a check that returns its problems; a check that raises has
    that for its problem. Prints each verdict and then "N cases, F failed"; returns the
    script's exit status."""
    count = failed = 0
    for name, check in cases:
        try:
            problems = check()
        except Exception as error:  # a broken case is reported, and the others still run
            problems = [f"{type(error).__name__}: {error}", *where(error)]
        count += 1
        failed += report(name, problems)
    print(f"{count} cases, {failed} failed")
    return 1 if failed else 0
