#!/usr/bin/python3
"""The game's web page in Chromium, WebKit or Firefox (Selenium, --engine), against the
native game on a pseudo-terminal.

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

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: browser_test.py SITE_DIR NATIVE_GAME CASES_DIR [--only TEXT]"""

import functools
import json
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.keys import Keys

import harness
from harness import (BACKSPACE, CTRL_D, SCREEN_JS, TIMEOUT, Browser, Page, WaitTimeout,
                     compare, last_lines, native_play, status_shown, typed_chunks,
                     wait_until)
from support import terminal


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
    // (The page's bytes, seen from a driver's script: in Firefox that script has a global of
    // its own, whose Uint8Array is not the page's.)
    if (ArrayBuffer.isView(data)) {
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


# The longest the page may stand still (ms) while it takes a huge paste or its output: far
# beyond what it takes on a busy machine (the figure is printed), far below what a page that
# took the whole paste at once would take.
STILL = 5000

# Keys typed at a prompt, each a table row: name, the lines before, the keys, the exit status
# that follows, the screen's last line. Keys that type nothing are escape sequences; Escape
# is no such key (it lets the keyboard out of the terminal, as the page suite checks). At
# "Streinght : ", 12 and Ctrl-D twice: 12 is taken, "Agility : " and a line end follow, and the
# game ends without asking again.
KEY_CASES = [
    ("backspace", [], "12" + Keys.BACKSPACE * 2 + "35" + Keys.BACKSPACE * 2 + "4\n", 0,
     "action:4"),
    ("keys_that_type_nothing", [], Keys.ARROW_UP + Keys.ARROW_LEFT + Keys.F1 + Keys.HOME
     + Keys.PAGE_DOWN + "4" + Keys.ARROW_DOWN + "\n", 0, "action:4"),
    ("end_of_input_is_final", ["1\n", "1\n", "1\n"], "12" + CTRL_D + CTRL_D, 1,
     "Streinght : 12Agility :"),
]


class Suite(harness.Suite):
    # Scripts installed before the page's own, and the CPU slowed, through Chromium's DevTools
    # protocol; the weight of a load as Chromium's resource timing counts it.
    CHROMIUM_ONLY = ("web.keys_during_load", "web.waiting_means_shown", "web.large_paste",
                     "web.huge_paste", "web.long_line_erased", "web.weight_and_speed")

    def probed_page(self, keys: str = "") -> Page:
        """A page with PROBE_JS, and keys typed as soon as its terminal exists."""
        source = (f"window.arenaProbeKeys = {json.dumps(keys)};" if keys else "") + PROBE_JS
        script = self.driver().execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                             {"source": source})
        try:
            return self.page()
        finally:
            self.driver().execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", script)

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

    def keys(self, before: list, keys: str, status: int, last_line: str) -> list:
        """Keys typed at a prompt (after the lines before): the game ends with this status,
        and the screen's last line is last_line."""
        page = self.page()
        page.play(before, end=False)
        page.wait()
        page.send(keys)
        problems = status_shown(page, status)
        if last_lines(page, 1) != [last_line]:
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
        # 4 is Exit: the game's end, with its last words on the screen.
        page.wait()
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
        print(f"     the page stood still for at most {probe['maxGap']:.0f} ms; a script took "
              f"at most {slowest:.1f} s to answer")
        if probe["maxGap"] > STILL or slowest > STILL / 1000:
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
        if not page.wait():
            return [f"the game ended with status {page.exit_status()}"]
        native = subprocess.run([self.game], input=b"1\n", stdout=subprocess.PIPE,
                                check=False, timeout=60).stdout
        expected = terminal.screen_text(native.decode()).split("\n")[-5:]
        if last_lines(page, 5) != expected:
            problems.append(f"screen ends {last_lines(page, 5)}, natively {expected}")
        gap = self.probe(page)["maxGap"]
        print(f"     the page stood still for at most {gap:.0f} ms")
        if gap > STILL:
            problems.append(f"the page stood still for {gap:.0f} ms")
        return problems

    def long_line_erased(self) -> list:
        """Ctrl-U on a pasted 5 MB line takes it all back, without holding the page still:
        the 4 typed after it is the whole answer."""
        page = self.probed_page()
        page.wait()
        page.js("window.arenaTerminal.paste('7'.repeat(5 << 20))")
        page.wait()
        took = page.js("const start = performance.now(); window.arenaType('\\x15');"
                       "return performance.now() - start;")
        print(f"     Ctrl-U took {took:.0f} ms")
        page.wait()
        page.send("4\n")
        problems = status_shown(page, 0)
        gap = self.probe(page)["maxGap"]
        if took > STILL or gap > STILL:
            problems.append(f"Ctrl-U took {took:.0f} ms; the page stood still for {gap:.0f} ms")
        return problems

    def erased_at_a_row_end(self) -> list:
        """Backspace where the typed answer ends a row exactly (the cursor waiting there to
        wrap) or has just wrapped takes back its last character, as on a terminal wider
        than the line: the line reads as typed without it."""
        page = self.page()
        page.wait()
        fill = page.js("return window.arenaTerminal.cols") - len("action:")
        problems = []
        for typed, erased in ((fill, 1), (fill + 1, 1), (fill + 1, 2)):
            page.send("7" * typed + BACKSPACE * erased)
            want = ["action:" + "7" * (typed - erased)]
            try:
                wait_until(lambda: last_lines(page, 1) == want, f"the line {want[0]!r}",
                           lambda: last_lines(page, 2))
            except WaitTimeout as failure:
                problems.append(f"{typed} typed, {erased} erased: {failure}")
            page.send("\x15")
        page.send("4\n")
        if last_lines(page, 1) != ["action:4"]:
            problems.append(f"after Ctrl-U and 4: {last_lines(page, 2)}")
        return problems + status_shown(page, 0)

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
        self.driver().execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 20})
        try:
            page = self.probed_page()
            for keys in rounds:
                if not page.wait():
                    break
                page.send(keys)
            page.wait()
            probe = self.probe(page)
        finally:
            self.driver().execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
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
        page = Page(self.driver(), (self.site / "index.html").as_uri())
        if not page.wait():
            return ["the game ended at once"]
        page.send("4\n")
        problems = status_shown(page, 0)
        if "4.Exit" not in page.screen():
            problems.append(f"screen is {page.screen()[:200]!r}")
        return problems

    def weight_and_speed(self) -> list:
        """The whole site (the page and the rules) under 1 MiB, and what a load transfers
        (the page and everything it fetches) no less than the page and under 1 MiB; the time
        from the start of the load to the first prompt on the screen (median of 5 loads over
        HTTP) is a figure to read, bounded only far above it."""
        site = sum(f.stat().st_size for f in self.site.rglob("*") if f.is_file())
        page_size = (self.site / "index.html").stat().st_size
        sizes, times = [], []
        for _ in range(5):
            page = self.page()
            if not page.wait():
                return ["the game ended at once"]
            sizes.append(page.js(
                "return performance.getEntries().filter(e => 'transferSize' in e)"
                ".reduce((sum, e) => sum + e.transferSize, 0)"))
            times.append(page.js("return window.arenaFirstPrompt"))
        print(f"     site {site:,} bytes; a load transfers {sizes[0]:,} bytes; first prompt on "
              f"screen after {statistics.median(times):.0f} ms (median of 5, slowest "
              f"{max(times):.0f} ms)")
        problems = []
        if site >= 1 << 20:
            problems.append(f"the site is {site:,} bytes")
        if not page_size <= sizes[0] < 1 << 20:
            problems.append(f"a load transfers {sizes[0]:,} bytes, the page is {page_size:,}")
        if statistics.median(times) > STILL:
            problems.append(f"the first prompt came after {statistics.median(times):.0f} ms")
        return problems

    def tests(self) -> list:
        # A session played with arguments (CASE.args) is a game the page plays with its controls.
        cases = [case for case in sorted(self.cases.glob("*.in"))
                 if not case.with_suffix(".args").exists()]
        named = [(f"web.e2e.{case.stem}", functools.partial(self.session, case)) for case in cases]
        named += [(f"web.keys.{name}", functools.partial(self.keys, *case))
                  for name, *case in KEY_CASES]
        return named + [("web.flush_points", self.flush_points),
                        ("web.pasted_block", self.pasted_block),
                        ("web.typing_ahead", self.typing_ahead),
                        ("web.tab", self.tab),
                        ("web.erased_at_a_row_end", self.erased_at_a_row_end),
                        ("web.keys_during_load", self.keys_during_load),
                        ("web.waiting_means_shown", self.waiting_means_shown),
                        ("web.large_paste", self.large_paste),
                        ("web.huge_paste", self.huge_paste),
                        ("web.long_line_erased", self.long_line_erased),
                        ("web.end_of_input", self.end_of_input),
                        ("web.new_game", self.new_game),
                        ("web.from_file", self.from_file),
                        ("web.weight_and_speed", self.weight_and_speed)]


BROWSER = Browser("desktop")

if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"desktop": BROWSER}))
