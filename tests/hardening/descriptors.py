#!/usr/bin/env python3
"""Standard input, output and error that are no plain blocking pipe: non-blocking descriptors,
a descriptor that cannot be read or written, a file size limit (with input from a file, and
open and idle), a small stack. Each case names
the exit status, the standard error and the output it must give.
Usage: descriptors.py GAME CASES_DIR"""

import os
import pathlib
import resource
import signal
import subprocess
import sys
import tempfile
import threading
import time

from support.game import MENU, argument_parser, first_difference, run_cases
# A listing two hundred times over: far more output than a pipe holds.
LISTINGS = b"3\n1\n" * 200 + b"4\n"
TIMEOUT = 60


def run(game, stdin=None, stdout=subprocess.PIPE, setup=None, feed=None):
    """Runs the game; feed() writes its input in a thread of its own. Returns (status,
    output, standard error)."""
    proc = subprocess.Popen([game], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                            preexec_fn=setup)
    for end in (stdin, stdout):
        if isinstance(end, int) and end > 2:
            os.close(end)
    results = {}
    threads = []
    if feed:
        threads.append(threading.Thread(target=feed, daemon=True))
    # Both read in threads of their own, so that a game that never ends (waiting for input
    # that never comes) is killed after the time limit.
    for name, pipe in (("out", proc.stdout), ("error", proc.stderr)):
        if pipe is not None:
            threads.append(threading.Thread(
                target=lambda name=name, pipe=pipe: results.__setitem__(name, pipe.read()),
                daemon=True))
    for thread in threads:
        thread.start()
    try:
        proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None, b"", b"timed out"
    for thread in threads:
        thread.join(timeout=TIMEOUT)
    return proc.returncode, results.get("out", b""), results.get("error", b"")


def nonblocking_pipe(end: str):
    read_end, write_end = os.pipe()
    os.set_blocking(read_end if end == "read" else write_end, False)
    return read_end, write_end


def slow_input(game, given: bytes):
    read_end, write_end = nonblocking_pipe("read")

    def feed():
        with os.fdopen(write_end, "wb", buffering=0) as pipe:
            try:
                for at in range(0, len(given), 5):
                    time.sleep(0.01)
                    pipe.write(given[at:at + 5])
            except BrokenPipeError:
                pass  # the game ended early: its status tells

    return run(game, stdin=read_end, feed=feed)


def slow_output(game, given: bytes):
    read_end, write_end = nonblocking_pipe("write")
    with tempfile.TemporaryFile() as given_file:
        given_file.write(given)
        given_file.seek(0)
        proc = subprocess.Popen([game], stdin=given_file, stdout=write_end,
                                stderr=subprocess.PIPE)
    os.close(write_end)
    output = read_slowly(read_end)
    error = proc.stderr.read()
    return proc.wait(timeout=TIMEOUT), output, error


def read_slowly(read_end: int) -> bytes:
    """All that comes through the pipe, read in small pieces once the writer has met it full."""
    with os.fdopen(read_end, "rb") as pipe:
        time.sleep(0.5)  # the game meets a full pipe first
        got = b""
        while chunk := pipe.read1(4096):
            got += chunk
            time.sleep(0.001)
    return got


def slow_error(game, arguments, dev_full=False):
    """Standard error a non-blocking pipe, read slowly once the game has met it full. Either
    the game's line is longer than the pipe holds, or (dev_full) the pipe is full before the
    game starts and standard output is /dev/full, so that the game has a line to write.
    Standard input is Exit. Returns (status, b"", standard error past the filling)."""
    read_end, write_end = nonblocking_pipe("write")
    filling = 0
    if dev_full:
        try:
            while True:
                filling += os.write(write_end, b"-" * 4096)
        except BlockingIOError:
            pass
    with tempfile.TemporaryFile() as given_file, \
            open("/dev/full" if dev_full else os.devnull, "wb") as screen:
        given_file.write(b"4\n")
        given_file.seek(0)
        proc = subprocess.Popen([game, *arguments], stdin=given_file, stdout=screen,
                                stderr=write_end)
    os.close(write_end)
    error = read_slowly(read_end)
    return proc.wait(timeout=TIMEOUT), b"", error[filling:]


def size_limit(limit: int):
    """The setup of a game whose files may not grow past limit bytes (SIGXFSZ ignored, so a
    write past the limit fails with EFBIG; one across it writes up to the limit)."""
    def setup():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return setup


def to_a_full_file(game, stdin, limit: int):
    """The game with output to a file that may not grow past limit bytes. Returns (status,
    file contents, standard error)."""
    with tempfile.TemporaryFile() as screen:
        status, _, error = run(game, stdin=stdin, stdout=screen, setup=size_limit(limit))
        screen.seek(0)
        return status, screen.read(), error


