#!/usr/bin/env python3
"""The command line, as one table: for each list of arguments, the whole standard output,
standard error and exit status. Every run is given "4" (Exit) on standard input, so a game
started by mistake shows up as its menu on standard output.

Usage: check_arguments.py [--emulator "CMD ARGS"] GAME VERSION"""

from __future__ import annotations

import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support.game import argument_parser, game_command, report  # noqa: E402

HELP = "help"  # stands for the usage text, checked on its own below


def refusal(what: str, argument: str) -> str:
    return f"arena: {what} '{argument}'\nTry 'arena --help'.\n"


def table(version: str):
    version_line = f"arena {version}\n"
    # arguments, standard output, standard error, status
    return [
        (["--help"], HELP, "", 0),
        (["-h"], HELP, "", 0),
        (["--version"], version_line, "", 0),
        (["--verbose"], "", refusal("unknown option", "--verbose"), 2),
        (["-x"], "", refusal("unknown option", "-x"), 2),
        (["--help=all"], "", refusal("unknown option", "--help=all"), 2),
        (["--Help"], "", refusal("unknown option", "--Help"), 2),
        (["-hv"], "", refusal("unknown option", "-hv"), 2),
        (["play"], "", refusal("unexpected argument", "play"), 2),
        (["-"], "", refusal("unexpected argument", "-"), 2),
        ([""], "", refusal("unexpected argument", ""), 2),
        # Arguments are taken in order; the first that asks for something decides.
        (["--help", "play"], HELP, "", 0),
        (["--version", "--help"], version_line, "", 0),
        (["play", "--help"], "", refusal("unexpected argument", "play"), 2),
        (["--bogus", "--version"], "", refusal("unknown option", "--bogus"), 2),
    ]


def check_usage(text: str) -> list[str]:
    faults = []
    lines = text.split("\n")
    if not text.endswith("\n"):
        faults.append("the usage text does not end with a line end")
    if not lines[0].startswith("Usage: arena"):
        faults.append(f"the usage text starts with {lines[0]!r}")
    for needle in ("--help", "--version", "Exit status", "arena(6)"):
        if needle not in text:
            faults.append(f"the usage text does not mention {needle!r}")
    for status in ("0", "1", "2"):
        if status not in text.split("Exit status", 1)[-1]:
            faults.append(f"the usage text does not give exit status {status}")
    faults += [f"usage line longer than 79 columns: {line!r}" for line in lines if len(line) > 79]
    return faults


def run(game: list[str], arguments: list[str],
        stdout=subprocess.PIPE) -> subprocess.CompletedProcess:
    return subprocess.run([*game, *arguments], input=b"4\n", stdout=stdout,
                          stderr=subprocess.PIPE, timeout=30)


def main() -> int:
    parser = argument_parser(__doc__)
    parser.add_argument("version")
    args = parser.parse_args()
    game, version = game_command(args), args.version
    failures = 0
    usage_texts = set()
    for arguments, out, err, status in table(version):
        result = run(game, arguments)
        actual_out = result.stdout.decode("utf-8", "replace")
        actual_err = result.stderr.decode("utf-8", "replace")
        faults = []
        if out == HELP:
            usage_texts.add(actual_out)
            faults += check_usage(actual_out)
        elif actual_out != out:
            faults.append(f"standard output {actual_out[:300]!r}, expected {out!r}")
        if actual_err != err:
            faults.append(f"standard error {actual_err!r}, expected {err!r}")
        if result.returncode != status:
            faults.append(f"status {result.returncode}, expected {status}")
        failures += report(f"arena {' '.join(map(repr, arguments))}", faults)
    failures += report("--help and -h write the same text",
                       [] if len(usage_texts) <= 1 else ["they differ"])

    # Help that cannot be written is an error like any other failed write.
    if os.path.exists("/dev/full"):
        with open("/dev/full", "wb") as full:
            result = run(game, ["--help"], stdout=full)
        expected = "arena: cannot write standard output: No space left on device\n"
        actual = result.stderr.decode("utf-8", "replace")
        failures += report("arena --help >/dev/full",
                           [] if result.returncode == 2 and actual == expected else
                           [f"status {result.returncode}, standard error {actual!r}"])

    print(f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
