#!/usr/bin/env python3
"""Endless input ("3" tokens go back and forth between the menus) with nowhere to write the
output: the game must notice the failed write and stop, never spin. Usage: closed_output.py GAME"""

import os
import signal
import subprocess
import sys
import threading

from game_process import report

TIMEOUT = 20


def endless_threes(pipe) -> None:
    chunk = b"3\n" * 32768
    try:
        while True:
            pipe.write(chunk)
    except (BrokenPipeError, ValueError, OSError):
        pass


def run_with_closed_output(game: str, ignore_sigpipe: bool) -> int:
    read_end, write_end = os.pipe()
    os.close(read_end)

    def child_setup():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore_sigpipe else signal.SIG_DFL)

    proc = subprocess.Popen([game], stdin=subprocess.PIPE, stdout=write_end,
                            preexec_fn=child_setup, restore_signals=False)
    os.close(write_end)
    threading.Thread(target=endless_threes, args=(proc.stdin,), daemon=True).start()
    try:
        return proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def main() -> int:
    game = sys.argv[1]
    failed = False
    status = run_with_closed_output(game, ignore_sigpipe=True)
    failed |= report(f"SIGPIPE ignored: status {status}",
                     [] if status is not None and status > 0 else ["expected a non-zero status"])
    status = run_with_closed_output(game, ignore_sigpipe=False)
    failed |= report(f"SIGPIPE at its default: status {status}",
                     [] if status is not None and status != 0 else ["expected a signal or a "
                                                                    "non-zero status"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
