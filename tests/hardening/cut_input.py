#!/usr/bin/env python3
"""Cuts a whole session short after each of its tokens in turn. Every cut run must end with
status 1 and the one line end of end of input, and before that line end its output must be
a prefix of the whole session's output.
Usage: cut_input.py [--emulator "CMD ARGS"] GAME SESSION.in"""

import re
import subprocess
import sys

from support.game import argument_parser, game_command, run_cases


def run(game: list, given: bytes) -> subprocess.CompletedProcess:
    return subprocess.run(game, input=given, capture_output=True, timeout=60)


def cut_problems(cut: subprocess.CompletedProcess, whole: bytes) -> list[str]:
    if cut.returncode == 1 and cut.stdout.endswith(b"\n") and \
            whole.startswith(cut.stdout[:-1]) and not cut.stderr:
        return []
    return [f"status {cut.returncode}, output ends {cut.stdout[-80:]!r}, "
            f"standard error {cut.stderr[:200]!r}"]


def whole_problems(cut: subprocess.CompletedProcess, whole: bytes) -> list[str]:
    if cut.returncode == 0 and cut.stdout == whole:
        return []
    return [f"status {cut.returncode} and {len(cut.stdout)} bytes of output; expected status 0 "
            f"and the whole session's {len(whole)} bytes"]


def main() -> int:
    parser = argument_parser(__doc__)
    parser.add_argument("session")
    args = parser.parse_args()
    game, session = game_command(args), args.session
    given = open(session, "rb").read()
    whole = run(game, given)
    ends = [m.end() for m in re.finditer(rb"[^ \t\r\n\v\f]+", given)]

    def whole_session() -> list[str]:
        return [] if whole.returncode == 0 and not whole.stderr else \
            [f"status {whole.returncode}, expected 0; standard error {whole.stderr[:200]!r}"]

    def cut_after(end: int):
        if end == ends[-1]:  # the last token ends the session itself
            return lambda: whole_problems(run(game, given[:end]), whole.stdout)
        return lambda: cut_problems(run(game, given[:end]), whole.stdout)

    return run_cases([("the whole session", whole_session)] +
                     [(f"cut after token {count} ({given[:end][-20:]!r})", cut_after(end))
                      for count, end in enumerate(ends, start=1)])


if __name__ == "__main__":
    sys.exit(main())
