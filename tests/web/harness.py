"""What the browser suites share, each helper once:

- Browser: a headless Chromium that a test may lose, started on first use; Page: the page and
  its waits (wait, play, send, screen, ...); Suite: the base of every suite, its browsers,
  its run and its tests (Suite.run(), over main(): a suite's command line and its run);
  session(): a transcript case's lines as typed;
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
import json
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
import urllib.parse

import urllib3

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.actions.wheel_input import WheelInput
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.common.options import ArgOptions
from selenium.webdriver.remote.command import Command
from selenium.webdriver.remote.remote_connection import RemoteConnection

from support import game as support
from support import terminal

# How long any one wait may take before it fails: far beyond what a busy machine needs.
TIMEOUT = 180.0
CTRL_D = "\x04"
TAB = "\t"
BACKSPACE = "\x7f"

# A driver's call that takes longer than any wait may has lost its browser: a busy WebKit at
# times stops answering for good, and the test then runs again with a new one.
RemoteConnection.set_timeout(TIMEOUT)


class BrowserLost(Exception):
    """The browser stopped doing what any browser does (its service worker never became
    active, say): the test runs again with a new one."""


def hung(error: BaseException) -> bool:
    """Whether the error is a driver's call left unanswered."""
    if isinstance(error, urllib3.exceptions.MaxRetryError):  # a call tried again, in vain
        error = error.reason
    return isinstance(error, (TimeoutError, urllib3.exceptions.TimeoutError))

# Two heroes, then Fight 2 Heroes, slots 1 and 2: the last answer leaves the first bonus
# asked, of a fight that runs several turns.
FIGHT_START = ["1\n", "1\n", "1\n", "12\n", "4\n", "1\n", "1\n", "3\n", "5\n", "5\n", "3\n",
               "2\n", "1\n", "2\n"]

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


def engine_of(driver) -> str:
    """The engine of a driver that a Browser started."""
    return getattr(driver, "arena_engine", "chromium")


def drop_kept(driver, url: str) -> None:
    """Drops the game the page at url keeps (and a friend's game the tab plays), from a
    page of the same origin that keeps none (the rules, beside the page), in any engine: no
    script is left behind to run on a later load (a way back in history must find the game
    kept). The page is left on the rules."""
    driver.get(urllib.parse.urljoin(url, "rules.html"))
    wait_until(lambda: driver.execute_script(
        "return location.pathname.endsWith('/rules.html') && document.readyState !== 'loading'"),
        "the rules page", lambda: driver.current_url[:200])
    driver.execute_script("sessionStorage.removeItem('arena.game');"
                          "sessionStorage.removeItem('arena.link');"
                          "localStorage.removeItem('arena.game');")


class Page:
    def __init__(self, driver, url: str | None = None, keep: bool = False):
        """The page at url with a new game (a game kept by an earlier load is dropped as the
        page loads), or with keep, with the game it keeps or its link carries; without url,
        the page that is open."""
        self.driver = driver
        if url is not None and keep:
            driver.get(url)
        elif url is not None:
            drop_kept(driver, url)
            driver.get(url)
        # (Once the page's scripts have made the terminal and set up the rest of the page,
        # which comes after the game's first prompt: a page loaded may still be on its way.)
        self.input = wait_until(
            lambda: (driver.find_elements("css selector", ".terminal-input") or [None])[0]
            if self.js("return window.arenaPageReady !== undefined") else None,
            "the page", lambda: driver.current_url[:200])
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
        promised(self.driver, f"let left = {int(count)};"
                 "return new Promise((resolve) => {"
                 "  const next = () => --left > 0 ? requestAnimationFrame(next) : resolve(true);"
                 "  requestAnimationFrame(next); });", f"{count} frames drawn")


WHEELS = iter(range(1, 1 << 62))


def wheel(driver, element, delta_y: int) -> None:
    """A mouse wheel turned over the middle of the element (delta_y < 0: up). Each turn is a
    wheel of its own to the driver: WebKit's driver sends nothing for a wheel it has used
    once."""
    actions = ActionBuilder(driver, wheel=WheelInput(f"wheel-{next(WHEELS)}"))
    actions.wheel_action.scroll(origin=element, delta_x=0, delta_y=delta_y)
    actions.perform()


MODIFIERS = (Keys.CONTROL, Keys.SHIFT, Keys.ALT, Keys.META)


