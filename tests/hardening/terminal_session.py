#!/usr/bin/env python3
"""Plays the game on a real pseudo-terminal, typing each answer only once the question it
answers is on the screen: a prompt that was not flushed before the game waits would stall
the session. Usage: terminal_session.py GAME"""

import os
import pty
import select
import sys
import time

from game_process import report

TIMEOUT = 10.0
BONUS = b"else Defence) :"


class Terminal:
    def __init__(self, game: str):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execv(game, [game])
        self.screen = b""
        # Where the game's answer to the latest typed line starts.
        self.mark = 0

    def read_more(self, deadline: float, waiting_for) -> None:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"waited for {waiting_for}; screen ends {self.screen[-200:]!r}")
        ready, _, _ = select.select([self.fd], [], [], left)
        if ready:
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                raise EOFError(f"game closed the terminal; screen ends {self.screen[-200:]!r}")
            self.screen += chunk.replace(b"\r\n", b"\n")

    def wait_for(self, *endings: bytes) -> bytes:
        """Reads until the screen ends with one of the endings, written after the latest
        typed line: the game now waits for the keyboard."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            for ending in endings:
                if self.screen.endswith(ending) and len(self.screen) - len(ending) >= self.mark:
                    return ending
            self.read_more(deadline, endings)

    def type(self, prompt: bytes, answer: bytes) -> None:
        self.wait_for(prompt)
        typed_at = len(self.screen)
        os.write(self.fd, answer + b"\n")
        # The terminal echoes the line at once, before the game reads it.
        deadline = time.monotonic() + TIMEOUT
        while self.screen.find(answer + b"\n", typed_at) < 0:
            self.read_more(deadline, answer)
        self.mark = self.screen.find(answer + b"\n", typed_at) + len(answer) + 1

    def finish(self) -> int:
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            chunk = b""
            if select.select([self.fd], [], [], 0.05)[0]:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    pass
            if chunk:
                self.screen += chunk.replace(b"\r\n", b"\n")
                continue
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, 9)
        raise TimeoutError("the game did not end")


def whole_session(game: str) -> list:
    t = Terminal(game)
    for prompt, answer in [(b"action:", b"1"), (b"action:", b"1"), (b"action:", b"1"),
                           (b"Streinght : ", b"8"), (b"Agility : ", b"2"),
                           (b"action:", b"1"), (b"action:", b"1"), (b"action:", b"3"),
                           (b"Streinght : ", b"5"), (b"Agility : ", b"5"),
                           (b"action:", b"3"), (b"action:", b"2"),
                           (b"Hero number1:", b"1"), (b"Hero number2:", b"2")]:
        t.type(prompt, answer)
    answers = 0
    while True:
        seen = t.wait_for(BONUS, b"action:")
        if seen == b"action:":
            break
        t.type(BONUS, b"4" if answers % 2 == 0 else b"0")
        answers += 1
    problems = []
    if b"is the winner\n\n" not in t.screen and b"There is no winner\n\n" not in t.screen:
        problems.append("no winner message")
    if answers == 0:
        problems.append("no bonus question was asked")
    t.type(b"action:", b"3")
    t.type(b"action:", b"1")
    t.wait_for(b"action:")
    if b"2 Hero on the arena is: \n Streinght : 5\n Agility : 5\n Magic : 10\n" not in t.screen:
        problems.append("the listing does not show the second hero")
    t.type(b"action:", b"4")
    status = t.finish()
    if status != 0:
        problems.append(f"exit status {status} after Exit")
    return problems


def end_of_input(game: str) -> list:
    t = Terminal(game)
    t.type(b"action:", b"2")
    t.wait_for(b"Wich Hero you want to change/create(for 1 to 10):")
    os.write(t.fd, b"\x04")  # Ctrl-D on an empty line
    return ended_by_end_of_input(t, b"(for 1 to 10):\n")


def ended_by_end_of_input(t: Terminal, screen_ending: bytes) -> list:
    """The game must end by itself with status 1, its screen ending as given."""
    status = t.finish()
    problems = []
    if status != 1:
        problems.append(f"exit status {status} after end of input, expected 1")
    if not t.screen.endswith(screen_ending):
        problems.append(f"screen ends {t.screen[-60:]!r}, expected ...{screen_ending!r}")
    return problems


def end_of_input_after_a_number(game: str) -> list:
    """12, Ctrl-D, Ctrl-D at the Streinght prompt: the first Ctrl-D hands 12 over without a
    newline, the second is the end of input, which is final: the game takes 12, asks for the
    Agility and ends at once, without waiting for a third."""
    t = Terminal(game)
    for prompt, answer in [(b"action:", b"1"), (b"action:", b"1"), (b"action:", b"1")]:
        t.type(prompt, answer)
    t.wait_for(b"Streinght : ")
    os.write(t.fd, b"12\x04")
    deadline = time.monotonic() + TIMEOUT
    while not t.screen.endswith(b"Streinght : 12"):
        t.read_more(deadline, b"the echo of 12")
    os.write(t.fd, b"\x04")
    return ended_by_end_of_input(t, b"Streinght : 12Agility : \n")


def main() -> int:
    failed = False
    for name, case in [("whole session", whole_session), ("Ctrl-D at a prompt", end_of_input),
                       ("12, Ctrl-D, Ctrl-D at a prompt", end_of_input_after_a_number)]:
        try:
            problems = case(sys.argv[1])
        except (TimeoutError, EOFError) as error:
            problems = [str(error)]
        failed |= report(name, problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
