#!/usr/bin/python3
"""The game's web page in headless Chromium (Selenium, chromium-driver), against the native
game on a pseudo-terminal.

Every session in tests/e2e/cases is typed into the page line by line, each line only once the
game waits for it, and the page's screen at the end must equal the native terminal's screen
for the same typed lines, with the same exit status. A keyboard cannot type every byte of the
sessions (a NUL, invalid UTF-8): both sides type what a keyboard makes of the line, the
text decoded as UTF-8 with its control characters other than Tab left out. Then the page's
own keyboard handling (Backspace, Ctrl-D, Tab, keys that type nothing, a pasted block, typing
ahead, keys typed while the page loads), flow control (a paste that makes 54 MB of output,
a 20 MB paste), when the page says the game waits (under CPU throttling), the end of a game
and a new game, the page opened from file://, and the page's weight and time to the first
prompt.

Prints one line per test, then "N passed, N failed" (which .ci/run adds to its total).
Usage: browser_test.py SITE_DIR NATIVE_GAME CASES_DIR"""

import argparse
import functools
import http.server
import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from support import terminal  # noqa: E402

TIMEOUT = 20.0
CTRL_D = "\x04"
TAB = "\t"
BACKSPACE = "\x7f"

# The screen as text: rows that xterm.js wrapped are joined back into their line.
SCREEN_JS = """
const buffer = window.arenaTerminal.buffer.active;
const lines = [];
for (let i = 0; i < buffer.length; i++) {
    const row = buffer.getLine(i);
    const next = buffer.getLine(i + 1);
    const text = row.translateToString(!(next && next.isWrapped));
    if (row.isWrapped && lines.length > 0) {
        lines[lines.length - 1] += text;
    } else {
        lines.push(text);
    }
}
return lines.join("\\n");
"""


def keyboard_text(raw: bytes) -> str:
    return "".join(c for c in raw.decode("utf-8", "replace")
                   if c == TAB or unicodedata.category(c) != "Cc")


def typed_chunks(session: bytes) -> list:
    """The session's lines as typed: each with Enter; a last line without a line end is
    pushed with Ctrl-D, as on a terminal."""
    lines = session.split(b"\n")
    chunks = [keyboard_text(line) + "\n" for line in lines[:-1]]
    if lines[-1]:
        chunks.append(keyboard_text(lines[-1]) + CTRL_D)
    return chunks


def native_play(game: str, chunks: list) -> tuple:
    screen, status = terminal.play(game, [c.encode() for c in chunks])
    # The terminal's echo of a Tab moves to the next tab stop, every 8 columns.
    return "\n".join(line.expandtabs(8) for line in screen.split("\n")), status


class Page:
    def __init__(self, driver, url: str):
        self.driver = driver
        driver.get(url)
        self.input = driver.find_element("css selector", ".xterm-helper-textarea")

    def js(self, script: str, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, timeout: float = TIMEOUT) -> bool:
        """True once the game waits for a line, with its output on the screen; False once
        the game is over and the page says so."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            waiting, status = self.js("return [window.arenaWaiting, window.arenaExitStatus]")
            if waiting:
                return True
            if status is not None:
                return False
            time.sleep(0.002)
        raise TimeoutError(f"the page neither waited nor ended; screen ends {self.screen()[-200:]!r}")

    def play(self, chunks: list, end: bool = True) -> None:
        """Types each chunk once the game waits; then, with end, Ctrl-D while it runs."""
        for keys in chunks:
            if not self.wait():
                return
            self.send(keys)
        while end and self.wait():
            self.send(CTRL_D)

    def send(self, keys: str) -> None:
        keys = (keys.replace("\n", Keys.ENTER).replace(TAB, Keys.TAB)
                .replace(BACKSPACE, Keys.BACKSPACE))
        pieces = keys.split(CTRL_D)
        for i, piece in enumerate(pieces):
            if piece:
                self.input.send_keys(piece)
            if i + 1 < len(pieces):
                self.input.send_keys(Keys.CONTROL, "d")

    def screen(self) -> str:
        return terminal.screen_text(self.js(SCREEN_JS))

    def exit_status(self):
        return self.js("return window.arenaExitStatus")

    def panel(self) -> str:
        return self.js("const p = document.getElementById('game-over');"
                       "return p.hidden ? '' : p.innerText;")


def native_writes(game: str, session: bytes) -> list:
    """The texts of the native game's writes to standard output, with the session piped in."""
    with tempfile.NamedTemporaryFile(prefix="arena-strace-") as log:
        subprocess.run(["strace", "-e", "trace=write", "-e", "signal=none", "-xx", "-s", "10000000",
                        "-o", log.name, game], input=session, stdout=subprocess.DEVNULL,
                       check=False, timeout=60)
        trace = pathlib.Path(log.name).read_text()
    return [bytes.fromhex(text.replace("\\x", ""))
            for text in re.findall(r'^write\(1, "((?:\\x[0-9a-f]{2})*)"', trace, re.M)]


