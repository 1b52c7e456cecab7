#!/usr/bin/python3
"""The board, the keypad, the rules page and accessibility of the game's web page, in
Chromium, WebKit or Firefox (Selenium, --engine; the phone in Chromium alone); the terminal itself is browser_test.py's.

- window.arenaState() at every point where the game waits, for a table of sessions, against a
  small model of the game's rules (arena_model.py) that is first held against the session's
  transcript; the cards and Health bars on the board say the same.
- A whole session played by taps on the keypad in Chromium's mobile emulation (390 x 844,
  touch): its screen equals the keyboard's and the native game's; the page does not scroll
  sideways, the keys are at least 44 px, the terminal's text is readable.
- The rules page: one click from the game and one back, over HTTP and from file://.
- axe-core: no violation at the start, mid-fight and at game over, on a desktop and a phone.

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: page_test.py SITE_DIR NATIVE_GAME CASES_DIR AXE_JS [--only TEXT]"""

import functools
import json
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import arena_model
import harness

# Sessions for window.arenaState(), and what each brings.
STATE_SESSIONS = [
    ("long_session", "adds, changes, typing ahead, a word, two fights, a refused Ogre Wizard"),
    ("arena_full", "all ten slots by Change, then Add on a full arena"),
    ("ogre_wizard_refused", "a refused Ogre Wizard places no hero"),
    ("refused_pairs", "refused pairs start no fight"),
    ("both_fall_second_wins", "both fall in one exchange"),
    ("no_winner_after_ten_turns", "ten turns, no winner"),
    ("won_in_first_direct_exchange", "won in the first exchange"),
    ("winner_named_by_slot_number", "a fight between slots 2 and 5"),
    ("change_reads_slot_again_silently", "Change after out-of-range slot numbers"),
    ("worked_example_attack", "input ends in a fight"),
]