def press(driver, *keys: str) -> None:
    """Keys pressed as a player presses them, at the element that has the focus: a modifier
    held down for the keys after it. (Unlike an element's send_keys, which Firefox's driver
    follows by scrolling the element into view.)"""
    actions = ActionChains(driver)
    held = [k for k in keys if k in MODIFIERS]
    for key in held:
        actions.key_down(key)
    actions.send_keys(*[k for k in keys if k not in MODIFIERS])
    for key in reversed(held):
        actions.key_up(key)
    actions.perform()


# A text box of the test's own, focused, that records what a paste into it brings and when
# a copy from it is done; holding arguments[0], selected.
CLIPBOARD_BOX_JS = """
const box = document.createElement('textarea');
box.style.position = 'fixed';
box.style.top = '0';
box.style.left = '0';
box.value = arguments[0];
window.arenaPasted = null;
window.arenaCopied = false;
box.addEventListener('paste', (event) => {
    window.arenaPasted = [event.clipboardData.getData('text/plain')];
    event.preventDefault();
});
box.addEventListener('copy', () => { window.arenaCopied = true; });
const before = document.activeElement;
document.body.append(box);
box.focus({preventScroll: true});
box.select();
window.arenaPasteBox = () => {
    box.remove();
    if (before && before !== document.body) {
        before.focus({preventScroll: true});
    }
};
"""


def clipboard(driver) -> str:
    """What the clipboard holds, read as the player reads it: pasted (Ctrl-V) into a text
    box of the test's own, which then goes, the focus back where it was. (Chromium's
    navigator.clipboard takes a permission granted through its DevTools protocol; WebKit lets
    a page read the clipboard only from the paste menu a player taps.)"""
    driver.execute_script(CLIPBOARD_BOX_JS, "")
    try:
        press(driver, Keys.CONTROL, "v")
        return wait_until(lambda: driver.execute_script("return window.arenaPasted"),
                          "the paste", lambda: "no paste event")[0]
    finally:
        driver.execute_script("window.arenaPasteBox()")


def clipboard_put(driver, text: str) -> None:
    """Puts the text on the clipboard as the player would: copied (Ctrl-C) from a text box
    of the test's own, which then goes. (It takes the page's selection.)"""
    driver.execute_script(CLIPBOARD_BOX_JS, text)
    try:
        press(driver, Keys.CONTROL, "c")
        wait_until(lambda: driver.execute_script("return window.arenaCopied"), "the copy",
                   lambda: "no copy event")
    finally:
        driver.execute_script("window.arenaPasteBox()")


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


# The engines a suite runs in (--engine NAME): Chromium headless; WebKitGTK's MiniBrowser
# driven by WebKitWebDriver on an X display of the suite's own (Xvfb); Firefox headless driven
# through its own remote protocol, Marionette, on a free port (the protocol that a WebDriver
# server for Firefox speaks to it; Selenium's commands are passed to it directly here).
ENGINES = ("chromium", "webkit", "firefox")
# The engine of this run's browsers, set by main() from the command line.
ENGINE = "chromium"

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


class XServer:
    """One Xvfb for the suite, started on first use on a display no other X server holds
    (Xvfb picks it and says which), stopped by its process id when the suite ends."""

    def __init__(self):
        self.process = None
        self.display = None

    def start(self) -> str:
        if self.process is None or self.process.poll() is not None:
            read, write = os.pipe()
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1200x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as said:
                number = said.readline().strip()
            if not number:
                raise OSError(f"Xvfb gave no display (exit status {self.process.poll()})")
            self.display = f":{number}"
        return self.display

    def stop(self) -> None:
        if self.process is not None:
            self.process.kill()
            self.process.wait()
            self.process = None


X_SERVER = XServer()


def webkit(profile: str, window: tuple):
    """MiniBrowser in automation mode (its data in memory, a process of its own per
    session) on the suite's X display."""
    os.environ["DISPLAY"] = X_SERVER.start()
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
    driver.set_window_rect(0, 0, window[0], window[1])
    return driver