# Keeps every text the game hands to the terminal from now on (echo is not the game's).
RECORD_WRITES_JS = """
window.gameWrites = [];
const term = window.arenaTerminal;
const write = term.write.bind(term);
term.write = (data, done) => {
    if (data instanceof Uint8Array) {
        window.gameWrites.push(Array.from(data));
    }
    return write(data, done);
};
"""


# Installed before the page's own scripts: watches the game's output from its first write
# (bytes the game handed to the terminal, bytes the terminal has parsed, the most ever left
# unparsed), every moment window.arenaWaiting is true with output not yet parsed, and the
# longest time the page went without running a timer. With window.arenaProbeKeys set here,
# those keys are typed into the terminal as soon as it exists, before the game loads.
PROBE_JS = """
(() => {
    const probe = window.arenaProbe = {written: 0, parsed: 0, maxUnparsed: 0, waits: 0,
                                       stale: 0, maxGap: 0, writtenBeforeKeys: null};
    let term;
    Object.defineProperty(window, "arenaTerminal", {configurable: true, get: () => term,
        set: (t) => {
            term = t;
            const write = t.write.bind(t);
            t.write = (data, done) => {
                if (!(data instanceof Uint8Array)) {
                    return write(data, done);
                }
                const size = data.length;
                probe.written += size;
                probe.maxUnparsed = Math.max(probe.maxUnparsed, probe.written - probe.parsed);
                return write(data, () => {
                    probe.parsed += size;
                    if (done) {
                        done();
                    }
                });
            };
            if (window.arenaProbeKeys) {
                setTimeout(() => {
                    probe.writtenBeforeKeys = probe.written;
                    t.input(window.arenaProbeKeys, true);
                    keysTyped();
                });
            }
        }});
    // With keys to type, the game loads only once they are typed, as on a slow machine.
    let keysTyped = () => {};
    if (window.arenaProbeKeys) {
        let create;
        const typed = new Promise((resolve) => { keysTyped = resolve; });
        Object.defineProperty(window, "createArenaModule", {configurable: true,
            get: () => (options) => typed.then(() => create(options)),
            set: (f) => { create = f; }});
    }
    let waiting = false;
    const check = () => {
        if (waiting && probe.parsed !== probe.written) {
            probe.stale++;
        }
    };
    Object.defineProperty(window, "arenaWaiting", {configurable: true, get: () => waiting,
        set: (value) => {
            waiting = value;
            probe.waits += value ? 1 : 0;
            check();
        }});
    let last = performance.now();
    setInterval(() => {
        const now = performance.now();
        probe.maxGap = Math.max(probe.maxGap, now - last);
        last = now;
        check();
    }, 5);
})();
"""


def compare(page_screen: str, page_status, native_screen: str, native_status) -> list:
    problems = []
    if page_status != native_status:
        problems.append(f"exit status {page_status} on the page, {native_status} natively")
    if page_screen != native_screen:
        page_lines, native_lines = page_screen.split("\n"), native_screen.split("\n")
        for n, (a, b) in enumerate(zip(page_lines, native_lines)):
            if a != b:
                problems.append(f"line {n + 1}: page {a!r}, native {b!r}")
                break
        else:
            problems.append(f"{len(page_lines)} lines on the page, {len(native_lines)} natively")
    return problems


