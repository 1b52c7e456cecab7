#!/usr/bin/python3
"""The game's web page on any screen and any way of holding it, in headless Chromium
(Selenium, chromium-driver; phones by Chromium's mobile emulation with touch).

- Screens: at every wait of a session and at its game over, on a phone held upright and on
  its side, a small phone, a desktop and a desktop at 200 % zoom, the terminal's prompt line
  and every control shown are inside the window (from their rectangles against the visual
  viewport) and nothing scrolls sideways.
- Rotations and resizes at a prompt, a bonus prompt with an answer half typed among them: the
  prompt line stays whole with the answer after it, the font and the terminal's columns are
  those of a page loaded at that size, and the finished session's screen is the native
  game's.
- Focus: a tapped key then a hardware Enter, a tap on the terminal of a touch page, a click
  on the board then keys, a touch-screen laptop.
- Taps: overlapping, sliding inside the key, sliding off it.
- End: away from Enter at every phone size, and asked twice before it ends the input.
- Media: a light theme on both pages and in the terminal, followed live; forced colours keep
  the Health bars visible; reduced motion stops every transition and the cursor's blink.
- axe-core: no violation at the start, at a choice, mid-fight and at game over, on a desktop
  and a phone, dark and light.

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: screens_test.py SITE_DIR NATIVE_GAME CASES_DIR AXE_JS [--screenshots DIR] [--only TEXT]"""

import functools
import pathlib
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import harness

PHONE, SMALL_PHONE, SIDEWAYS = harness.PHONE, harness.SMALL_PHONE, harness.SIDEWAYS
DESKTOP, ZOOMED = harness.DESKTOP, harness.ZOOMED

FIGHT_START = harness.FIGHT_START
VERSUS_TOGGLE = '[data-action="versus-computer"]'
BONUS_PROMPT = "Choose The bonus for 1 Warior + 4 Attack or Defence (4 for Atack , else Defence) :"

# Where things are: rectangles as [left, top, right, bottom] in CSS pixels of the window.
LAYOUT_JS = """
const view = window.visualViewport;
const width = view ? view.width : window.innerWidth;
const height = view ? view.height : window.innerHeight;
const rect = (e) => { const r = e.getBoundingClientRect();
                      return [r.left, r.top, r.right, r.bottom]; };
const term = window.arenaTerminal;
const row = document.querySelector('#terminal .terminal-line');
const scroller = document.querySelector('#terminal .terminal-viewport');
const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
const main = document.querySelector('main');
return {
    viewport: [width, height],
    prompt: rect(row),
    box: rect(document.getElementById('terminal')),
    atBottom: scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1,
    controls: Array.from(document.querySelectorAll(
        '#play button, #play input, #play select, #end button')).filter(shown)
        .map((e) => [e.getAttribute('aria-label') || e.textContent.trim(), rect(e)]),
    scroll: [document.documentElement.scrollWidth, main.scrollWidth, main.clientWidth],
    font: term.options.fontSize,
    renderedFont: parseFloat(getComputedStyle(row).fontSize),
    size: [term.cols, term.rows],
    touch: document.documentElement.classList.contains('touch'),
};
"""

# The cursor's line, whole, and the cell of the cursor in it.
CURSOR_LINE_JS = """
return {line: window.arenaScreenText().split('\\n').at(-1),
        cursor: window.arenaTerminal.cursorCell};
"""


def inside(rect, area, slack=0.5) -> bool:
    return (rect[0] >= area[0] - slack and rect[1] >= area[1] - slack and
            rect[2] <= area[2] + slack and rect[3] <= area[3] + slack)