# Selenium's commands as Marionette names them (their parameters are the same).
MARIONETTE_COMMANDS = {
    Command.NEW_SESSION: "WebDriver:NewSession",
    Command.QUIT: "WebDriver:DeleteSession",
    Command.W3C_GET_CURRENT_WINDOW_HANDLE: "WebDriver:GetWindowHandle",
    Command.W3C_GET_WINDOW_HANDLES: "WebDriver:GetWindowHandles",
    Command.GET: "WebDriver:Navigate",
    Command.GO_FORWARD: "WebDriver:Forward",
    Command.GO_BACK: "WebDriver:Back",
    Command.REFRESH: "WebDriver:Refresh",
    Command.W3C_EXECUTE_SCRIPT: "WebDriver:ExecuteScript",
    Command.W3C_EXECUTE_SCRIPT_ASYNC: "WebDriver:ExecuteAsyncScript",
    Command.GET_CURRENT_URL: "WebDriver:GetCurrentURL",
    Command.GET_TITLE: "WebDriver:GetTitle",
    Command.GET_PAGE_SOURCE: "WebDriver:GetPageSource",
    Command.SCREENSHOT: "WebDriver:TakeScreenshot",
    Command.FIND_ELEMENT: "WebDriver:FindElement",
    Command.FIND_ELEMENTS: "WebDriver:FindElements",
    Command.W3C_GET_ACTIVE_ELEMENT: "WebDriver:GetActiveElement",
    Command.FIND_CHILD_ELEMENT: "WebDriver:FindElement",
    Command.FIND_CHILD_ELEMENTS: "WebDriver:FindElements",
    Command.CLICK_ELEMENT: "WebDriver:ElementClick",
    Command.CLEAR_ELEMENT: "WebDriver:ElementClear",
    Command.GET_ELEMENT_TEXT: "WebDriver:GetElementText",
    Command.SEND_KEYS_TO_ELEMENT: "WebDriver:ElementSendKeys",
    Command.GET_ELEMENT_TAG_NAME: "WebDriver:GetElementTagName",
    Command.IS_ELEMENT_SELECTED: "WebDriver:IsElementSelected",
    Command.IS_ELEMENT_ENABLED: "WebDriver:IsElementEnabled",
    Command.GET_ELEMENT_RECT: "WebDriver:GetElementRect",
    Command.GET_ELEMENT_ATTRIBUTE: "WebDriver:GetElementAttribute",
    Command.GET_ELEMENT_PROPERTY: "WebDriver:GetElementProperty",
    Command.GET_ELEMENT_VALUE_OF_CSS_PROPERTY: "WebDriver:GetElementCSSValue",
    Command.SWITCH_TO_WINDOW: "WebDriver:SwitchToWindow",
    Command.NEW_WINDOW: "WebDriver:NewWindow",
    Command.CLOSE: "WebDriver:CloseWindow",
    Command.SWITCH_TO_FRAME: "WebDriver:SwitchToFrame",
    Command.SWITCH_TO_PARENT_FRAME: "WebDriver:SwitchToParentFrame",
    Command.SET_TIMEOUTS: "WebDriver:SetTimeouts",
    Command.GET_TIMEOUTS: "WebDriver:GetTimeouts",
    Command.W3C_ACTIONS: "WebDriver:PerformActions",
    Command.W3C_CLEAR_ACTIONS: "WebDriver:ReleaseActions",
    Command.SET_WINDOW_RECT: "WebDriver:SetWindowRect",
    Command.GET_WINDOW_RECT: "WebDriver:GetWindowRect",
    Command.W3C_DISMISS_ALERT: "WebDriver:DismissAlert",
    Command.W3C_ACCEPT_ALERT: "WebDriver:AcceptAlert",
    Command.W3C_GET_ALERT_TEXT: "WebDriver:GetAlertText",
}


