#!/usr/bin/env python3
"""Plays the session of the manual page's EXAMPLES through the game and compares the output
with the page, so that the page cannot drift from the program.

The session stands in the roff source between the comments `.\\" example session begins`
and `.\\" example session ends`, as a terminal shows it: each typed answer is in bold
(\\fB...\\fP) at the end of its line, and the line end after it is the terminal's echo of
Enter. Without the answers and their line ends, the text is the game's exact output. The
line after `.\\" example script` gives the same answers to the game on one line.

Usage: check_example.py [--emulator "CMD ARGS"] GAME PAGE (PAGE may be gzip-compressed)"""

from __future__ import annotations

import gzip
import pathlib
import re
import shlex
import subprocess
import sys

from support.game import argument_parser, first_difference, game_command, run_cases

BEGIN = '.\\" example session begins'
END = '.\\" example session ends'
SCRIPT = '.\\" example script'

# The only escapes the session may use; any other one fails the test rather than being
# guessed at.
ESCAPES = {"\\e": "\\", "\\-": "-", "\\&": "", "\\(aq": "'", "\\(dq": '"', "\\(ga": "`"}
TOKEN = re.compile(r"\\fB|\\fP|\\\(..|\\.|[^\\]+")


class PageError(Exception):
    pass


def read_page(path: pathlib.Path) -> list[str]:
    data = path.read_bytes()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    return data.decode("utf-8").split("\n")


def unescape(line: str, number: int) -> tuple[str, str | None]:
    """The text of one session line and the answer typed at its end, if any."""
    text, typed, bold = [], None, None
    for token in TOKEN.findall(line):
        if token == "\\fB":
            if bold is not None or typed is not None:
                raise PageError(f"line {number}: a second answer on one line")
            bold = []
        elif token == "\\fP":
            if bold is None:
                raise PageError(f"line {number}: \\fP without \\fB")
            typed, bold = "".join(bold), None
        elif token.startswith("\\"):
            if token not in ESCAPES:
                raise PageError(f"line {number}: unknown escape {token!r}")
            (bold if bold is not None else text).append(ESCAPES[token])
        else:
            if typed is not None:
                raise PageError(f"line {number}: text after the typed answer")
            (bold if bold is not None else text).append(token)
    if bold is not None:
        raise PageError(f"line {number}: \\fB without \\fP")
    return "".join(text), typed


def session(lines: list[str]) -> tuple[list[str], str]:
    """The typed answers and the game's output."""
    try:
        first = lines.index(BEGIN) + 1
        last = lines.index(END)
    except ValueError:
        raise PageError("the session's begin or end comment is missing") from None
    if last - first < 10:
        raise PageError("the session is empty or cut short")
    answers, output = [], []
    for number, line in enumerate(lines[first:last], start=first + 1):
        if line.startswith(".") or line.startswith("'"):
            raise PageError(f"line {number}: a request inside the session: {line!r}")
        text, typed = unescape(line, number)
        output.append(text)
        if typed is None:
            output.append("\n")
        else:
            answers.append(typed)
    return answers, "".join(output)


def script_answers(lines: list[str]) -> list[str]:
    try:
        line = lines[lines.index(SCRIPT) + 1]
    except (ValueError, IndexError):
        raise PageError("the script's comment is missing") from None
    words = shlex.split(unescape(line, 0)[0])
    if words[:1] != ["echo"] or words[-2:] != ["|", "arena"]:
        raise PageError(f"the script is not `echo ANSWERS | arena`: {line!r}")
    return words[1:-2]


def play(game: list[str], given: str, expected: str) -> list[str]:
    run = subprocess.run(game, input=given.encode(), capture_output=True, timeout=60)
    actual = run.stdout.decode("utf-8", "replace")
    problems = []
    if actual != expected:
        problems.append("the game's output differs from the page's: "
                        f"{first_difference(expected, actual)}")
    if run.returncode != 0:
        problems.append(f"exit status {run.returncode}, expected 0 (the session ends with Exit)")
    if run.stderr:
        problems.append(f"standard error: {run.stderr[:2000]!r}")
    return problems


def main() -> int:
    parser = argument_parser(__doc__)
    parser.add_argument("page", type=pathlib.Path)
    args = parser.parse_args()
    game, page = game_command(args), args.page
    try:
        lines = read_page(page)
        answers, expected = session(lines)
        script = script_answers(lines)
    except PageError as error:
        return run_cases([(f"{page}: the example session and script", lambda: [str(error)])])
    shown = f"{len(answers)} answers, {expected.count(chr(10))} lines of output"
    return run_cases([
        ("the script's answers are the session's",
         lambda: [] if script == answers else [f"the script's {script}, the session's {answers}"]),
        (f"the session typed, one answer a line: {shown} as on the page",
         lambda: play(game, "".join(a + "\n" for a in answers), expected)),
        (f"the script, every answer on one line: {shown} as on the page",
         lambda: play(game, " ".join(script) + "\n", expected)),
    ])


if __name__ == "__main__":
    sys.exit(main())
