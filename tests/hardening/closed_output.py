#!/usr/bin/env python3
"""Endless input ("3" tokens go back and forth between the menus) with nowhere to write the
output: the game must notice the failed write and stop, never spin. With SIGPIPE ignored it
ends with status 2 and says why on standard error. And input that stays open with nothing
typed: the game must end at its first prompt, not wait for a line it could never answer.
Usage: closed_output.py GAME"""

import os
import signal
import subprocess
import sys
import threading

from support.game import argument_parser, run_cases

TIMEOUT = 20


def endless_threes(pipe) -> None:
    chunk = b"3\n" * 32768
    try:
        while True:
            pipe.write(chunk)
    except (BrokenPipeError, ValueError, OSError):
        pass


def run_with_closed_output(game: str, ignore_sigpipe: bool, idle_input: bool = False):
    """(exit status or None when the game had to be killed, standard error)"""
    read_end, write_end = os.pipe()
    os.close(read_end)

    def child_setup():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore_sigpipe else signal.SIG_DFL)

    proc = subprocess.Popen([game], stdin=subprocess.PIPE, stdout=write_end,
                            stderr=subprocess.PIPE, preexec_fn=child_setup,
                            restore_signals=False)
    os.close(write_end)
    if not idle_input:
        threading.Thread(target=endless_threes, args=(proc.stdin,), daemon=True).start()
    timer = threading.Timer(TIMEOUT, proc.kill)
    timer.start()
    error = proc.stderr.read()
    status = proc.wait()
    proc.stdin.close()
    killed = not timer.is_alive()
    timer.cancel()
    return (None if killed else status), error


def sigpipe_ignored(game: str) -> list[str]:
    status, error = run_with_closed_output(game, ignore_sigpipe=True)
    expected = b"arena: cannot write standard output: Broken pipe\n"
    return ([] if status == 2 else [f"status {status}, expected 2"]) + \
        ([] if error == expected else [f"standard error {error[:200]!r}, expected {expected!r}"])


def idle_input(game: str) -> list[str]:
    status, error = run_with_closed_output(game, ignore_sigpipe=True, idle_input=True)
    expected = b"arena: cannot write standard output: Broken pipe\n"
    return ([] if status == 2 else [f"status {status}, expected 2 at once"]) + \
        ([] if error == expected else [f"standard error {error[:200]!r}, expected {expected!r}"])


def sigpipe_default(game: str) -> list[str]:
    status, error = run_with_closed_output(game, ignore_sigpipe=False)
    ended = [] if status == -signal.SIGPIPE else [f"status {status}, expected the end by SIGPIPE"]
    return ended + ([] if not error else [f"standard error {error[:200]!r}"])


def main() -> int:
    game = argument_parser(__doc__).parse_args().game
    return run_cases([("SIGPIPE ignored: status 2 and the reason", lambda: sigpipe_ignored(game)),
                      ("input open and idle: status 2 at the first prompt",
                       lambda: idle_input(game)),
                      ("SIGPIPE at its default: the end by SIGPIPE",
                       lambda: sigpipe_default(game))])


if __name__ == "__main__":
    sys.exit(main())