class MarionetteConnection(RemoteConnection):
    """Selenium's commands sent to Firefox's Marionette server over its socket: each a
    length-prefixed JSON message [0, id, name, parameters], answered by [1, id, error,
    result]."""

    def __init__(self, port: int):
        self.keep_alive = False
        self._url = f"marionette://127.0.0.1:{port}"
        self._commands = {}
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.buffer = b""
        self.id = 0
        self.lock = threading.Lock()
        hello = self.receive()
        if hello.get("marionetteProtocol") != 3:
            raise WebDriverException(f"Marionette says {hello}")

    def receive(self):
        while b":" not in self.buffer:
            self.fill()
        length, self.buffer = self.buffer.split(b":", 1)
        while len(self.buffer) < int(length):
            self.fill()
        message, self.buffer = self.buffer[:int(length)], self.buffer[int(length):]
        return json.loads(message)

    def fill(self) -> None:
        data = self.socket.recv(1 << 20)
        if not data:
            raise ConnectionError("Marionette closed its connection")
        self.buffer += data

    def execute(self, command, params):
        name = MARIONETTE_COMMANDS.get(command)
        if name is None:
            raise WebDriverException(f"{command} is not passed to Marionette")
        params = {k: v for k, v in (params or {}).items() if k != "sessionId"}
        if command == Command.SCREENSHOT:
            params = {"full": False, "hash": False}
        with self.lock:
            self.id += 1
            message = json.dumps([0, self.id, name, params]).encode()
            self.socket.sendall(str(len(message)).encode() + b":" + message)
            while True:
                _, answered, error, result = self.receive()
                if answered == self.id:
                    break
        if error:
            return {"status": 500, "value": json.dumps({"value": error})}
        if isinstance(result, dict) and set(result) == {"value"}:
            return result
        return {"value": result}

    def close(self) -> None:
        self.socket.close()


