"""What the browser suites share, each helper once:

- Browser: a headless Chromium that a test may lose, started on first use; Page: the page and
  its waits (wait, play, send, screen, ...); main(): a suite's command line and its run;
- the screens the suites play on (Screen, SCREENS, DESKTOP, PHONE, ...) and emulate();
  touch_screen() makes a Browser a phone;
- tap(): a finger's tap (Selenium's touch pointer); touch_event() for gestures of several
  fingers;
- axe_violations(): an axe-core run on the page;
- walk(): a session typed line by line against the arena model (arena_model.py), a check at
  every wait;
- native_play() and compare(): the native game's screen as the reference, and the
  difference of two screens.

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
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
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

# The screen as text: the transcript the player would copy, a wrapped line as one line.
SCREEN_JS = "return window.arenaScreenText();"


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


# Drops the game the page keeps (and a friend's game this tab plays), before the page's own
# scripts run; never on a way back or forward in the tab's history, which is to find the game
# kept (should the script outlive the load it was given for).
DROP_KEPT_JS = """
try {
    const entry = performance.getEntriesByType('navigation')[0];
    if (!entry || entry.type !== 'back_forward') {
        sessionStorage.removeItem('arena.game');
        sessionStorage.removeItem('arena.link');
        localStorage.removeItem('arena.game');
    }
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
        # (Once the page's scripts have made the terminal: a page loaded may still be on its
        # way.)
        self.input = wait_until(
            lambda: (driver.find_elements("css selector", ".terminal-input") or [None])[0],
            "the terminal", lambda: driver.current_url[:200])
        # A touch page's terminal never takes the focus: a hardware keyboard's keys reach the
        # game from the page itself.
        self.touch = self.js("return document.documentElement.classList.contains('touch')")
        # A script taps at once on what the page has just shown, as no hand can: to the page a
        # hand's double tap, whose second tap does nothing until its settle time has passed.
        # The suites tap at their own pace (settle, the page's own, for a test of its double
        # taps to put back).
        self.settle = self.js("const s = window.arenaSettleTime; window.arenaSettleTime = 0;"
                              "return s === undefined ? null : s;")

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
            # (A page whose scripts have not run yet, or another page, is neither.)
            lambda: self.js("return window.arenaWaiting === true ? 'waits' : "
                            "Number.isInteger(window.arenaExitStatus) ? 'over' : null"),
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


class Screen:
    """A screen a suite plays on: a desktop's window (its CSS size, which is also that of a
    larger window zoomed in) or a phone's (touch, twice as many device pixels, held upright
    or on its side as its size says). name is the one the suites' test names use."""

    def __init__(self, name: str, width: int, height: int, mobile: bool):
        self.name, self.width, self.height, self.mobile = name, width, height, mobile

    @property
    def size(self) -> tuple:
        return (self.width, self.height)

    def metrics(self) -> dict:
        """The DevTools protocol's Emulation.setDeviceMetricsOverride for this screen."""
        metrics = {"width": self.width, "height": self.height,
                   "deviceScaleFactor": 2 if self.mobile else 1, "mobile": self.mobile}
        if self.mobile:
            metrics["screenOrientation"] = ({"type": "portraitPrimary", "angle": 0}
                                            if self.height >= self.width else
                                            {"type": "landscapePrimary", "angle": 90})
        return metrics

    def __repr__(self) -> str:
        return f"{self.name} ({self.width} x {self.height})"


DESKTOP = Screen("desktop", 1280, 800, False)
ZOOMED = Screen("desktop_zoomed_200", 640, 400, False)  # 1280 x 800 at 200 %
PHONE = Screen("phone", 390, 844, True)
SMALL_PHONE = Screen("small_phone", 360, 640, True)
SIDEWAYS = Screen("phone_sideways", 844, 390, True)
# Every screen, and the phones among them.
SCREENS = [PHONE, SMALL_PHONE, SIDEWAYS, DESKTOP, ZOOMED]
PHONES = [s for s in SCREENS if s.mobile]


def emulate(driver, screen: Screen) -> None:
    """Makes the browser's window this screen (until the next call)."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", screen.metrics())


def touch_screen(screen: Screen = PHONE):
    """A Browser's setup for a touch screen of this size: the screen emulated, with touch
    points (Chromium's touch emulation), again on each new start of the browser."""
    def setup(driver) -> None:
        emulate(driver, screen)
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": True, "maxTouchPoints": 5})
    return setup


# The middle of the element the selector finds (None when there is none), after scrolling it
# into the window as little as may be.
CENTRE_JS = """
const e = document.querySelector(arguments[0]);
if (!e) { return null; }
e.scrollIntoView({block: 'nearest'});
const r = e.getBoundingClientRect();
return [r.left + r.width / 2, r.top + r.height / 2];
"""


def centre(driver, selector: str, dx: float = 0, dy: float = 0):
    """The point {x, y} at the middle of the element, moved by dx, dy; None without one."""
    point = driver.execute_script(CENTRE_JS, selector)
    return None if point is None else {"x": point[0] + dx, "y": point[1] + dy}


def settled(driver, x: float, y: float) -> None:
    """Returns once a finger's tap at x, y acts. A script taps faster than a hand: a tap soon
    after the last, on a control that came under the finger since, is a double tap to the page,
    which does nothing for it until its settle time has passed."""
    wait_until(lambda: driver.execute_script(
        "return !window.arenaTapActs || window.arenaTapActs(arguments[0], arguments[1])", x, y),
        f"a tap at {x:.0f}, {y:.0f} to act", lambda: "the page settling")


def tap(driver, target, dx: float = 0, dy: float = 0) -> bool:
    """A finger's tap: Selenium's touch pointer put down and lifted at the middle of the
    element the CSS selector target finds (scrolled into the window first), or at the point
    target (x, y), moved by dx, dy. The page sees the touches, then the click that Chromium
    makes of them. False when no element is found (nothing is tapped)."""
    if isinstance(target, str):
        point = centre(driver, target, dx, dy)
        if point is None:
            return False
        x, y = point["x"], point["y"]
    else:
        x, y = target[0] + dx, target[1] + dy
    settled(driver, x, y)
    finger = PointerInput(interaction.POINTER_TOUCH, "finger")
    actions = ActionBuilder(driver, mouse=finger)
    actions.pointer_action.move_to_location(round(x), round(y)).pointer_down().pointer_up()
    actions.perform()
    return True


def touch_event(driver, kind: str, points: list) -> None:
    """One touch event of a gesture of several fingers (kind touchStart, touchMove, touchEnd
    or touchCancel; points the fingers down after it, each {x, y, id}), as Chromium's input
    takes it. A single tap is tap()'s."""
    if kind == "touchStart":
        for point in points:
            settled(driver, point["x"], point["y"])
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def axe_violations(page, source: str) -> list:
    """axe-core (its script's source) run on the page as it is: each violation as "rule: the
    first three elements it names"."""
    page.js(source)
    found = page.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document).then((r) => done(r.violations.map((v) => "
        "  [v.id, v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')])),"
        "  (e) => done([['axe failed', String(e)]]));")
    return [f"{rule}: {nodes}" for rule, nodes in found]


def walk(page, chunks: list, waits: list, check=None) -> list:
    """Types the session's chunks into the page one by one, each once the game waits, then
    Ctrl-D while it still runs, against the model's account of it: waits[i] is the state
    (arena_model.Model.waits) before chunk i, None where the model's game has ended. At each
    wait, check(i, waits[i]) gives the problems seen there (none: go on). Stops at the first
    wait with a problem, or where the page and the model disagree on whether the game waits.
    Each problem names the wait (before which line, that line, the lines typed last) and the
    page's state there."""
    for i in range(len(chunks) + 1):
        expected = waits[i] if i < len(waits) else None
        waiting = page.wait()
        where = at_line(chunks, i)
        if waiting != (expected is not None):
            state = "waits" if waiting else f"has ended (exit status {page.exit_status()})"
            model = "has ended" if expected is None else "waits"
            return [f"{where}: the page's game {state}, the model's {model}; {page.seen()}"]
        if not waiting:
            return []
        problems = check(i, expected) if check else []
        if problems:
            return [f"{where}: {p}" for p in problems] + [f"{where}: {page.seen()}"]
        page.send(chunks[i] if i < len(chunks) else CTRL_D)
    # The model's game waits after the last Ctrl-D: the page's must have ended.
    if page.wait():
        return [f"after Ctrl-D at the end, the page's game still waits; {page.seen()}"]
    return []


def at_line(chunks: list, i: int) -> str:
    """Where a walk is: before line i + 1 of chunks, which it names, after the last lines."""
    before = "".join(chunks[max(0, i - 3):i])
    line = chunks[i] if i < len(chunks) else CTRL_D
    return f"before line {i + 1} {line!r} (after ...{before[-40:]!r})"


# The kept game: a browser that keeps none, and a long game played.

def blank(driver) -> None:
    """Leaves the page for a blank one, once the blank one is the page open (a navigation
    may still be on its way when get() returns, and a page then loaded from the one left
    would be the same page, a fragment alone changed)."""
    driver.get("about:blank")
    wait_until(lambda: driver.execute_script("return location.href") == "about:blank",
               "the blank page", lambda: driver.execute_script("return location.href"))


def clear_storage(driver, url: str) -> None:
    """A browser that keeps no game: its storage emptied, its service worker gone."""
    driver.get(url)
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        sessionStorage.clear();
        localStorage.clear();
        // Once the page has registered its worker, where it does.
        const loaded = document.readyState === "complete" ? Promise.resolve()
            : new Promise((resolve) => window.addEventListener("load", resolve));
        const registered = navigator.serviceWorker && location.protocol.startsWith("http")
            ? loaded.then(() => navigator.serviceWorker.ready) : Promise.resolve();
        registered.then(() => navigator.serviceWorker ? navigator.serviceWorker.getRegistrations()
                                                      : [])
            .then((rs) => Promise.all(rs.map((r) => r.unregister())))
            .then(() => caches.keys())
            .then((names) => Promise.all(names.map((n) => caches.delete(n))))
            .then(done, done);""")


# A player of a long game, in the page: ten heroes by Change, then fights between slots the
# plan names, and at each bonus question Attack or Defence in turn. window.arenaLongGame says
# how many lines it has typed, and done once the last fight's last question is answered and
# the menu waits.
LONG_GAME_JS = """
const [fights] = arguments;
const progress = window.arenaLongGame = {lines: 0, done: false};
const tokens = [];
const kinds = [[1, 1], [1, 2], [1, 3], [2, 1], [2, 2], [2, 3], [3, 1], [3, 2]];
for (let slot = 1; slot <= 10; slot++) {
    const [race, cls] = kinds[(slot - 1) % 8];
    tokens.push(2, slot, race, cls, (slot * 7) % 10, (slot * 3) % 10);
}
for (let f = 0; f < fights; f++) {
    const a = 1 + (f * 7) % 10;
    const b = 1 + (a + f % 9) % 10;
    tokens.push(3, 2, a, b === a ? 1 + a % 10 : b);
}
let next = 0, attack = true;
// A turn for the page between looks, without a timer's delay.
const channel = new MessageChannel();
const later = () => channel.port2.postMessage(null);
channel.port1.onmessage = () => step();
const lastLine = () => {
    const text = window.arenaScreenText();
    return text.slice(text.lastIndexOf("\\n") + 1);
};
const step = () => {
    if (!window.arenaWaiting) {
        return later();
    }
    if (lastLine().endsWith("else Defence) :")) {
        window.arenaType((attack ? "4" : "0") + "\\r");
        attack = !attack;
    } else if (next < tokens.length) {
        window.arenaType(tokens[next++] + "\\r");
    } else {
        progress.done = true;
        return;
    }
    progress.lines++;
    window.arenaWaiting = false;
    later();
};
step();
"""


def play_long_game(driver, fights: int) -> int:
    """Plays LONG_GAME_JS's game in the page and returns how many lines it typed. It is
    waited for as long as it moves on: it fails only after the harness's bound without a
    line typed, however long the whole game takes on a busy machine."""
    driver.execute_script(LONG_GAME_JS, fights)
    lines, moved = -1, time.monotonic()
    while True:
        game = driver.execute_script("return window.arenaLongGame")
        if game["done"]:
            return game["lines"]
        if game["lines"] != lines:
            lines, moved = game["lines"], time.monotonic()
        elif time.monotonic() - moved > TIMEOUT:
            raise WaitTimeout(f"waited {TIMEOUT:.0f} s for the long game's "
                                      f"next line; it has typed {lines}")
        time.sleep(0.1)


class Browser:
    """A headless Chromium, started when first used, in a profile of its own; setup(driver)
    makes it what the suite needs (a phone, say), again on each new start."""

    def __init__(self, name: str, window: tuple = (1600, 1000), setup=None):
        """window: the window's size (a Screen's size, say); setup(driver), if given, is
        run on each new start (touch_screen() makes a phone)."""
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
