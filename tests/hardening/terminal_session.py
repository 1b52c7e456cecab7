#!/usr/bin/env python3
"""Plays the game on a real pseudo-terminal, typing each answer only once the question it
answers is on the screen: a prompt that was not flushed before the game waits would stall
the session. Also holds the echo that the browser suites' reference screen puts for typed
keys (support.terminal.echo) against the terminal's own. Usage: terminal_session.py GAME"""

import sys
import time

from support.game import argument_parser, run_cases
from support.terminal import CTRL_D, Terminal, echo

TIMEOUT = 10.0
BONUS = b"else Defence) :"


def whole_session(game: str) -> list:
    t = Terminal(game, TIMEOUT)
    for prompt, answer in [(b"action:", b"1"), (b"action:", b"1"), (b"action:", b"1"),
                           (b"Streinght : ", b"8"), (b"Agility : ", b"2"),
                           (b"action:", b"1"), (b"action:", b"1"), (b"action:", b"3"),
                           (b"Streinght : ", b"5"), (b"Agility : ", b"5"),
                           (b"action:", b"3"), (b"action:", b"2"),
                           (b"Hero number1:", b"1"), (b"Hero number2:", b"2")]:
        t.answer(prompt, answer)
    answers = 0
    while True:
        seen = t.wait_for(BONUS, b"action:")
        if seen == b"action:":
            break
        t.answer(BONUS, b"4" if answers % 2 == 0 else b"0")
        answers += 1
    problems = []
    if b"is the winner\n\n" not in t.shown() and b"There is no winner\n\n" not in t.shown():
        problems.append("no winner message")
    if answers == 0:
        problems.append("no bonus question was asked")
    t.answer(b"action:", b"3")
    t.answer(b"action:", b"1")
    t.wait_for(b"action:")
    if b"2 Hero on the arena is: \n Streinght : 5\n Agility : 5\n Magic : 10\n" not in t.shown():
        problems.append("the listing does not show the second hero")
    t.answer(b"action:", b"4")
    status = t.finish()
    if status != 0:
        problems.append(f"exit status {status} after Exit")
    return problems


def end_of_input(game: str) -> list:
    t = Terminal(game, TIMEOUT)
    t.answer(b"action:", b"2")
    t.wait_for(b"Wich Hero you want to change/create(for 1 to 10):")
    t.send(CTRL_D)  # on an empty line
    return ended_by_end_of_input(t, b"(for 1 to 10):\n")


def ended_by_end_of_input(t: Terminal, screen_ending: bytes) -> list:
    """The game must end by itself with status 1, its screen ending as given."""
    status = t.finish()
    problems = []
    if status != 1:
        problems.append(f"exit status {status} after end of input, expected 1")
    if not t.shown().endswith(screen_ending):
        problems.append(f"screen ends {t.shown()[-60:]!r}, expected ...{screen_ending!r}")
    return problems


def end_of_input_after_a_number(game: str) -> list:
    """12, Ctrl-D, Ctrl-D at the Streinght prompt: the first Ctrl-D hands 12 over without a
    newline, the second is the end of input, which is final: the game takes 12, asks for the
    Agility and ends at once, without waiting for a third."""
    t = Terminal(game, TIMEOUT)
    for prompt, answer in [(b"action:", b"1"), (b"action:", b"1"), (b"action:", b"1")]:
        t.answer(prompt, answer)
    t.wait_for(b"Streinght : ")
    t.send(b"12" + CTRL_D)
    t.wait_for(b"Streinght : 12")  # the echo
    t.send(CTRL_D)
    return ended_by_end_of_input(t, b"Streinght : 12Agility : \n")


# Lines a keyboard types, each at the main menu's prompt, where each is one answer and none an
# action: text, blanks, Tab, characters of several bytes, and Ctrl-D handing over a part of a line.
TYPED_LINES = [b"12\n", b"  12  \n", b"\t7\t\n", "été ✓ 😀\n".encode(), b"ab" + CTRL_D + b"\n"]


def echo_is_the_terminals(game: str) -> list:
    """Each line typed once the game waits: the terminal's own echo of it is echo()'s."""
    t = Terminal(game, TIMEOUT)
    problems = []
    for keys in TYPED_LINES:
        t.wait_for(b"action:")
        typed_at = len(t.screen)
        t.send(keys)
        want = echo(keys)
        deadline = time.monotonic() + TIMEOUT
        while len(t.screen) < typed_at + len(want):
            t.read_more(deadline, want)
        shown = t.screen[typed_at:typed_at + len(want)]
        if shown != want:
            problems.append(f"{keys!r} echoed {shown!r}, the reference shows {want!r}")
        # The prompt that answers this line comes after its echo.
        t.mark = len(t.screen[:typed_at + len(want)].replace(b"\r\n", b"\n"))
    t.wait_for(b"action:")
    t.send(b"4\n")
    status = t.finish()
    if status != 0:
        problems.append(f"exit status {status} after Exit")
    return problems


def main() -> int:
    game = argument_parser(__doc__).parse_args().game
    return run_cases([("whole session", lambda: whole_session(game)),
                      ("Ctrl-D at a prompt", lambda: end_of_input(game)),
                      ("12, Ctrl-D, Ctrl-D at a prompt",
                       lambda: end_of_input_after_a_number(game)),
                      ("the reference's echo is the terminal's",
                       lambda: echo_is_the_terminals(game))])


if __name__ == "__main__":
    sys.exit(main())
