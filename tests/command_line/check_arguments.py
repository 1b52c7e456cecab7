#!/usr/bin/env python3
"""The command line, as one table: for each list of arguments, the whole standard output,
standard error and exit status. Every run is given "4" (Exit) on standard input, so a game
started by mistake shows up as its menu on standard output.

Usage: check_arguments.py [--emulator "CMD ARGS"] GAME VERSION"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from typing import NamedTuple

from support.game import MENU, argument_parser, game_command, run_cases

HELP = "help"  # stands for the usage text, checked on its own below
# What a game that starts writes when it is given "4" (Exit).
PLAYED = MENU.decode() + "action:\n"


class Refusal(NamedTuple):
    """The two lines that refuse an argument, which they show in a quoted form."""
    text: str
    argument: str
    shown: str


def refusal(what: str, argument: str, shown: str | None = None) -> Refusal:
    shown = f"'{argument}'" if shown is None else shown
    return Refusal(f"arena: {what} {shown}\nTry 'arena --help'.\n", argument, shown)


def read_back(bash: str | None, shown: bytes, argument: bytes) -> list[str]:
    """The quoted form is the shell's: bash reads it back as the argument."""
    if bash is None:
        return ["bash not found: the quoted form is not read back"]
    echoed = subprocess.run([bash, "-c", b"printf %s " + shown],
                            stdout=subprocess.PIPE, timeout=30).stdout
    return [] if echoed == argument else [f"bash reads {shown!r} as {echoed!r}"]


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
        # What the shell would take for its own, quoted so that it reads it back.
        (["it's"], "", refusal("unexpected argument", "it's", r"'it'\''s'"), 2),
        (["'"], "", refusal("unexpected argument", "'", r"''\'''"), 2),
        (["-it's"], "", refusal("unknown option", "-it's", r"'-it'\''s'"), 2),
        (["a b"], "", refusal("unexpected argument", "a b"), 2),
        (["$HOME*"], "", refusal("unexpected argument", "$HOME*"), 2),
        ([r'\"`'], "", refusal("unexpected argument", r'\"`'), 2),
        # Arguments are taken in order; the first that asks for something decides.
        (["--help", "play"], HELP, "", 0),
        (["--version", "--help"], version_line, "", 0),
        (["play", "--help"], "", refusal("unexpected argument", "play"), 2),
        (["--bogus", "--version"], "", refusal("unknown option", "--bogus"), 2),
        # --versus-computer changes how the game is played and decides nothing by itself.
        (["--versus-computer"], PLAYED, "", 0),
        (["--versus-computer", "--versus-computer"], PLAYED, "", 0),
        (["--versus-computer", "--help"], HELP, "", 0),
        (["--help", "--versus-computer"], HELP, "", 0),
        (["--versus-computer", "--version"], version_line, "", 0),
        (["--versus-computer", "play"], "", refusal("unexpected argument", "play"), 2),
        (["--versus-computer=yes"], "", refusal("unknown option", "--versus-computer=yes"), 2),
        (["--versus"], "", refusal("unknown option", "--versus"), 2),
    ]


# Arguments that could act on a terminal or break the message's two lines, each with the form
# the message shows it in (which bash reads back, as every form): the shell's $'...' quoting,
# with escapes for control characters and for bytes that are no UTF-8 text. A Windows command
# line carries only text in the system's code page, so the cases beyond ASCII run natively only.
HOSTILE = [
    # argument, as the message shows it, native only
    (b"\x1b]2;pwned\x07", rb"$'\e]2;pwned\a'", False),  # sets the terminal's title
    (b"\x1b[2J\x1b[H", rb"$'\e[2J\e[H'", False),  # clears the screen
    (b"-\x1b[31m", rb"$'-\e[31m'", False),  # an option that turns the text red
    (b"a\nb", rb"$'a\nb'", False),
    (b"x\r\nTry 'arena --help'.", rb"$'x\r\nTry \'arena --help\'.'", False),
    (b"\t\v\f\b", rb"$'\t\v\f\b'", False),
    (b"--\x7f", rb"$'--\177'", False),
    (b"\x017", rb"$'\0017'", False),  # three octal digits, so the 7 stays apart
    (b"it's\\\n", rb"$'it\'s\\\n'", False),
    (b"caf\xc3\xa9 \xf0\x9f\x98\x80", b"'caf\xc3\xa9 \xf0\x9f\x98\x80'", True),  # UTF-8 text
    (b"\xff\xfe", rb"$'\377\376'", True),
    (b"\xc2\x9b2J", rb"$'\302\2332J'", True),  # U+009B, a control character too
    (b"\xc0\xaf", rb"$'\300\257'", True),  # an overlong form
    (b"\xed\xa0\x80", rb"$'\355\240\200'", True),  # a surrogate
    (b"\xf4\x90\x80\x80", rb"$'\364\220\200\200'", True),  # beyond U+10FFFF
    (b"\xe2\x82", rb"$'\342\202'", True),  # a character cut short
    (b"-\xe2\x82\xac\xe2", b"$'-\xe2\x82\xac\\342'", True),  # text, then a cut one
]