def layout_problems(facts: dict, over: bool = False) -> list:
    """What is wrong with the layout; over: at game over, where a touch page has no keypad."""
    width, height = facts["viewport"]
    window = [0, 0, width, height]
    problems = []
    if not facts["atBottom"]:
        problems.append("the terminal is not scrolled to its last line")
    if not inside(facts["prompt"], window) or not inside(facts["prompt"], facts["box"], 1):
        problems.append(f"the prompt line at {facts['prompt']}, the terminal at "
                        f"{facts['box']}, in a window of {width} x {height}")
    off = [name for name, rect in facts["controls"] if not inside(rect, window)]
    if off:
        problems.append(f"controls off the screen: {off}")
    page, main, room = facts["scroll"]
    if page > width or main > room:
        problems.append(f"scrolls sideways: the page {page} px, the main part {main} px in "
                        f"{room} px, the window {width} px")
    keypad = any(name == "Enter" for name, _ in facts["controls"])
    # While the question's answers are buttons, the keypad is away, one tap from coming.
    asked_for = any(name == "Keypad" for name, _ in facts["controls"])
    if facts["touch"] and not over and not keypad and not asked_for:
        problems.append("a touch page without its keypad's Enter, nor a way to ask for it")
    if over and keypad:
        problems.append("the keypad stays once the game is over")
    if facts["renderedFont"] != facts["font"] or facts["size"][0] < 40:
        problems.append(f"the terminal's font {facts['renderedFont']} px (set "
                        f"{facts['font']}), {facts['size'][0]} columns")
    return problems


def media(driver, **features) -> None:
    """CSS media features as a system would set them (prefers_color_scheme="light"...)."""
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
        {"name": name.replace("_", "-"), "value": value} for name, value in features.items()]})


def laptop_setup(driver) -> None:
    """A touch screen whose main pointer is a touchpad: touch points, and a fine pointer."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source":
        "Object.defineProperty(Navigator.prototype, 'maxTouchPoints', {get: () => 5});"})


TOUCH = harness.Browser("touch", setup=harness.touch_screen(PHONE))
DESKTOP_BROWSER = harness.Browser("desktop", DESKTOP.size)
LAPTOP = harness.Browser("laptop", DESKTOP.size, setup=laptop_setup)


def show_keypad(driver) -> None:
    """The keypad, asked for where the question's answers are buttons."""
    if driver.execute_script("return document.getElementById('keypad').hidden"):
        harness.tap(driver, '[data-action="keypad"]')


def key(name: str) -> str:
    return f'#keypad button[data-key="{name}"]'


def hardware_keys(driver, keys: str) -> None:
    """Keys of a keyboard, sent to whatever has the focus."""
    ActionChains(driver).send_keys(keys.replace("\n", Keys.ENTER)).perform()


def native_problems(page: harness.Page, game: str, chunks: list) -> list:
    """Ends the game (Ctrl-D while it runs) and holds its screen against the native game's
    for these chunks."""
    while page.wait():
        page.send(harness.CTRL_D)
    native_screen, native_status = harness.native_play(game, chunks)
    return harness.compare(page.screen(), page.exit_status(), native_screen, native_status)


# The layout at every wait, on every screen: (browser, screen).
SCREENS = [(TOUCH if screen.mobile else DESKTOP_BROWSER, screen) for screen in harness.SCREENS]

# Turns and resizes at a prompt: (name, browser, screens in turn, answer typed first; None:
# as much as fills the prompt's rows at the first screen, where the cursor waits at the end of
# the last row for the next character to wrap it).
ROTATIONS = [
    ("phone_turned_with_the_rows_filled", TOUCH,
     [SMALL_PHONE, PHONE, SIDEWAYS, SMALL_PHONE], None),
    ("phone_turned_at_bonus", TOUCH,
     [PHONE, SIDEWAYS, PHONE, SMALL_PHONE, SIDEWAYS, SMALL_PHONE, PHONE], "4"),
    ("phone_turned_at_bonus_untyped", TOUCH, [SIDEWAYS, PHONE, SIDEWAYS], ""),
    ("desktop_resized_at_bonus", DESKTOP_BROWSER,
     [DESKTOP, harness.Screen("desktop_700x800", 700, 800, False),
      harness.Screen("desktop_480x700", 480, 700, False), ZOOMED, DESKTOP], "4"),
]

