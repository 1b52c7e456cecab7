#!/usr/bin/env python3
"""Cuts a whole session short after each of its tokens in turn. Every cut run must end with
status 1 and the one line end of end of input, and before that line end its output must be
a prefix of the whole session's output.
Usage: cut_input.py [--emulator "CMD ARGS"] GAME SESSION.in"""

import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support.game import argument_parser, game_command  # noqa: E402


def run(game: list, given: bytes) -> subprocess.CompletedProcess:
    return subprocess.run(game, input=given, capture_output=True, timeout=60)


def main() -> int:
    parser = argument_parser(__doc__)
    parser.add_argument("session")
    args = parser.parse_args()
    game, session = game_command(args), args.session
    given = open(session, "rb").read()
    whole = run(game, given)
    if whole.returncode != 0:
        print(f"the whole session ends with status {whole.returncode}, expected 0")
        return 1
    ends = [m.end() for m in re.finditer(rb"[^ \t\r\n\v\f]+", given)]
    failures = 0
    for count, end in enumerate(ends, start=1):
        cut = run(game, given[:end])
        if end == ends[-1]:
            ok = cut.returncode == 0 and cut.stdout == whole.stdout
        else:
            ok = (cut.returncode == 1 and cut.stdout.endswith(b"\n")
                  and whole.stdout.startswith(cut.stdout[:-1]) and not cut.stderr)
        if not ok:
            failures += 1
            print(f"cut after token {count} ({given[:end][-20:]!r}): status {cut.returncode}, "
                  f"output ends {cut.stdout[-80:]!r}")
    print(f"{len(ends)} cases, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