def hostile_problems(game: list[str], argument: bytes, shown: bytes, bash: str | None) -> list[str]:
    """A hostile argument is refused in exactly the two lines, with no control byte."""
    result = run(game, [argument])
    what = b"unknown option" if argument[:1] == b"-" and len(argument) > 1 \
        else b"unexpected argument"
    expected = b"arena: " + what + b" " + shown + b"\nTry 'arena --help'.\n"
    faults = []
    if result.stderr != expected:
        faults.append(f"standard error {result.stderr!r}, expected {expected!r}")
    if result.stderr.count(b"\n") != 2 or not result.stderr.endswith(b"\n"):
        faults.append("standard error is not two lines")
    controls = [byte for byte in result.stderr.replace(b"\n", b"")
                if byte < 0x20 or byte == 0x7f]
    text = result.stderr.decode("utf-8", "replace")
    controls += [c for c in text if "\x80" <= c <= "\x9f" or c == "\ufffd"]
    if controls:
        faults.append(f"standard error holds control or stray bytes {controls!r}")
    if result.stdout or result.returncode != 2:
        faults.append(f"status {result.returncode}, standard output {result.stdout[:80]!r}")
    return faults + read_back(bash, shown, argument)


def check_usage(text: str) -> list[str]:
    faults = []
    lines = text.split("\n")
    if not text.endswith("\n"):
        faults.append("the usage text does not end with a line end")
    if not lines[0].startswith("Usage: arena"):
        faults.append(f"the usage text starts with {lines[0]!r}")
    for needle in ("--help", "--version", "--versus-computer", "Exit status", "arena(6)"):
        if needle not in text:
            faults.append(f"the usage text does not mention {needle!r}")
    for status in ("0", "1", "2"):
        if status not in text.split("Exit status", 1)[-1]:
            faults.append(f"the usage text does not give exit status {status}")
    faults += [f"usage line longer than 79 columns: {line!r}" for line in lines if len(line) > 79]
    return faults


def run(game: list[str], arguments: list,
        stdout=subprocess.PIPE) -> subprocess.CompletedProcess:
    return subprocess.run([*game, *arguments], input=b"4\n", stdout=stdout,
                          stderr=subprocess.PIPE, timeout=30)


def main() -> int:
    parser = argument_parser(__doc__)
    parser.add_argument("version")
    args = parser.parse_args()
    game, version = game_command(args), args.version
    usage_texts = set()
    bash = shutil.which("bash")

    def listed(arguments, out, err, status) -> list[str]:
        result = run(game, arguments)
        actual_out = result.stdout.decode("utf-8", "replace")
        actual_err = result.stderr.decode("utf-8", "replace")
        faults = []
        if out == HELP:
            usage_texts.add(actual_out)
            faults += check_usage(actual_out)
        elif actual_out != out:
            faults.append(f"standard output {actual_out[:300]!r}, expected {out!r}")
        if isinstance(err, Refusal):
            faults += read_back(bash, err.shown.encode(), err.argument.encode())
            err = err.text
        if actual_err != err:
            faults.append(f"standard error {actual_err!r}, expected {err!r}")
        if result.returncode != status:
            faults.append(f"status {result.returncode}, expected {status}")
        return faults

    # Help that cannot be written is an error like any other failed write.
    def help_to_full_device() -> list[str]:
        with open("/dev/full", "wb") as full:
            result = run(game, ["--help"], stdout=full)
        expected = "arena: cannot write standard output: No space left on device\n"
        actual = result.stderr.decode("utf-8", "replace")
        return [] if result.returncode == 2 and actual == expected else \
            [f"status {result.returncode}, standard error {actual!r}"]

    native = not args.emulator
    cases = [(f"arena {' '.join(map(repr, arguments))}",
              lambda row=(arguments, out, err, status): listed(*row))
             for arguments, out, err, status in table(version)]
    # After the table's runs, which gather the usage texts.
    cases.append(("--help and -h write the same text",
                  lambda: [] if len(usage_texts) == 1 else
                  [f"{len(usage_texts)} different texts"]))
    cases += [(f"arena {argument!r}",
               lambda argument=argument, shown=shown: hostile_problems(game, argument, shown,
                                                                        bash))
              for argument, shown, native_only in HOSTILE if native or not native_only]
    if os.path.exists("/dev/full"):
        cases.append(("arena --help >/dev/full", help_to_full_device))
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
