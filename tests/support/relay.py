"""The relay between two screens of one game, run for a test: relay/arena-relay as a process of
its own on a free port of 127.0.0.1, its address read from the line it prints once it listens."""

import pathlib
import subprocess
import sys

PROGRAM = pathlib.Path(__file__).resolve().parents[2] / "relay" / "arena-relay"


class Relay:
    """The relay started with ARGS beside --port 0; `url` is its ws:// address."""

    def __init__(self, *args, program=PROGRAM, timeout=60.0):
        self.timeout = timeout
        self.process = subprocess.Popen([sys.executable, str(program), "--port", "0", *args],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if "listening on ws://127.0.0.1:" not in line:
            self.stop()
            raise AssertionError(f"the relay said {line!r}")
        self.url = line.split()[-1]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=self.timeout)
        self.process.stdout.close()
