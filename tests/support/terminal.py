"""The native game on a pseudo-terminal, as its controlling terminal, the way a person plays
it. Two ways to type:

- answer(prompt, answer) waits until the screen ends with the prompt, written after the
  latest typed line, then types the answer and its Enter: a prompt not flushed before the
  game reads would stall the session (the hardening test);
- type(keys), after wait_until_waiting(), types keys only once the game is blocked reading
  the keyboard with nothing left to read, so the terminal's echo and the game's answers fall
  on the screen in a fixed order (the reference screen for the browser test); play() types
  a whole session that way.

POSIX only (and wait_until_waiting() Linux only: it reads /proc)."""

from __future__ import annotations

import fcntl
import os
import platform
import select
import struct
import termios
import time

TIMEOUT = 20.0
CTRL_D = b"\x04"
# The read system call's number, as /proc/PID/syscall shows it.
READ_SYSCALL = {"x86_64": 0, "aarch64": 63}.get(platform.machine())


class Terminal:
    def __init__(self, game: str, timeout: float = TIMEOUT, arguments: tuple = ()):
        self.timeout = timeout
        self.master, self.slave = os.openpty()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.close(self.master)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                os.execv(game, [game, *arguments])
            finally:
                os._exit(127)
        # The slave stays open here: its input queue tells whether the game took a line, and
        # what the game wrote can still be read after it has ended.
        self.screen = b""  # as the terminal shows it, line ends CR LF
        self.status = None
        # Where the game's answer to the latest answered line starts, in shown().
        self.mark = 0
        # How often the game had gone to sleep when the latest keys were typed.
        self.sleeps_at_typing = -1

    def shown(self) -> bytes:
        """The screen with LF line ends."""
        return self.screen.replace(b"\r\n", b"\n")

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

    def send(self, keys: bytes) -> None:
        """Types keys with nothing awaited before or after."""
        os.write(self.master, keys)

    def read_more(self, deadline: float, waiting_for) -> None:
        """Reads what comes by the deadline; raises once it has passed or the game has ended
        with nothing more to show."""
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"waited for {waiting_for!r}; screen ends {self.screen[-200:]!r}")
        if not self.read_some(min(left, 0.05)) and self.exited() and not self.read_some(0.05):
            raise EOFError(f"the game ended (status {self.status}) while waited for "
                           f"{waiting_for!r}; screen ends {self.screen[-200:]!r}")

    def wait_for(self, *endings: bytes) -> bytes:
        """Reads until the screen ends with one of the endings, written after the latest
        answered line: the game now waits for the keyboard. Returns that ending."""
        deadline = time.monotonic() + self.timeout
        while True:
            shown = self.shown()
            for ending in endings:
                if shown.endswith(ending) and len(shown) - len(ending) >= self.mark:
                    return ending
            self.read_more(deadline, endings)

    def answer(self, prompt: bytes, answer: bytes) -> None:
        self.wait_for(prompt)
        typed_at = len(self.shown())
        self.send(answer + b"\n")
        # The terminal echoes the line at once, before the game reads it.
        deadline = time.monotonic() + self.timeout
        while self.shown().find(answer + b"\n", typed_at) < 0:
            self.read_more(deadline, answer)
        self.mark = self.shown().find(answer + b"\n", typed_at) + len(answer) + 1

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
        deadline = time.monotonic() + self.timeout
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
        """Types keys and waits for their echo."""
        typed_at = len(self.screen)
        self.sleeps_at_typing = self.sleeps()
        self.send(keys)
        # The terminal echoes what it took before the game can answer it.
        echo = keys.replace(CTRL_D, b"").replace(b"\n", b"\r\n")
        deadline = time.monotonic() + self.timeout
        while len(self.screen) < typed_at + len(echo):
            if time.monotonic() > deadline:
                raise TimeoutError(f"no echo of {keys!r}")
            self.read_some(0.05)
        if not self.screen.startswith(echo, typed_at):
            raise AssertionError(f"echo of {keys!r} is {self.screen[typed_at:][:80]!r}")

    def finish(self) -> int:
        """Waits for the game to end, reading what it writes; its exit status."""
        deadline = time.monotonic() + self.timeout
        while not self.exited():
            if time.monotonic() > deadline:
                self.kill()
                raise TimeoutError("the game did not end")
            self.read_some(0.01)
        self.close()
        return self.status

    def close(self) -> None:
        """Reads what is left on the screen and closes the terminal."""
        if self.slave < 0:
            return
        os.close(self.slave)
        self.slave = -1
        while self.read_some(0.2):
            pass
        os.close(self.master)

    def kill(self) -> None:
        if not self.exited():
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
            self.status = -9


def play(game: str, chunks: list, arguments: tuple = ()) -> tuple:
    """Types each chunk (bytes) once the game waits, then Ctrl-D while it still runs.
    Returns the screen as text and the exit status. The game is given the arguments."""
    t = Terminal(game, arguments=arguments)
    try:
        for keys in chunks:
            if not t.wait_until_waiting():
                break
            t.type(keys)
        while t.wait_until_waiting():
            t.type(CTRL_D)
        status = t.finish()
    except BaseException:
        t.kill()
        raise
    return screen_text(t.screen.decode("utf-8", "replace")), status


def screen_text(shown: str) -> str:
    """The screen's lines without trailing blanks, and without the empty lines below."""
    lines = [line.rstrip() for line in shown.replace("\r\n", "\n").split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)