# Overlapping and sliding taps at the main menu, then a tap on Enter: touch steps, each
# (kind, {finger: (key, dx, dy)}), the fingers down after a touchStart or touchMove, those
# lifted by a touchEnd (none: all), and what is typed: a key types as its finger lifts.
TAPS = [
    ("overlapping", [("touchStart", {0: ("1", 0, 0)}),
                     ("touchStart", {0: ("1", 0, 0), 1: ("2", 0, 0)}),
                     ("touchEnd", {1: ("2", 0, 0)}), ("touchEnd", {})], "21"),
    ("overlapping_lifted_first_last", [("touchStart", {0: ("3", 0, 0)}),
                                      ("touchStart", {0: ("3", 0, 0), 1: ("4", 0, 0)}),
                                      ("touchEnd", {0: ("3", 0, 0)}), ("touchEnd", {})], "34"),
    ("slides_inside_its_key", [("touchStart", {0: ("5", -15, -5)}),
                               ("touchMove", {0: ("5", 5, 5)}),
                               ("touchMove", {0: ("5", 15, 5)}), ("touchEnd", {})], "5"),
    ("slides_off_its_key", [("touchStart", {0: ("5", 0, 0)}),
                            ("touchMove", {0: ("5", 0, -200)}), ("touchEnd", {})], ""),
]

# Taps on End's question, and whether the input ends.
END_TAPS = [
    ("keep_playing", ["#end-ask", "#end-keep"], False),
    ("double_tap_on_end", ["#end-ask", "#end-ask"], False),
    ("end_the_game", ["#end-ask", "#end-yes"], True),
]

# Where axe-core looks: the answers typed before it, from a new game.
AXE_MOMENTS = [
    ("start", []),
    ("choice", ["1\n"]),
    ("mid_fight", FIGHT_START + ["4\n", "0\n"]),
    ("game_over", FIGHT_START + ["4\n", "0\n", "4\n", "4\n", harness.CTRL_D]),
]


# The cursor's row: its text, whether it is inside the terminal's box and the window, and
# whether the transcript's view is at its bottom.
PROMPT_JS = """
const cursor = document.querySelector('#terminal .terminal-cursor');
const row = cursor.closest('.terminal-line') || cursor.parentElement;
const view = document.querySelector('#terminal .terminal-viewport');
const r = cursor.getBoundingClientRect();
const box = view.getBoundingClientRect();
return {text: row.textContent, inView: r.top >= box.top - 1 && r.bottom <= box.bottom + 1 &&
        r.bottom <= innerHeight && r.top >= 0,
        atBottom: view.scrollTop >= view.scrollHeight - view.clientHeight - 1};
"""