def file_size_limit(game, given: bytes, limit: int):
    """Output to a file that may not grow past limit bytes, input from a file."""
    with tempfile.TemporaryFile() as given_file:
        given_file.write(given)
        given_file.seek(0)
        return to_a_full_file(game, given_file, limit)


def idle_input_to_a_full_file(game, limit: int):
    """Input that stays open with nothing typed, output to a file that may not grow past
    limit bytes: the first prompt's write takes part of it, the write of the rest fails."""
    read_end, write_end = os.pipe()
    try:
        return to_a_full_file(game, read_end, limit)
    finally:
        os.close(write_end)


def directory_to_a_full_file(game, limit: int):
    """Standard input a directory, output to a file that may not grow past limit bytes: the
    read fails first, then the line end that the end of input writes."""
    return to_a_full_file(game, os.open("/", os.O_RDONLY | os.O_DIRECTORY), limit)


def piped(game, given: bytes, setup=None):
    with tempfile.TemporaryFile() as given_file:
        given_file.write(given)
        given_file.seek(0)
        return run(game, stdin=given_file, setup=setup)


def main() -> int:
    parser = argument_parser(__doc__)
    parser.add_argument("cases", type=pathlib.Path)
    args = parser.parse_args()
    game, cases = args.game, args.cases
    session = (cases / "long_session.in").read_bytes()
    session_out = (cases / "long_session.out").read_bytes()
    listings_out = piped(game, LISTINGS)[1]
    exit_out = MENU + b"action:\n"
    cannot_write = b"arena: cannot write standard output: File too large\n"

    def small_stack():
        resource.setrlimit(resource.RLIMIT_STACK, (32 * 1024, 32 * 1024))

    def closed_stdin():
        os.close(0)

    directory_run = run(game, stdin=os.open("/", os.O_RDONLY | os.O_DIRECTORY))
    # The longest argument Linux takes, less a little; its message is twice what a pipe holds.
    long_argument = "x" * 131_047
    long_refusal = (f"arena: unexpected argument '{long_argument}'\n"
                    "Try 'arena --help'.\n").encode()
    no_space = b"arena: cannot write standard output: No space left on device\n"
    checks = [
        # name, (status, output, standard error) got, and expected
        ("non-blocking standard input fed slowly", slow_input(game, session),
         (0, session_out, b"")),
        ("non-blocking standard output read slowly", slow_output(game, LISTINGS),
         (0, listings_out, b"")),
        ("Exit whose line end cannot be written", file_size_limit(game, b"4\n", 85),
         (2, exit_out[:85], cannot_write)),
        ("a write that fails in the middle of a session",
         file_size_limit(game, session, 1024), (2, session_out[:1024], cannot_write)),
        # The game must end there, not wait for a line after a prompt it could not show.
        ("a write cut short, then failing, with input open and idle: status 2 at the first "
         "prompt", idle_input_to_a_full_file(game, len(MENU) // 2),
         (2, MENU[:len(MENU) // 2], cannot_write)),
        ("standard input a directory", directory_run,
         (2, MENU + b"action:\n", b"arena: cannot read standard input: Is a directory\n")),
        ("standard input a directory, then its line end past a file's size limit: the "
         "read named, which failed first",
         directory_to_a_full_file(game, len(MENU) + len(b"action:")),
         (2, MENU + b"action:", b"arena: cannot read standard input: Is a directory\n")),
        ("standard input closed", run(game, setup=closed_stdin),
         (2, MENU + b"action:\n", b"arena: cannot read standard input: Bad file descriptor\n")),
        ("standard input /dev/null", run(game, stdin=subprocess.DEVNULL),
         (1, MENU + b"action:\n", b"")),
        ("a long refusal to a non-blocking standard error read slowly",
         slow_error(game, [long_argument]), (2, b"", long_refusal)),
        ("standard output /dev/full, standard error a full non-blocking pipe",
         slow_error(game, [], dev_full=True), (2, b"", no_space)),
        ("--help to /dev/full, standard error a full non-blocking pipe",
         slow_error(game, ["--help"], dev_full=True), (2, b"", no_space)),
        ("a whole session on a 32 KiB stack", piped(game, session, setup=small_stack),
         (0, session_out, b"")),
    ]
    return run_cases((name, lambda got=got, want=want: compare(got, want))
                     for name, got, want in checks)


def compare(got: tuple, want: tuple) -> list:
    (status, output, error), (want_status, want_output, want_error) = got, want
    problems = []
    if status != want_status:
        problems.append(f"exit status {status}, expected {want_status}")
    if output != want_output:
        problems.append(f"output: {first_difference(want_output, output)}")
    if error != want_error:
        problems.append(f"standard error of {len(error)} bytes {error[:200]!r}, expected "
                        f"{len(want_error)} bytes {want_error[:200]!r}")
    return problems


if __name__ == "__main__":
    sys.exit(main())
