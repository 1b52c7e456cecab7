"""The native game on a pseudo-terminal, as its controlling terminal, the way a person plays
it. Two ways to type:

- answer(prompt, answer) waits until the screen ends with the prompt, written after the
  latest typed line, then types the answer and its Enter, the terminal echoing it: a prompt
  not flushed before the game reads would stall the session (the hardening test);
- on a terminal made with echo=False, the reference screen of the browser suites:
  wait_until_waiting() returns once the game sleeps reading the keyboard, has read every key
  typed and all it wrote is on the screen (counted, from the kernel's own accounts of the
  game's reads and writes, never guessed from a quiet moment); type(keys) then puts the echo
  the line discipline makes of the keys on the screen (echo()) and types them. A block typed
  ahead is echoed whole at the moment it is typed, before the game can answer any of it, as
  the line discipline defines it: the kernel's own echo of a block would race with the
  game's answers, and fall on the screen in pieces that depend on the machine's load.
  play() types a whole session that way.

POSIX only (and wait_until_waiting() Linux only: it reads /proc)."""

from __future__ import annotations

import fcntl
import os
import platform
import select
import termios
import time

TIMEOUT = 20.0
CTRL_D = b"\x04"
TAB = b"\t"
# The read system call's number, as /proc/PID/syscall shows it.
READ_SYSCALL = {"x86_64": 0, "aarch64": 63}.get(platform.machine())


def echo(keys: bytes) -> bytes:
    """What a terminal's line discipline in its default modes (canonical, echo, output
    processing) shows of keys typed: text and Tab as typed, Enter (or a carriage return) as
    a line end (CR LF), Ctrl-D as nothing. Other control keys are refused: the reference
    types what a keyboard makes of a line, no more."""
    shown = bytearray()
    for key in keys:
        if key in b"\n\r":
            shown += b"\r\n"
        elif key == CTRL_D[0]:
            pass
        elif key == TAB[0] or key >= 0x20 and key != 0x7F:
            shown.append(key)
        else:
            raise ValueError(f"no echo of the control key {bytes([key])!r} is modelled")
    return bytes(shown)


def read_by_the_game(keys: bytes) -> int:
    """How many bytes the game reads of keys that end a line: Ctrl-D hands the line over
    without itself."""
    return len(keys) - keys.count(CTRL_D)


class Terminal:
    def __init__(self, game: str, timeout: float = TIMEOUT, echo: bool = True,
                 arguments: tuple = ()):
        self.timeout = timeout
        self.echoes = echo
        self.master, self.slave = os.openpty()
        if not echo:
            # Set before the game starts, so that it never sees the terminal echo.
            modes = termios.tcgetattr(self.slave)
            modes[3] &= ~termios.ECHO
            termios.tcsetattr(self.slave, termios.TCSANOW, modes)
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
        self.received = b""  # what came from the terminal: the game's output, and the echo
        self.status = None
        # Where the game's answer to the latest answered line starts, in shown().
        self.mark = 0
        # Without the terminal's echo: how many bytes the game has read once it has taken
        # every key typed (None until it first waits: its start reads files too), and the
        # keys typed after the latest line end, not yet a line the game can read.
        self.read_expected = None
        self.unended = b""

    def shown(self) -> bytes:
        """The screen with LF line ends."""
        return self.screen.replace(b"\r\n", b"\n")

    def read_some(self, wait: float) -> bool:
        if self.master < 0 or not select.select([self.master], [], [], wait)[0]:
            return False
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            return False
        self.screen += chunk
        self.received += chunk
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

    def proc(self, name: str) -> str:
        with open(f"/proc/{self.pid}/{name}") as f:
            return f.read()

    def sleeps(self) -> int:
        """How often the game has gone to sleep."""
        for line in self.proc("status").splitlines():
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
        return -1

    def in_read(self) -> bool:
        """The game sleeps in read(0, ...)."""
        fields = self.proc("syscall").split()
        return len(fields) >= 2 and fields[0] == str(READ_SYSCALL) and int(fields[1], 16) == 0

    def accounts(self) -> tuple:
        """The bytes the game has read and written, as the kernel counts them."""
        counts = dict(line.split(": ") for line in self.proc("io").splitlines())
        return int(counts["rchar"]), int(counts["wchar"])

    def output_shown(self) -> int:
        """How many bytes of the game's output have come from the terminal, which writes
        each line end as CR LF (with no echo, all that comes is the game's)."""
        return len(self.received) - self.received.count(b"\n")

    def waits(self) -> bool:
        """The game sleeps in read(0, ...), without waking, all the while that it is seen to
        have read every key typed and that all it wrote has come from the terminal."""
        try:
            asleep = self.sleeps()
            if not self.in_read():
                return False
            read, written = self.accounts()
            if not self.in_read() or self.sleeps() != asleep:
                return False
        except (OSError, ValueError, KeyError):
            return False
        if self.read_expected is None:
            # The first wait, before any key: what the game read so far was its start's.
            self.read_expected = read
        return read == self.read_expected and written == self.output_shown()

    def wait_until_waiting(self) -> bool:
        """True once the game waits for the keyboard, having read every key typed, with all
        of its output on the screen; False once it has ended (its output then all read)."""
        assert not self.echoes, "wait_until_waiting() is for a terminal made with echo=False"
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            if self.exited():
                self.close()
                return False
            if self.waits():
                return True
            self.read_some(0.002)
        try:
            accounts = "read %d bytes, wrote %d" % self.accounts()
        except (OSError, ValueError, KeyError):
            accounts = "no accounts"
        raise TimeoutError(f"the game neither waited nor ended ({accounts}; {self.read_expected} "
                           f"bytes typed, {self.output_shown()} shown); screen ends "
                           f"{self.screen[-200:]!r}")

    def type(self, keys: bytes) -> None:
        """Shows the keys' echo and types them, on a terminal made with echo=False: called
        once the game waits, their echo falls before anything the game answers."""
        assert not self.echoes, "type() is for a terminal made with echo=False"
        assert self.read_expected is not None, "type() comes after wait_until_waiting()"
        shown = echo(keys)
        self.screen += shown
        ended = self.unended + keys
        last_end = max(ended.rfind(b"\n"), ended.rfind(b"\r"), ended.rfind(CTRL_D))
        self.read_expected += read_by_the_game(ended[:last_end + 1])
        self.unended = ended[last_end + 1:]
        self.send(keys)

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
        # With the slave closed, the terminal gives what is left, then fails.
        while self.read_some(0.2):
            pass
        os.close(self.master)
        self.master = -1

    def kill(self) -> None:
        if not self.exited():
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
            self.status = -9


def play(game: str, chunks: list, arguments: tuple = ()) -> tuple:
    """Types each chunk (bytes) once the game waits, then Ctrl-D while it still runs.
    Returns the screen as text and the exit status. The game is given the arguments."""
    t = Terminal(game, echo=False, arguments=arguments)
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