class Firefox(webdriver.Remote):
    """Firefox headless in its own profile, driven over Marionette; quit() ends the session
    and the browser's process."""

    def __init__(self, profile: str, window: tuple):
        prefs = {
            "marionette.port": 0,  # a free port, written to MarionetteActivePort
            "browser.shell.checkDefaultBrowser": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "app.update.disabledForTesting": True,
            # The page's own clipboard calls answered as a user's paste would be.
            "dom.events.testing.asyncClipboard": True,
        }
        pathlib.Path(profile, "user.js").write_text(
            "".join(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n" for k, v in prefs.items()))
        self.process = subprocess.Popen(
            ["/usr/bin/firefox-esr", "--headless", "--marionette", "--no-remote",
             "--profile", profile, f"--window-size={window[0]},{window[1]}", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = pathlib.Path(profile, "MarionetteActivePort")
        try:
            port = wait_until(lambda: self.marionette_port(port_file), "Firefox's Marionette port",
                              lambda: "no port written")
            super().__init__(command_executor=MarionetteConnection(int(port)),
                             options=ArgOptions())
        except BaseException:
            self.process.kill()
            self.process.wait()
            raise
        self.set_window_rect(0, 0, window[0], window[1])

    def marionette_port(self, port_file: pathlib.Path):
        if self.process.poll() is not None:
            raise WebDriverException(f"Firefox ended with status {self.process.poll()}")
        return port_file.exists() and port_file.read_text().strip()

    def quit(self) -> None:
        try:
            super().quit()
        finally:
            self.command_executor.close()
            self.process.kill()
            self.process.wait()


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


def click_at(driver, x: float, y: float) -> None:
    """The mouse's left button pressed and let go at the point (x, y) of the window."""
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(round(x), round(y)).click()
    actions.perform()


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
    found = promised(page.driver, "return axe.run(document).then((r) => [r.violations.map((v) =>"
                     "  [v.id, v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')])]);",
                     "axe's run")[0]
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


def promised(driver, promise: str, what: str):
    """The value the page's promise (a function body that returns it) settles to, once it
    is true (a false one: the body runs again); its failure fails. The promise is started by
    one script and looked at by the next ones: one that takes long (a worker installing in a
    busy browser, axe on a slow page) is waited for, rather than left to time the driver's
    script out. (The body is the driver's script's own: the page's policy allows no eval.)"""
    start = ("const slot = window.arenaHarnessPromise = {};"
             f"Promise.resolve().then(() => {{ {promise} }})"
             ".then((value) => { slot.value = value; slot.settled = true; },"
             "      (e) => { slot.failed = String(e); slot.settled = true; });")

    def outcome():
        slot = driver.execute_script("return window.arenaHarnessPromise || null")
        if slot is not None and slot.get("failed"):
            raise AssertionError(f"{what}: {slot['failed']}")
        if slot is not None and slot.get("settled") and slot.get("value"):
            return slot["value"]
        if slot is None or slot.get("settled"):  # a page loaded since, or a false value
            driver.execute_script(start)
        return None
    driver.execute_script(start)
    value = wait_until(outcome, what, lambda: driver.execute_script(
        "return [location.href.slice(0, 80), document.readyState]"))
    driver.execute_script("delete window.arenaHarnessPromise")
    return value


# The page's service worker, once active (where the page has one: served, once set up):
# "active", or "none" where the page has none; null until then.
WORKER_JS = """
    if (!navigator.serviceWorker || !location.protocol.startsWith("http")) {
        return Promise.resolve("none");
    }
    if (document.readyState !== "complete" || !window.arenaPageReady) {
        return Promise.resolve(null);
    }
    return navigator.serviceWorker.getRegistration().then((r) => r && r.active ? "active" : null);"""

UNREGISTER_JS = """
    return navigator.serviceWorker.getRegistrations()
        .then((rs) => Promise.all(rs.map((r) => r.unregister())))
        .then(() => caches.keys())
        .then((names) => Promise.all(names.map((n) => caches.delete(n))))
        .then(() => "done");"""


def worker_ready(driver) -> str:
    """Returns once the page's service worker is active, its copies of the site kept ("none"
    where the page has no worker). One that never is, in a browser that has installed it
    before, is the browser's failing (a busy WebKit at times never finishes)."""
    try:
        return promised(driver, WORKER_JS, "the page's service worker active")
    except WaitTimeout as error:
        raise BrowserLost(str(error)) from error


def clear_storage(driver, url: str) -> None:
    """A browser that keeps no game: its service worker gone, then its storage emptied from
    the rules page (the game's page, left, may keep its game as it goes). The browser is left
    on the rules page. The worker goes once installed: WebKit may hang for good when a worker
    still installing is let go."""
    driver.get(url)
    driver.execute_script("sessionStorage.clear(); localStorage.clear();")
    if worker_ready(driver) != "none":
        promised(driver, UNREGISTER_JS, "the service worker and its copies let go")
    drop_kept(driver, url)
    driver.execute_script("sessionStorage.clear(); localStorage.clear();")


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
    """A browser of the run's engine (or the one given), started when first used, in a
    profile of its own; setup(driver) makes it what the suite needs (a phone, say), again on
    each new start."""

    def __init__(self, name: str, window: tuple = (1600, 1000), setup=None,
                 engine: str | None = None):
        """window: the window's size (a Screen's size, say); setup(driver), if given, is
        run on each new start (touch_screen() makes a phone, in Chromium); engine: one of
        ENGINES, by default the run's (--engine)."""
        self.name, self.window, self.setup, self._engine = name, window, setup, engine
        self.profile = None
        self._driver = None

    @property
    def engine(self) -> str:
        return self._engine or ENGINE

    @engine.setter
    def engine(self, engine: str) -> None:
        self._engine = engine

    @property
    def driver(self):
        if self._driver is None:
            self.profile = tempfile.mkdtemp(prefix=f"arena-{self.engine}-{self.name}-")
            start = {"chromium": chromium, "webkit": webkit, "firefox": Firefox}[self.engine]
            self._driver = start(self.profile, self.window)
            self._driver.arena_engine = self.engine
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
        if self._driver is None:
            return
        try:
            self._driver.quit()
        except (WebDriverException, ConnectionError, http.client.HTTPException, OSError,
                urllib3.exceptions.HTTPError):
            self.kill()
            return
        self.forget()

    def kill(self) -> None:
        """Ends the browser, however it is (one that hangs answers no quit): its processes,
        started by its driver, killed by their ids."""
        if self._driver is None:
            return
        process = getattr(self._driver, "process", None)  # Firefox's own
        if process is None:
            process = getattr(getattr(self._driver, "service", None), "process", None)
        if process is not None:
            for pid in [*descendants(process.pid), process.pid]:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            process.wait()
        self._driver.command_executor.close()
        self.forget()

    def forget(self) -> None:
        """No browser any more: the next use starts one, in a new profile."""
        self._driver = None
        shutil.rmtree(self.profile, ignore_errors=True)


def descendants(pid: int) -> list:
    """The processes started by the process pid, and by those, deepest first."""
    try:
        children = [int(child) for task in pathlib.Path(f"/proc/{pid}/task").iterdir()
                    for child in (task / "children").read_text().split()]
    except OSError:
        return []
    return [d for child in children for d in descendants(child)] + children


def with_new_browser_once(test, browsers: list):
    """The test; should it raise with a browser gone (or hung, or failing as no browser
    should), that is said, and it runs once more with new browsers."""
    def run():
        try:
            return test()
        except Exception as error:
            if isinstance(error, BrowserLost) or hung(error):
                lost = [f"{type(error).__name__}: {str(error).strip()[:200]}"]
            else:
                lost = [why for why in (b.lost() for b in browsers) if why]
            if not lost:
                raise
        print(f"     the browser was lost ({'; '.join(lost)}): again with a new one")
        for browser in browsers:
            browser.kill()
        return test()
    return run


def in_engine(named: list, engine: str, chromium_only: tuple) -> list:
    """The (name, test) pairs that run in this engine: every one in Chromium; elsewhere those
    whose names start with none of chromium_only, the tests that need Chromium's own
    protocol (a phone's touch screen and metrics emulated, scripts installed before a page's
    own, the network cut, the accessibility tree, an input method)."""
    if engine == "chromium":
        return list(named)
    return [(name, test) for name, test in named if not name.startswith(chromium_only)]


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


def session(cases: pathlib.Path, name: str) -> list:
    """The lines of the transcript case NAME (CASES/NAME.in) as a player types them."""
    return typed_chunks((pathlib.Path(cases) / f"{name}.in").read_bytes())


class Suite:
    """A browser suite, the base of each suite's own: its browsers by name (the first the
    one a test takes by default), the run (site, game, cases, url, engine, and axe-core's
    script, axe_source, for the suites given its path) and its tests. A suite says its tests
    in tests(), (name, test) pairs, and in CHROMIUM_ONLY the starts of the names of those
    that need Chromium's own protocol (see in_engine()); run() is its main."""

    CHROMIUM_ONLY: tuple = ()

    def __init__(self, args, context, browsers: dict):
        self.args, self.browsers = args, browsers
        self.url, self.game, self.site = context.url, context.game, context.site
        self.cases, self.engine = context.cases, context.engine
        axe = getattr(args, "axe", None)
        self.axe_source = pathlib.Path(axe).read_text() if axe else None

    def driver(self, name: str | None = None):
        """The driver of the moment of the browser named (by default the first): a browser
        lost in a test is replaced by a new one."""
        return self.browsers[name or next(iter(self.browsers))].driver

    def page(self, name: str | None = None, url: str | None = None,
             keep: bool = False) -> Page:
        """The page (or url) loaded in the browser named, a new game unless keep."""
        return Page(self.driver(name), url or self.url, keep=keep)

    def tests(self) -> list:
        raise NotImplementedError

    @classmethod
    def run(cls, doc: str, browsers: dict, extra=()) -> int:
        """The suite's main (see main()): browsers by name, extra its own arguments."""
        def tests(args, context) -> list:
            return in_engine(cls(args, context, browsers).tests(), context.engine,
                             cls.CHROMIUM_ONLY)
        return main(doc, list(browsers.values()), tests, extra)


def main(doc: str, browsers: list, tests, extra=()) -> int:
    """A suite's main: its command line (the site, the native game, the cases folder, then
    extra, (name, keywords) pairs, and --only TEXT), a server for the site, and tests(args,
    context) run on the one runner with its one summary; tests gives (name, test) pairs.
    context holds site, game, cases, url and engine (--engine: the browsers' engine)."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for name in ("site", "game", "cases"):
        parser.add_argument(name)
    for name, keywords in extra:
        parser.add_argument(name, **keywords)
    parser.add_argument("--only", default="", help="run the tests whose name holds this")
    parser.add_argument("--engine", choices=ENGINES, default="chromium",
                        help="the browsers' engine (chromium by default)")
    args = parser.parse_args()
    global ENGINE
    ENGINE = args.engine
    server, url = serve(pathlib.Path(args.site).resolve())
    context = argparse.Namespace(site=pathlib.Path(args.site).resolve(),
                                 game=str(pathlib.Path(args.game).resolve()),
                                 cases=pathlib.Path(args.cases), url=url, engine=args.engine)
    try:
        chosen = [(name, with_new_browser_once(test, browsers))
                  for name, test in tests(args, context) if args.only in name]
        return support.run_cases(chosen)
    finally:
        for browser in browsers:
            browser.quit()
        X_SERVER.stop()
        server.shutdown()


if __name__ == "__main__":
    sys.exit("harness.py is imported by the browser suites")