def status_shown(page: Page, status: int) -> list:
    """The game is over with this status, and the panel outside the terminal says so."""
    if page.wait():
        return ["the game still waits for the keyboard"]
    problems = []
    if page.exit_status() != status:
        problems.append(f"exit status {page.exit_status()}, expected {status}")
    if {0: "You chose Exit", 1: "The input ended"}[status] not in page.panel():
        problems.append(f"the panel shows {page.panel()!r}")
    return problems


def last_lines(page: Page, count: int) -> list:
    return page.screen().split("\n")[-count:]


class Suite:
    def __init__(self, driver, url: str, game: str, site: pathlib.Path, cases: pathlib.Path):
        self.driver, self.url, self.game, self.site, self.cases = driver, url, game, site, cases

    def page(self) -> Page:
        return Page(self.driver, self.url)

    def probed_page(self, keys: str = "") -> Page:
        """A page with PROBE_JS, and keys typed as soon as its terminal exists."""
        source = (f"window.arenaProbeKeys = {json.dumps(keys)};" if keys else "") + PROBE_JS
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                             {"source": source})
        try:
            return self.page()
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", script)

    def probe(self, page: Page) -> dict:
        return page.js("return window.arenaProbe")

    def session(self, case: pathlib.Path) -> list:
        chunks = typed_chunks(case.read_bytes())
        native_screen, native_status = native_play(self.game, chunks)
        page = self.page()
        page.play(chunks)
        return compare(page.screen(), page.exit_status(), native_screen, native_status)

    def flush_points(self) -> list:
        """The page shows the game's text in the same pieces as the native game writes it:
        one piece at each point where the game makes its text visible."""
        if shutil.which("strace") is None:
            return ["strace is missing"]
        case = self.cases / "long_session.in"
        chunks = typed_chunks(case.read_bytes())
        native = native_writes(self.game, "".join(chunks).encode())[1:]
        page = self.page()
        page.wait()
        page.js(RECORD_WRITES_JS)
        page.play(chunks)
        shown = [bytes(piece) for piece in page.js("return window.gameWrites")]
        if shown == native:
            return []
        for n, (a, b) in enumerate(zip(shown, native)):
            if a != b:
                return [f"piece {n + 1}: page {a[:80]!r}, native {b[:80]!r}"]
        return [f"{len(shown)} pieces on the page, {len(native)} natively"]

    def backspace(self) -> list:
        page = self.page()
        page.wait()
        page.send("12" + Keys.BACKSPACE * 2 + "35" + Keys.BACKSPACE * 2 + "4")
        page.send("\n")
        problems = status_shown(page, 0)
        if last_lines(page, 1) != ["action:4"]:
            problems.append(f"screen ends {last_lines(page, 2)}")
        return problems

    def keys_that_type_nothing(self) -> list:
        page = self.page()
        page.wait()
        # (Escape is no such key: it lets the keyboard out of the terminal, as the page
        # suite checks.)
        page.send(Keys.ARROW_UP + Keys.ARROW_LEFT + Keys.F1 + Keys.HOME + Keys.PAGE_DOWN + "4"
                  + Keys.ARROW_DOWN + "\n")
        problems = status_shown(page, 0)
        if last_lines(page, 1) != ["action:4"]:
            problems.append(f"screen ends {last_lines(page, 2)}")
        return problems

    def pasted_block(self) -> list:
        """A block pasted at the first prompt: every line echoed, then each answers its
        question in turn, as a native terminal does with the same keys typed at once."""
        block = "1\n1\n3\n5\n5\n3\n1\n"
        page = self.page()
        page.wait()
        page.js("window.arenaTerminal.paste(arguments[0])", block)
        page.play(["4\n"], end=False)
        return compare(page.screen(), page.exit_status(), *native_play(self.game, [block, "4\n"]))

    def typing_ahead(self) -> list:
        """Several numbers on one line answer several questions."""
        chunks = ["1 1 1 8 2\n", "3 1\n", "4\n"]
        page = self.page()
        page.play(chunks)
        problems = compare(page.screen(), page.exit_status(), *native_play(self.game, chunks))
        if " Streinght : 8" not in page.screen():
            problems.append("the hero typed ahead is not in the listing")
        return problems

    def large_paste(self) -> list:
        """Ten heroes, then 40,000 "3 1 " pairs pasted on one line: 54 MB of listings. The
        game answers all and waits again, the terminal taking the output at its own pace:
        never far behind, the page never still for long."""
        fill = "1 1 1 8 2\n" * 10
        pairs = "3 1 " * 40000 + "\n"
        native = subprocess.run([self.game], input=(fill + pairs).encode(),
                                stdout=subprocess.PIPE, check=False, timeout=120).stdout
        page = self.probed_page()
        page.wait()
        page.js("window.arenaTerminal.paste(arguments[0])", fill)
        page.wait()
        page.js("window.arenaTerminal.paste(arguments[0])", pairs)
        # Until the game waits or ends, or the terminal has taken nothing for a while.
        slowest, progress, moved = 0.0, None, time.monotonic()
        while True:
            asked = time.monotonic()
            waiting, status, parsed = page.js("return [window.arenaWaiting, "
                                              "window.arenaExitStatus, window.arenaProbe.parsed]")
            slowest = max(slowest, time.monotonic() - asked)
            if parsed != progress:
                progress, moved = parsed, asked
            if waiting or status is not None or asked > moved + TIMEOUT:
                break
            time.sleep(0.05)
        probe = self.probe(page)
        problems = []
        if not waiting:
            problems.append(f"the game does not wait again: exit status {status}, "
                            f"{probe['written']:,} bytes of {len(native):,} written")
        if status is not None:
            problems.append(f"exit status {status}")
        if probe["maxGap"] > 1000 or slowest > 2.0:
            problems.append(f"the page stood still for {probe['maxGap']:.0f} ms, a script "
                            f"took {slowest:.1f} s to answer")
        if probe["maxUnparsed"] > 4 << 20:
            problems.append(f"{probe['maxUnparsed']:,} bytes waited in the terminal unparsed")
        if not waiting:
            return problems
        tail = terminal.screen_text(native.decode())
        if not page.screen().endswith(tail[-2000:]):
            problems.append(f"screen ends {page.screen()[-200:]!r}")
        # End of input: the game's last line end, and with it all of its output.
        page.send(CTRL_D)
        problems += status_shown(page, 1)
        written = self.probe(page)["written"]
        if written != len(native):
            problems.append(f"{written:,} bytes written on the page, {len(native):,} natively")
        return problems

    def huge_paste(self) -> list:
        """20 MB of blanks and a 1 pasted at the first prompt: echoed and taken in pieces,
        the page never still for long; the game answers the 1."""
        page = self.probed_page()
        page.wait()
        page.js("window.arenaTerminal.paste(' '.repeat(20e6) + '1\\n')")
        problems = []
        if not page.wait(timeout=120):
            return [f"the game ended with status {page.exit_status()}"]
        native = subprocess.run([self.game], input=b"1\n", stdout=subprocess.PIPE,
                                check=False, timeout=60).stdout
        expected = terminal.screen_text(native.decode()).split("\n")[-5:]
        if last_lines(page, 5) != expected:
            problems.append(f"screen ends {last_lines(page, 5)}, natively {expected}")
        gap = self.probe(page)["maxGap"]
        if gap > 1000:
            problems.append(f"the page stood still for {gap:.0f} ms")
        return problems

    def tab(self) -> list:
        """Tab is a blank, typed or pasted: echoed to the next tab stop and sent; Backspace
        after it goes back to where it began. The screen is the native terminal's for the
        same keys."""
        cases = [("3\t1\n", "3\t1\n"),
                 ("1\t1\t1\t8\t2\n", "1\t1\t1\t8\t2\n"),
                 ("3\t1\t" + BACKSPACE + "2\n", "3\t12\n")]
        problems = []
        for keys, native_keys in cases:
            native = native_play(self.game, [native_keys, "3\n", "1\n"])
            for way in ("typed", "pasted"):
                page = self.page()
                if way == "typed":
                    page.play([keys, "3\n", "1\n"])
                else:
                    page.wait()
                    page.js("window.arenaTerminal.paste(arguments[0])", keys)
                    page.play(["3\n", "1\n"])
                problems += [f"{keys!r} {way}: {problem}"
                             for problem in compare(page.screen(), page.exit_status(), *native)]
        return problems

    def waiting_means_shown(self) -> list:
        """Under a 20x CPU slowdown, lines typed ahead of the game: whenever the page says
        the game waits, the terminal has parsed all the game wrote."""
        rounds = ["1\n1\n1\n8 2\n", "3\n1\n", "1\n2\n2\n3 8\n", "3\n2\n1 2\n0\n0\n"]
        self.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 20})
        try:
            page = self.probed_page()
            for keys in rounds:
                if not page.wait():
                    break
                page.send(keys)
            page.wait()
            probe = self.probe(page)
        finally:
            self.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
        problems = []
        if probe["stale"]:
            problems.append(f"{probe['stale']} times the page said the game waits with its "
                            f"output not all parsed ({probe['waits']} waits)")
        if page.exit_status() is not None:
            problems.append(f"the game ended with status {page.exit_status()}")
        return problems

    def keys_during_load(self) -> list:
        """Keys typed as soon as the terminal exists, before the game has loaded: echoed, and
        the game answers them in order."""
        keys = "1\r1\r1\r8\r2\r3\r1\r"
        native = subprocess.run([self.game], input=keys.replace("\r", "\n").encode(),
                                stdout=subprocess.PIPE, check=False, timeout=60).stdout
        page = self.probed_page(keys)
        if not page.wait():
            return [f"the game ended with status {page.exit_status()}"]
        before = self.probe(page)["writtenBeforeKeys"]
        if before != 0:
            return [f"the game had written {before} bytes before the keys came: "
                    "nothing was typed during the load"]
        expected = terminal.screen_text(keys.replace("\r", "\n") + native.decode())
        return compare(page.screen(), page.exit_status(), expected, None)

    def end_of_input(self) -> list:
        """Ctrl-D on an empty line ends the input: one line end, status 1."""
        page = self.page()
        page.wait()
        page.send(CTRL_D)
        problems = status_shown(page, 1)
        if not page.js(SCREEN_JS).split("\n")[5:7] == ["action:", ""]:
            problems.append(f"screen: {page.js(SCREEN_JS).split(chr(10))[:8]}")
        return problems

    def end_of_input_is_final(self) -> list:
        """At "Streinght : ", 12 and Ctrl-D twice: 12 is taken, "Agility : " and a line end
        follow, and the game ends without asking again."""
        page = self.page()
        page.play(["1\n", "1\n", "1\n"], end=False)
        page.wait()
        page.send("12" + CTRL_D + CTRL_D)
        problems = status_shown(page, 1)
        if last_lines(page, 1) != ["Streinght : 12Agility :"]:
            problems.append(f"screen ends {last_lines(page, 2)}")
        return problems

    def new_game(self) -> list:
        page = self.page()
        page.play(["1\n", "1\n", "1\n", "8\n", "2\n", "4\n"], end=False)
        problems = status_shown(page, 0)
        page.driver.find_element("id", "new-game").click()
        if not page.wait():
            return problems + ["no new game after New game"]
        if page.panel():
            problems.append("the panel stays after New game")
        first = terminal.screen_text("\n".join([
            "Choose action", "1.Add Hero to the Arena.", "2.Change Hero", "3.Start the fight",
            "4.Exit", "action:"]))
        if page.screen() != first:
            problems.append(f"the new game's screen is {page.screen()[:200]!r}")
        # The new game starts from empty slots: the listing shows none.
        page.play(["3\n", "1\n", "3\n"], end=False)
        page.wait()
        if "1 Hero on the arena is:\nmissing" not in page.screen():
            problems.append("the new game still has the old game's hero")
        page.send(CTRL_D)
        return problems + status_shown(page, 1)

    def from_file(self) -> list:
        page = Page(self.driver, (self.site / "index.html").as_uri())
        if not page.wait():
            return ["the game ended at once"]
        page.send("4\n")
        problems = status_shown(page, 0)
        if "4.Exit" not in page.screen():
            problems.append(f"screen is {page.screen()[:200]!r}")
        return problems

    def weight_and_speed(self) -> list:
        """Five loads over HTTP: bytes transferred (the page and everything it fetched) and
        the time from the start of the load to the first prompt on the screen."""
        sizes, times = [], []
        for _ in range(5):
            page = self.page()
            if not page.wait():
                return ["the game ended at once"]
            sizes.append(page.js(
                "return performance.getEntries().filter(e => 'transferSize' in e)"
                ".reduce((sum, e) => sum + e.transferSize, 0)"))
            times.append(page.js("return window.arenaFirstPrompt"))
        print(f"  page: {sizes[0]:,} bytes transferred; first prompt on screen after "
              f"{statistics.median(times):.0f} ms (median of 5, slowest {max(times):.0f} ms)")
        problems = []
        if sizes[0] <= 0:
            problems.append("no transfer measured")
        return problems



