"""Running the game as a measured child process, for the hardening tests."""

import subprocess
import tempfile
import threading
from typing import Iterable


def run_measured(game: list, chunks: Iterable[bytes], timeout: float = 120.0):
    """Feeds the chunks to the game's standard input from a thread and collects its output.
    The game is a command: the program, or the program that runs it and then the program.
    Returns (exit status, output, peak resident memory in KiB) of the game.

    The peak is taken by GNU time, a small process of its own: a child started straight from
    this (large) interpreter would be charged with the interpreter's memory too."""
    report = tempfile.NamedTemporaryFile(prefix="peak-rss-")
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name] + game,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def feed():
        try:
            for chunk in chunks:
                proc.stdin.write(chunk)
            proc.stdin.close()
        except (BrokenPipeError, ValueError):
            pass

    feeder = threading.Thread(target=feed, daemon=True)
    feeder.start()
    timer = threading.Timer(timeout, proc.kill)
    timer.start()
    try:
        output = proc.stdout.read()
        proc.wait()
    finally:
        timer.cancel()
    feeder.join(timeout=5)
    lines = open(report.name).read().split()
    peak = int(lines[-1]) if lines and lines[-1].isdigit() else -1
    return proc.returncode, output, peak