# After the next frame, what the board shows: each card's text, and the Health bars.
BOARD_JS = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => done({
    cards: Array.from(document.querySelectorAll('#slots > li'), (li) => li.innerText),
    meters: Array.from(document.querySelectorAll('#fight [role=meter]'), (m) => ({
        label: m.getAttribute('aria-label'), text: m.getAttribute('aria-valuetext')})),
    status: (document.querySelector('#fight .status') || {}).innerText || '',
})));
"""


def board_problems(board: dict, expected: dict) -> list:
    problems = []
    for n, (card, hero) in enumerate(zip(board["cards"], expected["slots"]), 1):
        words = card.split()
        if hero is None:
            if "Empty" not in words:
                problems.append(f"card {n} shows {card!r}, not empty")
        else:
            want = [hero["race"], hero["class"], str(hero["streinght"]), str(hero["health"]),
                    f"+{hero['weapon']['bonus']}", str(hero["armor"])]
            if any(w not in words for w in want) or hero["weapon"]["name"] not in card:
                problems.append(f"card {n} shows {card!r}")
    fight = expected["fight"]
    if fight is not None and not fight["refused"]:
        # The bars show the Health the fight left, until the next fight begins.
        want = [{"label": f"Slot {n} Health", "text": f"{health} of"}
                for n, health in zip((fight["first"], fight["second"]), fight["health"])]
        got = [{"label": m["label"], "text": m["text"].split(" of")[0] + " of"}
               for m in board["meters"]]
        if got != want:
            problems.append(f"Health bars {board['meters']}, expected {want}")
        if fight["winner"] == 0 and "no winner" not in board["status"].lower():
            problems.append(f"fight status {board['status']!r}")
        if fight["winner"] and f"lot {fight['winner']} (" not in board["status"]:
            problems.append(f"fight status {board['status']!r}")
    return problems


def first_difference(got, expected) -> str:
    for key in ("slots", "fight", "log"):
        if got.get(key) != expected[key]:
            if key == "slots":
                for n, (a, b) in enumerate(zip(got[key], expected[key]), 1):
                    if a != b:
                        return f"slot {n}: page {a}, expected {b}"
            if key == "log":
                for n, (a, b) in enumerate(zip(got[key], expected[key]), 1):
                    if a != b:
                        return f"strike {n}: page {a}, expected {b}"
                return f"{len(got[key])} strikes on the page, {len(expected[key])} expected"
            return f"{key}: page {json.dumps(got[key])}, expected {json.dumps(expected[key])}"
    return ""


FIGHT_START = harness.FIGHT_START


class Suite(harness.Suite):
    # A phone's touch screen and its size, as Chromium emulates them.
    CHROMIUM_ONLY = ("page.phone_layout", "page.taps", "page.axe.phone")

    def state(self, case_name: str) -> list:
        case = self.cases / f"{case_name}.in"
        chunks = harness.session(self.cases, case_name)
        model = arena_model.Model([c.rstrip("\n" + harness.CTRL_D) for c in chunks]).run()
        facts = arena_model.transcript_facts(case.with_suffix(".out").read_text(errors="replace"))
        if facts != model.facts:
            return [f"the model disagrees with the transcript: {facts[:3]} ... / {model.facts[:3]} ..."]
        page = self.page("desktop")

        def check(i: int, expected: dict) -> list:
            difference = first_difference(page.js("return window.arenaState()"), expected)
            if difference:
                return [difference]
            return board_problems(self.driver("desktop").execute_async_script(BOARD_JS), expected)
        return harness.walk(page, chunks, model.waits, check)

    def state_is_a_copy(self) -> list:
        """A script that changes what arenaState() gave changes nothing of the page's."""
        page = self.page("desktop")
        page.play(["1\n", "1\n", "1\n", "8\n", "2\n"], end=False)
        page.wait()
        page.js("const s = window.arenaState(); s.slots[0].health = -1; s.slots[1] = {};")
        slots = page.js("return window.arenaState().slots")
        page.send(harness.CTRL_D)
        return [] if slots[0]["health"] == 50 and slots[1] is None else [f"slots: {slots[:2]}"]

    def keyboard_leaves_terminal(self) -> list:
        """Tab types a blank in the terminal and Shift-Tab nothing (the focus stays), so
        Escape lets the keyboard out of it: Escape
        then Shift-Tab reaches the control before it (Play a friend, above the terminal), Tab from
        there comes back, and the game still takes what is typed."""
        page = self.page("desktop")
        page.wait()
        problems = []
        where = "return document.activeElement.closest('#terminal') ? 'terminal' : " \
                "(document.activeElement.textContent || document.activeElement.tagName)"
        if page.js(where) != "terminal":
            problems.append(f"the page starts with focus on {page.js(where)!r}")
        harness.press(self.driver("desktop"), Keys.SHIFT, Keys.TAB)
        if page.js(where) != "terminal":
            problems.append(f"Shift-Tab in the terminal moves the focus to {page.js(where)!r}")
        keys = ActionChains(self.driver("desktop"))
        keys.send_keys(Keys.ESCAPE).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT)
        keys.perform()
        if page.js(where) != "Play a friend":
            problems.append(f"Escape, Shift-Tab reach {page.js(where)!r}, not Play a friend")
        ActionChains(self.driver("desktop")).send_keys(Keys.TAB).perform()
        if page.js(where) != "terminal":
            problems.append(f"Tab from Play a friend reaches {page.js(where)!r}")
        ActionChains(self.driver("desktop")).send_keys(Keys.ESCAPE, Keys.TAB).perform()
        if page.js(where) == "terminal":
            problems.append("Escape, Tab stay in the terminal")
        self.driver("desktop").find_element("css selector", "#terminal textarea").send_keys("4" + Keys.ENTER)
        if page.wait() or page.exit_status() != 0:
            problems.append(f"after the round of the page, 4 and Enter end with "
                            f"{page.exit_status()}, not Exit")
        return problems

    def new_game_clears_board(self) -> list:
        page = self.page("desktop")
        page.play(FIGHT_START + ["4\n"], end=True)
        page.wait()
        self.driver("desktop").find_element("id", "new-game").click()
        page.wait()
        got = page.js("return window.arenaState()")
        page.send(harness.CTRL_D)
        fresh = {"slots": [None] * 10, "fight": None, "log": [], "question": {"kind": "mainMenu"}}
        return [] if got == fresh else [f"state {got}"]

    def rules(self) -> list:
        problems = []
        for start in (self.url, (self.site / "index.html").as_uri()):
            # (A new game, which the way back is to show waiting.)
            harness.Page(self.driver("desktop"), start).wait()
            link = self.driver("desktop").find_element("link text", "Rules")
            link.click()
            # (Once the rules page has loaded: WebKit's click returns as the page begins.)
            harness.wait_until(lambda: self.driver("desktop").execute_script(
                "return location.pathname.endsWith('/rules.html') && "
                "document.readyState === 'complete'"), "the rules page",
                lambda: self.driver("desktop").current_url)
            heading = self.driver("desktop").find_elements("css selector", "h1#NAME")
            text = self.driver("desktop").find_element("tag name", "body").text
            if not heading or "Streinght" not in text or "Warior" not in text:
                problems.append(f"{start}: Rules opens {self.driver('desktop').current_url}: "
                                f"{text[:80]!r}")
                continue
            self.driver("desktop").find_element("link text", "Back to the game").click()
            harness.wait_until(lambda: not self.driver("desktop").execute_script(
                "return location.pathname.endsWith('/rules.html')"), "the way back",
                lambda: self.driver("desktop").current_url)
            if not harness.Page(self.driver("desktop")).wait():
                problems.append(f"{start}: the way back shows no game")
        return problems

    def taps(self) -> list:
        """A whole session by taps, with a slip put right by Backspace and a line ended by
        End (Ctrl-D): the screen equals the keyboard's on a desktop and the native game's."""
        chunks = FIGHT_START + ["4\n", "9\n", "4\n", "3\n", "1\n", "5 1\n", "4\n", "7" + harness.CTRL_D]
        native_screen, native_status = harness.native_play(self.game, chunks)
        keyboard = self.page("desktop")
        keyboard.play(chunks)
        problems = harness.compare(keyboard.screen(), keyboard.exit_status(), native_screen,
                              native_status)
        page = self.page("phone")
        for chunk in chunks:
            if not page.wait():
                break
            keys = []
            for c in chunk:
                keys += {"\n": ["Enter"], harness.CTRL_D: ["EndInput"]}.get(c, [c])
            if chunk[0].isdigit():
                keys = ["8", "Backspace"] + keys
            for key in keys:
                self.tap_key(key)
        while page.wait():
            self.tap_key("EndInput")
        tapped = page.screen()
        problems += [f"taps against the native game: {p}" for p in
                     harness.compare(tapped, page.exit_status(), native_screen, native_status)]
        problems += [f"taps against the keyboard: {p}" for p in
                     harness.compare(tapped, page.exit_status(), keyboard.screen(),
                                keyboard.exit_status())]
        return problems

    def tap_key(self, key: str) -> None:
        """A key of the keypad's; End, away from it, asks first."""
        if key == "EndInput":
            harness.tap(self.driver("phone"), "#end-ask")
            harness.tap(self.driver("phone"), "#end-yes")
        else:
            self.show_keypad()
            harness.tap(self.driver("phone"), f'#keypad button[data-key="{key}"]')

    def show_keypad(self) -> None:
        """The keypad, asked for where the question's answers are buttons."""
        if self.driver("phone").execute_script("return document.getElementById('keypad').hidden"):
            harness.tap(self.driver("phone"), '[data-action="keypad"]')

    def phone_layout(self) -> list:
        page = self.page("phone")
        page.wait()
        self.show_keypad()
        page.frames(3)
        problems = []
        layout = page.js("""
            const keys = Array.from(document.querySelectorAll('#keypad button'), (b) => {
                const r = b.getBoundingClientRect();
                return [b.dataset.key, r.width, r.height];
            });
            const row = document.querySelector('.terminal-line');
            return {scroll: document.documentElement.scrollWidth, width: window.innerWidth,
                    keypad: !document.getElementById('keypad').hidden, keys,
                    font: parseFloat(getComputedStyle(row).fontSize),
                    cols: window.arenaTerminal.cols,
                    terminalBottom: document.getElementById('terminal').getBoundingClientRect().bottom,
                    keypadTop: document.getElementById('keypad').getBoundingClientRect().top};""")
        if layout["scroll"] > layout["width"]:
            problems.append(f"the page is {layout['scroll']} px wide in {layout['width']} px")
        if not layout["keypad"]:
            problems.append("no keypad on a touch screen")
        wanted = [str(d) for d in range(10)] + ["-", " ", "Backspace", "Enter"]
        if sorted(k for k, _, _ in layout["keys"]) != sorted(wanted):
            problems.append(f"keys {[k for k, _, _ in layout['keys']]}")
        small = [k for k, w, h in layout["keys"] if w < 44 or h < 44]
        if small:
            problems.append(f"keys under 44 px: {small}")
        if layout["font"] < 12 or layout["cols"] < 40:
            problems.append(f"terminal text {layout['font']} px, {layout['cols']} columns")
        if layout["keypadTop"] < layout["terminalBottom"]:
            problems.append("the keypad is not below the terminal")
        if self.page("desktop").js("return !document.getElementById('keypad').hidden"):
            problems.append("a keypad on a desktop without touch")
        return problems

    def accessibility(self, browser: str) -> list:
        problems = []
        page = self.page(browser)
        page.wait()
        problems += [f"at the start: {p}" for p in harness.axe_violations(page, self.axe_source)]
        page.play(FIGHT_START + ["4\n", "0\n"], end=False)
        page.wait()
        problems += [f"mid-fight: {p}" for p in harness.axe_violations(page, self.axe_source)]
        page.play(["4\n", "4\n"], end=True)
        page.wait()
        problems += [f"at game over: {p}" for p in harness.axe_violations(page, self.axe_source)]
        return problems

    def tests(self) -> list:
        named = [(f"page.state.{name}", functools.partial(self.state, name))
                 for name, _ in STATE_SESSIONS]
        return named + [("page.state_is_a_copy", self.state_is_a_copy),
                        ("page.new_game_clears_board", self.new_game_clears_board),
                        ("page.keyboard_leaves_terminal", self.keyboard_leaves_terminal),
                        ("page.rules", self.rules),
                        ("page.phone_layout", self.phone_layout),
                        ("page.taps", self.taps),
                        ("page.axe.desktop", functools.partial(self.accessibility, "desktop")),
                        ("page.axe.phone", functools.partial(self.accessibility, "phone"))]


DESKTOP_BROWSER = harness.Browser("desktop", harness.DESKTOP.size)
PHONE_BROWSER = harness.Browser("phone", setup=harness.touch_screen(harness.PHONE))


if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"desktop": DESKTOP_BROWSER, "phone": PHONE_BROWSER},
                       [("axe", {})]))