def chromium(profile: str):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--window-size=1600,1000"]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def run_tests(tests: list) -> int:
    """Runs each (name, test), a test giving its problems; prints a line per test, with its
    time and problems, then "N passed, N failed"; returns the suite's exit status."""
    failed = 0
    for name, test in tests:
        started = time.monotonic()
        try:
            problems = test()
        except (TimeoutError, AssertionError, WebDriverException) as error:
            problems = [f"{type(error).__name__}: {str(error).splitlines()[0]}"]
        took = time.monotonic() - started
        print(f"{name}: {'FAILED' if problems else 'passed'} ({took:.2f} s)")
        for problem in problems:
            print(f"  {problem}")
        failed += bool(problems)
    print(f"\n{len(tests) - failed} passed, {failed} failed")
    return 1 if failed else 0


def arguments(extra=()) -> tuple:
    """The suites' command line: the site, the native game, the cases folder and the suite's
    own arguments (extra: (name, keywords) pairs). Returns (args, site, game)."""
    parser = argparse.ArgumentParser()
    for name in ("site", "game", "cases"):
        parser.add_argument(name)
    for name, keywords in extra:
        parser.add_argument(name, **keywords)
    args = parser.parse_args()
    return args, pathlib.Path(args.site).resolve(), str(pathlib.Path(args.game).resolve())


