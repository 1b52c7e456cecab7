"""What the browser suites share: headless Chromium that a test may lose, the page and its
waits, the native game as the reference, the comparison of two screens, and the one main().

Every wait is keyed on the page's own state (window.arenaWaiting, window.arenaExitStatus and
the like), bounded generously for a slow or busy machine; a wait that runs out says what it
waited for and what it saw. A browser lost during a test (its driver's connection gone, the
browser crashed) is reported as such, and the test runs once more on a new browser.

The suites run on Debian's /usr/bin/python3 (python3-selenium), with tests/ on PYTHONPATH."""

from __future__ import annotations

import argparse
import functools
import http.client
import http.server
import os
import pathlib
import shutil
import sys
import tempfile
import threading
import time
import unicodedata

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.remote_connection import RemoteConnection

from support import game as support
from support import terminal

# How long any one wait may take before it fails: far beyond what a busy machine needs.
TIMEOUT = 180.0
CTRL_D = "\x04"
TAB = "\t"
BACKSPACE = "\x7f"

# A driver's call that takes longer than this has lost its browser.
RemoteConnection.set_timeout(600)

# The screen as text: rows that the terminal wrapped are joined back into their line.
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


class WaitTimeout(AssertionError):
    pass


def wait_until(check, what: str, seen, timeout: float = TIMEOUT):
    """Polls check() until it gives a true value, which it returns; after timeout seconds,
    fails with what was waited for and seen(), what there was to see."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise WaitTimeout(f"waited {timeout:.0f} s for {what}; saw {seen()}")
        time.sleep(0.005)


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


def native_play(game: str, chunks: list, arguments: tuple = ()) -> tuple:
    screen, status = terminal.play(game, [c.encode() for c in chunks], arguments)
    # The terminal's echo of a Tab moves to the next tab stop, every 8 columns.
    return "\n".join(line.expandtabs(8) for line in screen.split("\n")), status


# Drops the game the page keeps, before the page's own scripts run.
DROP_KEPT_JS = """
try {
    sessionStorage.removeItem('arena.game');
    localStorage.removeItem('arena.game');
} catch (error) {
}
"""


class Page:
    def __init__(self, driver, url: str | None = None, keep: bool = False):
        """The page at url with a new game (a game kept by an earlier load is dropped as the
        page loads), or with keep, with the game it keeps or its link carries; without url,
        the page that is open."""
        self.driver = driver
        if url is not None and keep:
            driver.get(url)
        elif url is not None:
            script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": DROP_KEPT_JS})
            try:
                driver.get(url)
            finally:
                driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", script)
        self.input = driver.find_element("css selector", ".terminal-input")
        # A touch page's terminal never takes the focus: a hardware keyboard's keys reach the
        # game from the page itself.
        self.touch = self.js("return document.documentElement.classList.contains('touch')")

    def js(self, script: str, *args):
        return self.driver.execute_script(script, *args)

    def seen(self) -> str:
        waiting, status = self.js("return [window.arenaWaiting, window.arenaExitStatus]")
        return (f"arenaWaiting {waiting}, arenaExitStatus {status}, "
                f"screen ending {self.screen()[-160:]!r}")

    def wait(self, timeout: float = TIMEOUT) -> bool:
        """True once the game waits for a line, with its output on the screen; False once
        the game is over and the page says so."""
        state = wait_until(
            lambda: self.js("return window.arenaWaiting ? 'waits' : "
                            "window.arenaExitStatus !== null ? 'over' : null"),
            "the game to wait for a line or end", self.seen, timeout)
        return state == "waits"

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
                if self.touch:
                    ActionChains(self.driver).send_keys(piece).perform()
                else:
                    self.input.send_keys(piece)
            if i + 1 < len(pieces):
                if self.touch:
                    ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("d") \
                        .key_up(Keys.CONTROL).perform()
                else:
                    self.input.send_keys(Keys.CONTROL, "d")

    def screen(self) -> str:
        return terminal.screen_text(self.js(SCREEN_JS))

    def exit_status(self):
        return self.js("return window.arenaExitStatus")

    def panel(self) -> str:
        return self.js("const p = document.getElementById('game-over');"
                       "return p.hidden ? '' : p.innerText;")

    def frames(self, count: int = 2) -> None:
        """Returns once the page has drawn count more frames."""
        self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "let left = arguments[0];"
            "const next = () => --left > 0 ? requestAnimationFrame(next) : done();"
            "requestAnimationFrame(next);", count)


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


def chromium(profile: str, window: tuple):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile,
                f"--window-size={window[0]},{window[1]}"]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


# The screens the suites play on: a desktop's window, and a phone held upright (its CSS size
# and pixel ratio, for the DevTools protocol's Emulation.setDeviceMetricsOverride).
DESKTOP = (1280, 800)
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True}


def phone(metrics: dict = PHONE):
    """A Browser's setup for a phone of these metrics, touch and all."""
    def setup(driver) -> None:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": True, "maxTouchPoints": 5})
    return setup


