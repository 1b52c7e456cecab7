#!/usr/bin/env python3
"""Runs one end-to-end case: pipes CASE.in into the game and compares, byte for byte, its
whole standard output with CASE.out and its exit status with CASE.status (0 when absent).
CASE.args, when there is one, gives the game's arguments, one a line.

The same case is run a second time with every line end typed as CR LF, which must not change
a byte of the output. --wrap "CMD ARGS" runs the game under a checking program (valgrind),
once. --emulator "CMD ARGS" runs the game under the program that runs it at all (Wine for the
Windows build), with every check."""

from __future__ import annotations

import pathlib
import shlex
import subprocess
import sys

from support.game import argument_parser, first_difference, game_command, run_cases


def compare(run: subprocess.CompletedProcess, expected: bytes,
            expected_status: int) -> list[str]:
    problems = []
    if run.returncode != expected_status:
        problems.append(f"exit status {run.returncode}, expected {expected_status}")
    if run.stdout != expected:
        problems.append(f"output differs: {first_difference(expected, run.stdout)}")
    if run.stderr:
        problems.append(f"standard error: {run.stderr.decode('latin-1')[:4000]}")
    return problems


def main() -> int:
    parser = argument_parser(__doc__)
    parser.add_argument("--wrap", default="")
    parser.add_argument("case")
    args = parser.parse_args()
    case = pathlib.Path(args.case)
    given = case.with_suffix(".in").read_bytes()
    expected = case.with_suffix(".out").read_bytes()
    status_file = case.with_suffix(".status")
    expected_status = int(status_file.read_text().strip()) if status_file.exists() else 0
    args_file = case.with_suffix(".args")
    arguments = args_file.read_text().splitlines() if args_file.exists() else []
    *emulator, game = game_command(args)
    command = emulator + shlex.split(args.wrap) + [game] + arguments

    def played(given_as: bytes):
        return lambda: compare(subprocess.run(command, input=given_as, capture_output=True,
                                              timeout=300), expected, expected_status)

    cases = [(f"{case.name}, line ends LF", played(given))]
    if not args.wrap:
        crlf = given.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        cases.append((f"{case.name}, line ends CR LF", played(crlf)))
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