def serve(site: pathlib.Path) -> tuple:
    """A local server for the site, on a free port: (server, the page's address)."""
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=str(site)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/index.html"


def main() -> int:
    args, site, game = arguments()
    server, url = serve(site)

    with tempfile.TemporaryDirectory(prefix="arena-chromium-") as profile:
        driver = chromium(profile)
        try:
            cases = pathlib.Path(args.cases)
            suite = Suite(driver, url, game, site, cases)
            tests = [(f"web.e2e.{case.stem}", functools.partial(suite.session, case))
                     for case in sorted(cases.glob("*.in"))]
            tests += [("web.flush_points", suite.flush_points),
                      ("web.backspace", suite.backspace),
                      ("web.keys_that_type_nothing", suite.keys_that_type_nothing),
                      ("web.pasted_block", suite.pasted_block),
                      ("web.typing_ahead", suite.typing_ahead),
                      ("web.tab", suite.tab),
                      ("web.keys_during_load", suite.keys_during_load),
                      ("web.waiting_means_shown", suite.waiting_means_shown),
                      ("web.large_paste", suite.large_paste),
                      ("web.huge_paste", suite.huge_paste),
                      ("web.end_of_input", suite.end_of_input),
                      ("web.end_of_input_is_final", suite.end_of_input_is_final),
                      ("web.new_game", suite.new_game),
                      ("web.from_file", suite.from_file),
                      ("web.weight_and_speed", suite.weight_and_speed)]
            status = run_tests(tests)
        finally:
            driver.quit()
            server.shutdown()
    return status


if __name__ == "__main__":
    sys.exit(main())