class Browser:
    """A headless Chromium, started when first used, in a profile of its own; setup(driver)
    makes it what the suite needs (a phone, say), again on each new start."""

    def __init__(self, name: str, window: tuple = (1600, 1000), setup=None):
        self.name, self.window, self.setup = name, window, setup
        self.profile = None
        self._driver = None

    @property
    def driver(self):
        if self._driver is None:
            self.profile = tempfile.mkdtemp(prefix=f"arena-chromium-{self.name}-")
            self._driver = chromium(self.profile, self.window)
            if self.setup:
                self.setup(self._driver)
        return self._driver

    def lost(self) -> str:
        """Why this browser is gone, or "" while it answers."""
        if self._driver is None:
            return ""
        try:
            self._driver.execute_script("return 1")
            return ""
        except (WebDriverException, ConnectionError, http.client.HTTPException, OSError) as error:
            return f"{self.name}: {type(error).__name__}: {str(error).strip().splitlines()[0]}"

    def quit(self) -> None:
        if self._driver is not None:
            try:
                self._driver.quit()
            except (WebDriverException, ConnectionError, http.client.HTTPException, OSError):
                pass
            self._driver = None
            shutil.rmtree(self.profile, ignore_errors=True)


def with_new_browser_once(test, browsers: list):
    """The test; should it raise with a browser gone, that is said, and it runs once more
    with new browsers."""
    def run():
        try:
            return test()
        except Exception:
            lost = [why for why in (b.lost() for b in browsers) if why]
            if not lost:
                raise
        print(f"     the browser was lost ({'; '.join(lost)}): again with a new one")
        for browser in browsers:
            browser.quit()
        return test()
    return run


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def serve(site: pathlib.Path) -> tuple:
    """A local server for the site, on a free port: (server, the page's address)."""
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=str(site)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/index.html"


def main(doc: str, browsers: list, tests, extra=()) -> int:
    """A suite's main: its command line (the site, the native game, the cases folder, then
    extra, (name, keywords) pairs, and --only TEXT), a server for the site, and tests(args,
    context) run on the one runner with its one summary; tests gives (name, test) pairs.
    context holds site, game, cases and url."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for name in ("site", "game", "cases"):
        parser.add_argument(name)
    for name, keywords in extra:
        parser.add_argument(name, **keywords)
    parser.add_argument("--only", default="", help="run the tests whose name holds this")
    args = parser.parse_args()
    server, url = serve(pathlib.Path(args.site).resolve())
    context = argparse.Namespace(site=pathlib.Path(args.site).resolve(),
                                 game=str(pathlib.Path(args.game).resolve()),
                                 cases=pathlib.Path(args.cases), url=url)
    try:
        chosen = [(name, with_new_browser_once(test, browsers))
                  for name, test in tests(args, context) if args.only in name]
        return support.run_cases(chosen)
    finally:
        for browser in browsers:
            browser.quit()
        server.shutdown()


if __name__ == "__main__":
    sys.exit("harness.py is imported by the browser suites")
