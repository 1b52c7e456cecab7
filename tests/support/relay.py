"""The relay between two screens of one game, run for a test: relay/arena-relay as a process of
its own on a free port of 127.0.0.1, its address read from the line it prints once it listens."""

import json
import pathlib
import subprocess
import sys

PROGRAM = pathlib.Path(__file__).resolve().parents[2] / "relay" / "arena-relay"

# The relay with limits of the test's own (a JSON of Limits' fields, then the options).
WITH_LIMITS = """import json, sys
sys.path.insert(0, sys.argv[1])
from arena_relay.cli import main
from arena_relay.limits import Limits
sys.exit(main(sys.argv[3:], Limits(**json.loads(sys.argv[2]))))"""


class Relay:
    """The relay started with ARGS beside --port 0; `url` is its ws:// address. With `limits`
    ({field: value} of Limits) it runs with those; with `stderr` its standard error is kept, for
    stop() to return."""

    def __init__(self, *args, program=PROGRAM, timeout=60.0, limits=None, stderr=False,
                 bind="127.0.0.1", **popen):
        self.timeout = timeout
        command = [sys.executable, str(program)]
        if limits is not None:
            command = [sys.executable, "-c", WITH_LIMITS, str(pathlib.Path(program).parent),
                       json.dumps(limits)]
        if bind != "127.0.0.1":
            args = ("--bind", bind, *args)
        self.process = subprocess.Popen([*command, "--port", "0", *args],
                                        stdout=subprocess.PIPE, text=True,
                                        stderr=subprocess.PIPE if stderr else None, **popen)
        line = self.process.stdout.readline()
        self.line = line
        host = f"[{bind}]" if ":" in bind else bind
        if f"listening on ws://{host}:" not in line:
            self.stop()
            raise AssertionError(f"the relay said {line!r}")
        self.url = line.split()[-1]
        self.port = int(self.url.rsplit(":", 1)[1])

    def stop(self) -> str:
        """Stops the relay (SIGTERM, by its id); its standard error if kept."""
        if self.process.poll() is None:
            self.process.terminate()
        try:
            _, err = self.process.communicate(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, err = self.process.communicate()
        return err or ""
