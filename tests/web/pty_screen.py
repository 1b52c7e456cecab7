"""The native game on a pseudo-terminal, typed into as a person would: each chunk of keys is
typed only once the game is blocked reading the keyboard with nothing left to read, so the
terminal's echo and the game's answers fall on the screen in a fixed order. What the screen
shows at the end is the reference for the browser page."""

import fcntl
import os
import platform
import select
import struct
import termios
import time

TIMEOUT = 20.0
# The read system call's number, as /proc/PID/syscall shows it.
READ_SYSCALL = {"x86_64": 0, "aarch64": 63}[platform.machine()]
CTRL_D = b"\x04"


class NativeTerminal:
    def __init__(self, game: str):
        self.master, self.slave = os.openpty()
        self.pid = os.fork()
        if self.pid == 0:
            os.close(self.master)
            os.setsid()
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(self.slave, fd)
            try:
                os.execv(game, [game])
            finally:
                os._exit(127)
        # The slave stays open here: its input queue tells whether the game took a line.
        self.screen = b""
        self.status = None
        # How often the game had gone to sleep when the latest keys were typed.
        self.sleeps_at_typing = -1

    def read_some(self, wait: float) -> bool:
        if not select.select([self.master], [], [], wait)[0]:
            return False
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            return False
        self.screen += chunk
        return bool(chunk)

    def exited(self) -> bool:
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def sleeps(self) -> int:
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        return -1

    def blocked_reading(self) -> bool:
        """The game sits in read(0, ...), has slept again since the latest keys were typed
        (so it took them), and the terminal holds no line for it."""
        try:
            with open(f"/proc/{self.pid}/syscall") as f:
                fields = f.read().split()
            if self.sleeps() <= self.sleeps_at_typing:
                return False
        except OSError:
            return False
        if len(fields) < 2 or fields[0] != str(READ_SYSCALL) or int(fields[1], 16) != 0:
            return False
        queued = fcntl.ioctl(self.slave, termios.FIONREAD, struct.pack("i", 0))
        return struct.unpack("i", queued)[0] == 0

    def wait_until_waiting(self) -> bool:
        """True once the game waits for the keyboard and its output has all arrived; False
        once it has ended."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if self.exited():
                return False
            if self.blocked_reading():
                # The game writes nothing while it waits: what is still in flight is in
                # once the terminal has been quiet for a moment.
                while self.read_some(0.02):
                    pass
                if self.blocked_reading():
                    return True
            else:
                self.read_some(0.002)
        raise TimeoutError(f"the game neither waited nor ended; screen ends {self.screen[-200:]!r}")

    def type(self, keys: bytes) -> None:
        typed_at = len(self.screen)
        self.sleeps_at_typing = self.sleeps()
        os.write(self.master, keys)
        # The terminal echoes what it took before the game can answer it.
        echo = keys.replace(CTRL_D, b"").replace(b"\n", b"\r\n")
        deadline = time.monotonic() + TIMEOUT
        while len(self.screen) < typed_at + len(echo):
            if time.monotonic() > deadline:
                raise TimeoutError(f"no echo of {keys!r}")
            self.read_some(0.05)
        if not self.screen.startswith(echo, typed_at):
            raise AssertionError(f"echo of {keys!r} is {self.screen[typed_at:][:80]!r}")

    def finish(self) -> int:
        deadline = time.monotonic() + TIMEOUT
        while not self.exited():
            if time.monotonic() > deadline:
                os.kill(self.pid, 9)
                raise TimeoutError("the game did not end")
            self.read_some(0.01)
        os.close(self.slave)
        while self.read_some(0.2):
            pass
        os.close(self.master)
        return self.status


def play(game: str, chunks: list) -> tuple:
    """Types each chunk (bytes) once the game waits, then Ctrl-D while it still runs.
    Returns the screen as text and the exit status."""
    t = NativeTerminal(game)
    try:
        for keys in chunks:
            if not t.wait_until_waiting():
                break
            t.type(keys)
        while t.wait_until_waiting():
            t.type(CTRL_D)
        status = t.finish()
    except BaseException:
        if not t.exited():
            os.kill(t.pid, 9)
            os.waitpid(t.pid, 0)
        raise
    return screen_text(t.screen.decode("utf-8", "replace")), status


def screen_text(shown: str) -> str:
    """The screen's lines without trailing blanks, and without the empty lines below."""
    lines = [line.rstrip() for line in shown.replace("\r\n", "\n").split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)
