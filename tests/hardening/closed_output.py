#!/usr/bin/env python3
"""Endless input ("3" tokens go back and forth between the menus) with nowhere to write the
output: the game must notice the failed write and stop, never spin. With SIGPIPE ignored it
ends with status 2 and says why on standard error. Usage: closed_output.py GAME"""

import os
import pathlib
import signal
import subprocess
import sys
import threading

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support.game import argument_parser, report  # noqa: E402

TIMEOUT = 20


def endless_threes(pipe) -> None:
    chunk = b"3\n" * 32768
    try:
        while True:
            pipe.write(chunk)
    except (BrokenPipeError, ValueError, OSError):
        pass


def run_with_closed_output(game: str, ignore_sigpipe: bool):
    """(exit status or None when the game had to be killed, standard error)"""
    read_end, write_end = os.pipe()
    os.close(read_end)

    def child_setup():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore_sigpipe else signal.SIG_DFL)

    proc = subprocess.Popen([game], stdin=subprocess.PIPE, stdout=write_end,
                            stderr=subprocess.PIPE, preexec_fn=child_setup,
                            restore_signals=False)
    os.close(write_end)
    threading.Thread(target=endless_threes, args=(proc.stdin,), daemon=True).start()
    timer = threading.Timer(TIMEOUT, proc.kill)
    timer.start()
    error = proc.stderr.read()
    status = proc.wait()
    killed = not timer.is_alive()
    timer.cancel()
    return (None if killed else status), error


def main() -> int:
    game = argument_parser(__doc__).parse_args().game
    failed = False
    status, error = run_with_closed_output(game, ignore_sigpipe=True)
    expected = b"arena: cannot write standard output: Broken pipe\n"
    failed |= report(f"SIGPIPE ignored: status {status}",
                     ([] if status == 2 else ["expected status 2"])
                     + ([] if error == expected else [f"standard error {error[:200]!r}, "
                                                      f"expected {expected!r}"]))
    status, error = run_with_closed_output(game, ignore_sigpipe=False)
    failed |= report(f"SIGPIPE at its default: status {status}",
                     ([] if status == -signal.SIGPIPE else ["expected the end by SIGPIPE"])
                     + ([] if not error else [f"standard error {error[:200]!r}"]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