class Suite(harness.Suite):
    @staticmethod
    def fresh(browser: harness.Browser, screen: harness.Screen):
        driver = browser.driver
        harness.emulate(driver, screen)
        media(driver, prefers_color_scheme="dark")
        return driver

    def screens(self, browser, screen) -> list:
        """The layout at every wait of a session that adds two heroes and fights, and at its
        game over."""
        driver = self.fresh(browser, screen)
        page = harness.Page(driver, self.url)
        chunks = FIGHT_START + ["4\n", "0\n", "4\n"]
        for n, chunk in enumerate(chunks + [None]):
            if not page.wait():
                break
            # What the page changes at a wait (its controls, the terminal fitted to what they
            # leave it) is drawn by the frame after the next.
            page.frames(3)
            problems = layout_problems(page.js(LAYOUT_JS))
            if problems:
                return [f"before line {n + 1}: {p}" for p in problems]
            if chunk is not None:
                page.send(chunk)
        while page.wait():
            page.send(harness.CTRL_D)
        page.frames(3)
        facts = page.js(LAYOUT_JS)
        if not any(name == "New game" for name, _ in facts["controls"]):
            return [f"at game over, no New game among {facts['controls']}"]
        return [f"at game over: {p}" for p in layout_problems(facts, over=True)]

    def undo_to_the_prompt(self, browser, screen) -> list:
        """Undo three times mid-fight, once with the transcript scrolled to its top: each time
        the game back a line, its prompt in view at the bottom of the transcript."""
        driver = self.fresh(browser, screen)
        page = harness.Page(driver, self.url)
        page.play(FIGHT_START + ["4\n", "0\n", "4\n", "0\n", "4\n", "0\n"], end=False)
        problems = []
        for n in range(3):
            page.wait()
            lines = page.js("return window.arenaLines().length")
            if n == 1:
                page.js("document.querySelector('#terminal .terminal-viewport').scrollTop = 0")
                page.frames(2)
            if page.touch:
                harness.tap(driver, '[data-action="undo"]')
            else:
                driver.find_element("css selector", '[data-action="undo"]').click()
            harness.wait_until(lambda: page.js("return window.arenaLines().length") < lines,
                               "Undo to take a line back", page.seen)
            page.wait()
            page.frames(3)
            row = page.js(PROMPT_JS)
            if not row["inView"] or not row["atBottom"] or \
                    not row["text"].rstrip().endswith(":"):
                problems.append(f"after Undo {n + 1}: the prompt's row {row}")
        return problems

    def rotations(self, browser, sizes, typed) -> list:
        """At the first bonus prompt, with typed typed, the window turns or changes size: the
        prompt line stays whole with the answer after it and on the screen, the font and the
        terminal's columns are a fresh page's at that size; then the answer is finished and the
        screen is the native game's."""
        driver = self.fresh(browser, sizes[0])
        page = harness.Page(driver, self.url)
        page.play(FIGHT_START, end=False)
        page.wait()
        if typed is None:
            columns = page.js(LAYOUT_JS)["size"][0]
            typed = "4" * (-len(BONUS_PROMPT) % columns or columns)
        if typed:
            page.send(typed)
        problems = []
        seen = {}
        for size in sizes:
            harness.emulate(driver, size)
            # Resize observers run before the frame after the next.
            page.frames(3)
            facts = page.js(LAYOUT_JS)
            problems += [f"at {size}: {p}" for p in layout_problems(facts)]
            cursor = page.js(CURSOR_LINE_JS)
            if cursor["line"] != BONUS_PROMPT + typed or cursor["cursor"] not in (
                    len(BONUS_PROMPT + typed), len(BONUS_PROMPT + typed) - 1 if
                    len(BONUS_PROMPT + typed) % facts["size"][0] == 0 else -1):
                problems.append(f"at {size}: the cursor's line {cursor['line']!r}, the cursor "
                                f"at {cursor['cursor']}")
            seen[size] = (facts["font"], facts["size"][0])
        page.send("4\n")
        problems += native_problems(page, self.game, FIGHT_START + [typed + "4\n"])
        # The rows are what the controls of the question asked leave; the width is the size's.
        for size, (font, columns) in seen.items():
            harness.emulate(driver, size)
            fresh = harness.Page(driver, self.url)
            fresh.wait()
            # The controls shown at the wait, and the terminal fitted to what they leave it,
            # are drawn by the frame after the next.
            fresh.frames(3)
            facts = fresh.js(LAYOUT_JS)
            if (facts["font"], facts["size"][0]) != (font, columns):
                problems.append(f"at {size}: font {font} px, {columns} columns after turning; "
                                f"{facts['font']} px, {facts['size'][0]} on a page loaded so")
        return problems

    # Focus.

    def tapped_key_then_enter(self) -> list:
        driver = self.fresh(TOUCH, PHONE)
        page = harness.Page(driver, self.url)
        page.wait()
        show_keypad(driver)
        harness.tap(driver, key("1"))
        focused = page.js("return document.activeElement.dataset.key || null")
        hardware_keys(driver, "\n")
        problems = [f"the tapped key {focused!r} keeps the focus"] if focused else []
        return problems + native_problems(page, self.game, ["1\n"])

    def tapped_terminal(self) -> list:
        """A tap on a touch page's terminal gives its text box no focus (no phone keyboard
        over the keypad); the keyboard still types."""
        driver = self.fresh(TOUCH, PHONE)
        page = harness.Page(driver, self.url)
        page.wait()
        harness.tap(driver, "#terminal")
        page.frames(2)
        problems = []
        state = page.js("const t = document.querySelector('.terminal-input');"
                        "return [document.activeElement === t, t.inputMode];")
        if state != [False, "none"]:
            problems.append(f"the terminal's text box: focused {state[0]}, inputmode {state[1]!r}")
        hardware_keys(driver, "1\n")
        return problems + native_problems(page, self.game, ["1\n"])

    def board_click_then_keys(self) -> list:
        """On a desktop, keys typed after a click on the board go to the game, and so do the
        keys after them."""
        driver = self.fresh(DESKTOP_BROWSER, DESKTOP)
        page = harness.Page(driver, self.url)
        page.wait()
        ActionChains(driver).move_to_element(driver.find_element("id", "slots-heading")) \
            .click().perform()
        hardware_keys(driver, "1\n")
        page.wait()
        hardware_keys(driver, "2\n")
        return native_problems(page, self.game, ["1\n", "2\n"])

    def touch_laptop(self) -> list:
        """A touch screen with a fine main pointer: the keyboard's page (no keypad, no End:
        Ctrl-D is at hand), its terminal focused."""
        driver = self.fresh(LAPTOP, DESKTOP)
        page = harness.Page(driver, self.url)
        page.wait()
        state = page.js("return [navigator.maxTouchPoints,"
                        " document.documentElement.classList.contains('touch'),"
                        " document.getElementById('keypad').hidden,"
                        " document.activeElement.classList.contains('terminal-input'),"
                        " document.getElementById('end-ask').getClientRects().length > 0]")
        problems = []
        if state != [5, False, True, True, False]:
            problems.append(f"maxTouchPoints {state[0]}: touch page {state[1]}, keypad hidden "
                            f"{state[2]}, terminal focused {state[3]}, End shown {state[4]}")
        hardware_keys(driver, "1\n")
        return problems + native_problems(page, self.game, ["1\n"])

    # Taps.

    def taps(self, steps, typed) -> list:
        driver = self.fresh(TOUCH, PHONE)
        page = harness.Page(driver, self.url)
        page.wait()
        show_keypad(driver)
        for kind, fingers in steps:
            harness.touch_event(driver, kind, [
                dict(harness.centre(driver, key(k), dx, dy), id=finger)
                for finger, (k, dx, dy) in fingers.items()])
        page.frames(2)
        line = page.js(CURSOR_LINE_JS)["line"]
        if line != "action:" + typed:
            return [f"the line shows {line!r} after the taps, expected {'action:' + typed!r}"]
        harness.tap(driver, key("Enter"))
        return native_problems(page, self.game, [typed + "\n"])

    def answer_slides(self) -> list:
        """A tap on an answer that slides on it chooses it, as a tap that does not."""
        driver = self.fresh(TOUCH, PHONE)
        page = harness.Page(driver, self.url)
        page.wait()
        answer = '#answers button[data-answer="1"]'
        harness.touch_event(driver, "touchStart",
                            [dict(harness.centre(driver, answer, -20, -4), id=0)])
        harness.touch_event(driver, "touchMove", [dict(harness.centre(driver, answer, 0, 4), id=0)])
        harness.touch_event(driver, "touchMove",
                            [dict(harness.centre(driver, answer, 20, 4), id=0)])
        harness.touch_event(driver, "touchEnd", [])
        page.wait()
        focused = page.js("return document.activeElement.dataset.answer || null")
        problems = [f"the answer {focused} keeps the focus"] if focused else []
        return problems + native_problems(page, self.game, ["1\n"])

    # End.

    def end_is_away_from_enter(self) -> list:
        driver = self.fresh(TOUCH, PHONE)
        page = harness.Page(driver, self.url)
        page.wait()
        problems = []
        for size in harness.PHONES:
            harness.emulate(driver, size)
            page.frames(3)
            show_keypad(driver)
            page.frames(2)
            page.js("document.getElementById('end-confirm').hidden = false")
            rects = page.js("return ['#end-ask', '#end-yes', arguments[0]].map((s) => {"
                            "const r = document.querySelector(s).getBoundingClientRect();"
                            "return [r.left, r.top, r.right, r.bottom]; });", key("Enter"))
            page.js("document.getElementById('end-confirm').hidden = true")
            end, yes, enter = rects
            for name, rect in (("End", end), ("End the game", yes)):
                gap = max(enter[0] - rect[2], rect[0] - enter[2], enter[1] - rect[3],
                          rect[1] - enter[3])
                if gap < 44:
                    problems.append(f"at {size}: {name} {gap:.0f} px from Enter")
            if max(yes[0] - end[2], end[0] - yes[2], yes[1] - end[3], end[1] - yes[3]) < 0:
                problems.append(f"at {size}: End the game where End is: a double tap ends")
        return problems

    def end_asks(self, taps, ends) -> list:
        driver = self.fresh(TOUCH, PHONE)
        page = harness.Page(driver, self.url)
        page.wait()
        page.send("1\n")
        page.wait()
        before = page.screen()
        problems = []
        for n, selector in enumerate(taps):
            harness.tap(driver, selector)
            page.frames(2)
            if n == 0:
                shown = page.js(
                    "return [!document.getElementById('end-confirm').hidden,"
                    " document.getElementById('end-ask').getAttribute('aria-expanded')]")
                if shown != [True, "true"]:
                    problems.append(f"End shows no question: {shown}")
        if ends:
            if page.wait() or page.exit_status() != 1:
                problems.append(f"the game is not over: exit status {page.exit_status()}")
            # In the player's words: the player ended it.
            if "You ended the game." not in page.panel():
                problems.append(f"the panel shows {page.panel()!r}")
        else:
            if not page.wait():
                return problems + ["the game ended"]
            if page.screen() != before:
                problems.append(f"the screen changed: {page.screen()[-80:]!r}")
            if not page.js("return document.getElementById('end-confirm').hidden"):
                problems.append("the question stays open")
            page.send(harness.CTRL_D)
        return problems

    # Media.

    def light_theme(self) -> list:
        """Light where the system asks for it, on both pages and in the terminal, followed
        live; dark otherwise."""
        driver = self.fresh(DESKTOP_BROWSER, DESKTOP)
        page = harness.Page(driver, self.url)
        page.wait()
        colours = ("const root = getComputedStyle(document.documentElement);"
                   "const body = getComputedStyle(document.body);"
                   "const t = window.arenaTerminal;"
                   "return {page: root.getPropertyValue('--page').trim(),"
                   " body: body.backgroundColor, text: body.color,"
                   " terminal: t ? getComputedStyle(document.querySelector('#terminal .terminal'))"
                   "   .backgroundColor : null,"
                   " drawn: t ? getComputedStyle(document.querySelector('#terminal .terminal-log'))"
                   "   .color : null};")
        problems = []
        for scheme, page_colour, body in (("light", "#f6f7f9", "rgb(246, 247, 249)"),
                                          ("dark", "#101418", "rgb(16, 20, 24)")):
            media(driver, prefers_color_scheme=scheme)
            page.frames(2)
            got = page.js(colours)
            if got["page"] != page_colour or got["body"] != body:
                problems.append(f"{scheme}: the page's colours {got}")
            if got["terminal"] != body or got["drawn"] != got["text"]:
                problems.append(f"{scheme}: the terminal's colours {got}")
        media(driver, prefers_color_scheme="light")
        driver.get(str(self.url).replace("index.html", "rules.html"))
        got = page.js(colours)
        if got["body"] != "rgb(246, 247, 249)":
            problems.append(f"the rules page in light: {got}")
        return problems

    def forced_colours(self) -> list:
        driver = self.fresh(TOUCH, PHONE)
        media(driver, forced_colors="active")
        page = harness.Page(driver, self.url)
        page.play(FIGHT_START + ["4\n", "0\n"], end=False)
        page.wait()
        page.frames(30)
        bars = page.js("return Array.from(document.querySelectorAll('.meter'), (m) => {"
                       " const f = m.querySelector('.fill');"
                       " return [getComputedStyle(m).backgroundColor,"
                       "  getComputedStyle(f).backgroundColor,"
                       "  f.getBoundingClientRect().width]; });")
        page.send(harness.CTRL_D)
        if len(bars) != 2:
            return [f"{len(bars)} Health bars mid-fight"]
        return [f"a Health bar's track {track}, its fill {fill}, {width:.0f} px wide"
                for track, fill, width in bars
                if fill == track or fill in ("transparent", "rgba(0, 0, 0, 0)") or width <= 0]

    def reduced_motion(self) -> list:
        """Nothing moves: no transition and no animation anywhere (the Health bars among
        them), no blinking cursor; without the preference the cursor blinks again, live."""
        driver = self.fresh(TOUCH, PHONE)
        media(driver, prefers_color_scheme="dark", prefers_reduced_motion="reduce")
        page = harness.Page(driver, self.url)
        page.play(FIGHT_START + ["4\n", "0\n"], end=False)
        page.wait()
        moving = ("return Array.from(document.querySelectorAll('*')).filter((e) => {"
                  " const s = getComputedStyle(e);"
                  " return s.transitionDuration.split(',').some((d) => parseFloat(d) > 0) ||"
                  "   s.animationName.split(',').some((n) => n.trim() !== 'none'); })"
                  " .map((e) => e.tagName + '.' + e.className).slice(0, 5);")
        problems = []
        meters = page.js("return document.querySelectorAll('.meter .fill').length")
        if meters != 2:
            problems.append(f"{meters} Health bars mid-fight")
        moved = page.js(moving)
        if moved:
            problems.append(f"moving under reduced motion: {moved}")
        if page.js("return window.arenaTerminal.options.cursorBlink") is not False:
            problems.append("the cursor blinks under reduced motion")
        media(driver, prefers_color_scheme="dark")
        page.frames(2)
        if page.js("return window.arenaTerminal.options.cursorBlink") is not True:
            problems.append("the cursor does not blink again without reduced motion")
        page.send(harness.CTRL_D)
        return problems

    # axe-core.

    def axe(self, browser, screen, scheme) -> list:
        problems = []
        for moment, chunks in AXE_MOMENTS:
            driver = self.fresh(browser, screen)
            media(driver, prefers_color_scheme=scheme)
            page = harness.Page(driver, self.url)
            page.play(chunks, end=False)
            page.wait()
            page.frames(30)
            problems += [f"{moment}: {p}" for p in harness.axe_violations(page, self.axe_source)]
        return problems

    def screenshots(self, folder: pathlib.Path) -> None:
        """The README's pictures: a fight against the computer (it plays the second hero) on a
        desktop, a phone and a phone on its side; the light theme on a desktop with a hero
        built, Play a friend in view; a phone's ending."""
        def against_computer(page) -> None:
            # The toggle as a player sets it (the page keeps it, so it may be on already),
            # then the player's bonus answered twice; the picture is taken at the player's
            # third bonus question.
            toggle = page.driver.find_element("css selector", VERSUS_TOGGLE)
            if toggle.get_attribute("aria-pressed") == "true":
                pass
            elif page.touch:
                harness.tap(page.driver, VERSUS_TOGGLE)
            else:
                page.driver.find_element("css selector", VERSUS_TOGGLE).click()
            # Back to the top of the page, which reaching the toggle may have scrolled.
            page.js("document.querySelector('main').scrollTop = 0; window.scrollTo(0, 0)")
            page.play(FIGHT_START, end=False)
            answered = 0
            while page.wait():
                question, versus, lines = page.js(
                    "return [window.arenaState().question, window.arenaVersus(), "
                    "window.arenaLines().length]")
                if question["kind"] != "bonus" or question["slot"] != versus["player"]:
                    harness.wait_until(
                        lambda: page.js("return window.arenaLines().length") > lines,
                        "the computer's answer", page.seen)
                elif answered == 2:
                    break
                else:
                    page.send("4\n")
                    answered += 1

        def hero_built(page) -> None:
            page.play(FIGHT_START[:5], end=False)
            page.wait()

        for name, browser, screen, scheme, play in (
                ("web-desktop.png", DESKTOP_BROWSER, DESKTOP, "dark", against_computer),
                ("web-phone.png", TOUCH, PHONE, "dark", against_computer),
                ("web-landscape.png", TOUCH, SIDEWAYS, "dark", against_computer),
                ("web-light.png", DESKTOP_BROWSER, DESKTOP, "light", hero_built)):
            driver = self.fresh(browser, screen)
            media(driver, prefers_color_scheme=scheme)
            page = harness.Page(driver, self.url)
            page.wait()
            play(page)
            # The Health bars' last move is over well within half a second of frames.
            page.frames(30)
            driver.save_screenshot(str(folder / name))
        # The ending on a phone: the fight fought to its end, then Back and Exit.
        driver = self.fresh(TOUCH, PHONE)
        media(driver, prefers_color_scheme="dark")
        page = harness.Page(driver, self.url)
        page.play(FIGHT_START, end=False)
        while page.wait():
            kind = page.js("return window.arenaState().question.kind")
            page.send({"bonus": "4\n", "fightMenu": "3\n"}.get(kind, "4\n"))
        page.frames(30)
        driver.save_screenshot(str(folder / "web-phone-ending.png"))

    def tests(self) -> list:
        if self.args.screenshots:
            self.screenshots(pathlib.Path(self.args.screenshots))
            return []
        named = [(f"screens.layout.{screen.name}", functools.partial(self.screens, browser, screen))
                 for browser, screen in SCREENS]
        named += [(f"screens.undo.{screen.name}",
                   functools.partial(self.undo_to_the_prompt, browser, screen))
                  for browser, screen in SCREENS]
        named += [(f"screens.turn.{name}", functools.partial(self.rotations, browser, sizes, typed))
                  for name, browser, sizes, typed in ROTATIONS]
        named += [("screens.focus.tapped_key_then_hardware_enter", self.tapped_key_then_enter),
                  ("screens.focus.tapped_terminal_on_touch", self.tapped_terminal),
                  ("screens.focus.board_click_then_keys", self.board_click_then_keys),
                  ("screens.focus.touch_laptop", self.touch_laptop)]
        named += [(f"screens.taps.{name}", functools.partial(self.taps, steps, typed))
                  for name, steps, typed in TAPS]
        named += [("screens.taps.answer_slides_on_it", self.answer_slides)]
        named += [("screens.end.away_from_enter", self.end_is_away_from_enter)]
        named += [(f"screens.end.{name}", functools.partial(self.end_asks, taps, ends))
                  for name, taps, ends in END_TAPS]
        named += [("screens.media.light_theme", self.light_theme),
                  ("screens.media.forced_colours", self.forced_colours),
                  ("screens.media.reduced_motion", self.reduced_motion)]
        named += [(f"screens.axe.{screen.name}.{scheme}",
                   functools.partial(self.axe, browser, screen, scheme))
                  for browser, screen in ((DESKTOP_BROWSER, DESKTOP), (TOUCH, PHONE))
                  for scheme in ("dark", "light")]
        return named


if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"touch": TOUCH, "desktop": DESKTOP_BROWSER, "laptop": LAPTOP},
                       [("axe", {}), ("--screenshots", {})]))
