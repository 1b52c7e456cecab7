#!/usr/bin/python3
"""The game's page on phones, played by a finger (Selenium's touch pointer under Chromium's
touch emulation), in headless Chromium.

- Sessions played by taps alone at 390 x 844, 360 x 640 and 844 x 390: each tap makes one
  move (its line and nothing else: no Undo, no Share, no key by itself); at every bonus
  question the fight strip shows both fighters, the game's Health and the turn, beside the
  answers; the winner over the fight once it ends; at every wait the page neither drags nor
  scrolls sideways and every control is 44 px each way; the screen ends as the native game's.
- A tap whose click lands on another control (the layout moved under the finger, forced
  here): that control does nothing.
- Double taps (two taps at one point 50, 150 and 400 ms apart) on the menus, the race list,
  the fighters, a build and the bonus, on every phone size: one move each, the pressed state
  on the control that acted only; a slow second tap on the control that came there acts.
- Builds: a hero in four taps, the hero its button says, each build typed as its keys would be.
- Links: a friend's game opens beside one's own, which My game brings back as it was; a link
  refused leaves the kept game and says why; a line too long to keep keeps what was kept.
- New game undone; a rematch (the same heroes in the same slots, at the main menu); Share's
  line of the result; the tally and the champion.
- The ending in view on every phone size, nothing scrolled by the player: its line, New game,
  Rematch, Share and Undo, the champion and the tally; a longer one from its line and
  buttons on; no cursor in the terminal once the game is over.
- A phone turned in a fight: the terminal drawn anew at once, the prompt in view.
- Focus after How to play and End's question: the keys go to the game.
- Loading: a first visit's files each cross the network once; a navigation whose network
  never answers opens from the kept copy; from disk, no request fails and Share gives the
  game's code.

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: phone_test.py SITE_DIR NATIVE_GAME CASES_DIR [--only TEXT]"""

import collections
import functools
import http.server
import itertools
import pathlib
import re
import sys
import threading

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import harness

SIZES = {screen.name: screen for screen in harness.PHONES}

PHONE = harness.Browser("phone", setup=harness.touch_screen(harness.PHONE))
FRIEND = harness.Browser("friend", setup=harness.touch_screen(harness.PHONE))
DESKTOP = harness.Browser("desktop", harness.DESKTOP.size)

# What a tap may do besides its move, counted by the page: the share sheet, the clipboard,
# Undo (a line taken back shows in the lines), the notice. Installed before the page's scripts.
WATCH_JS = """
window.phoneWatch = {shares: [], copies: []};
Object.defineProperty(navigator, 'share', {configurable: true,
    value: (data) => { window.phoneWatch.shares.push(data); return Promise.resolve(); }});
if (navigator.clipboard) {
    navigator.clipboard.writeText = (text) => {
        window.phoneWatch.copies.push(text); return Promise.resolve(); };
}
"""

# The page as a tap left it, for one tap's checks.
STATE_JS = """
const notice = document.getElementById('notice');
return {lines: window.arenaLines(), question: window.arenaState().question,
        shares: window.phoneWatch.shares.length, copies: window.phoneWatch.copies.length,
        notice: notice.hidden ? '' : notice.textContent, status: window.arenaExitStatus};
"""

# What the layout is wrong in: the page drags or scrolls sideways, a control under 44 px,
# on the screen or not at all where it should be.
LAYOUT_JS = """
const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden'
    && !e.closest('dialog:not([open])');
const problems = [];
const root = document.scrollingElement;
if (root.scrollHeight > window.innerHeight + 1 || root.scrollWidth > window.innerWidth + 1) {
    problems.push(`the page drags: ${root.scrollWidth} x ${root.scrollHeight} in ` +
                  `${window.innerWidth} x ${window.innerHeight}`);
}
const main = document.querySelector('main');
if (main.scrollWidth > main.clientWidth + 1) {
    problems.push(`the game scrolls sideways: ${main.scrollWidth} in ${main.clientWidth}`);
}
// Links within a text are the text's; every other control is a finger's target.
for (const e of document.querySelectorAll('button, input, select, a[href]')) {
    if (!shown(e) || e.closest('p, dd, li')) {
        continue;
    }
    const r = e.getBoundingClientRect();
    if (r.width < 43.5 || r.height < 43.5) {
        problems.push(`${(e.getAttribute('aria-label') || e.textContent).trim()} is ` +
                      `${r.width.toFixed(0)} x ${r.height.toFixed(0)}`);
    }
}
return problems;
"""

# The fight strip and the answers at a bonus question: where they are, what the strip says.
STRIP_JS = """
const rect = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const strip = document.getElementById('fight-strip');
return {strip: window.arenaStrip(), fight: window.arenaState().fight,
        stripBox: rect(strip), answersBox: rect(document.getElementById('answers')),
        meters: Array.from(strip.querySelectorAll('[role=meter]'),
                           (m) => Number(m.getAttribute('aria-valuenow'))),
        window: [window.innerWidth, window.innerHeight]};
"""


def inside(box, width, height) -> bool:
    return box[0] >= -0.5 and box[1] >= -0.5 and box[2] <= width + 0.5 and box[3] <= height + 0.5


def tap(driver, selector: str) -> None:
    """A finger's tap on the middle of the element, which must be on the screen as it is
    (a player does not scroll to find it)."""
    harness.tap(driver, on_screen(driver, selector))


def on_screen(driver, selector: str) -> tuple:
    """The middle of the element, which must be on the screen as it is."""
    box = driver.execute_script(
        "const e = document.querySelector(arguments[0]);"
        "if (!e || !e.getClientRects().length) { return null; }"
        "const r = e.getBoundingClientRect();"
        "return [r.left + r.width / 2, r.top + r.height / 2, r.bottom <= innerHeight];",
        selector)
    if box is None or not box[2]:
        raise AssertionError(f"nothing to tap on the screen at {selector} ({box})")
    return box[0], box[1]


# Each press's time as the page sees it, and each control that shows itself pressed (its text).
DOUBLE_WATCH_JS = """
const watch = window.doubleWatch = {downs: [], pressed: []};
window.addEventListener('pointerdown', (event) => watch.downs.push(event.timeStamp), true);
new MutationObserver((changes) => {
    for (const change of changes) {
        if (change.target.classList.contains('down') && !change.oldValue?.includes('down')) {
            watch.pressed.push(change.target.textContent);
        }
    }
}).observe(document.body, {subtree: true, attributes: true, attributeFilter: ['class'],
                           attributeOldValue: true});
"""


# The ending's parts, each whether it is on the screen where a player sees it (inside the
# window, and what the point at its middle shows); the cursor's colour and outline.
ENDING_JS = """
const panel = document.getElementById('game-over');
const seen = (e) => {
    if (!e || !e.getClientRects().length) { return false; }
    const r = e.getBoundingClientRect();
    if (r.top < -0.5 || r.left < -0.5 || r.bottom > innerHeight + 0.5 || r.right > innerWidth + 0.5) {
        return false;
    }
    const at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return at !== null && e.contains(at);
};
const rows = Array.from(panel.querySelectorAll('.tally tr'));
const parts = {line: panel.querySelector(':scope > p'), 'new game': panel.querySelector('#new-game'),
    rematch: panel.querySelector('[data-action="rematch"]'),
    share: panel.querySelector('[data-action="share"]'),
    undo: panel.querySelector('[data-action="undo"]'), champion: panel.querySelector('.champion')};
rows.forEach((row, i) => { parts[`tally row ${i}`] = row; });
const cursor = getComputedStyle(document.querySelector('.terminal-cursor'));
const box = panel.getBoundingClientRect();
return {parts: Object.fromEntries(Object.entries(parts).map(([k, e]) => [k, seen(e)])),
        rows: rows.map((r) => r.textContent), cursor: [cursor.backgroundColor, cursor.outlineStyle],
        at: [box.top, box.bottom, innerHeight]};
"""


def new_page(driver, url: str) -> harness.Page:
    script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": WATCH_JS})
    try:
        return harness.Page(driver, url)
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", script)


def resize(driver, screen: harness.Screen) -> None:
    harness.emulate(driver, screen)


def answer_selector(answer: str) -> str:
    return (f'#answers button[data-build="{answer}"]' if answer.isalpha()
            else f'#answers button[data-answer="{answer}"]')


# Heroes built by taps: Add, a race, a class and a build.
def hero(race: str, cls: str, build: str) -> list:
    return ["1", race, cls, build]


HEROES = [hero("1", "1", "strong"), hero("2", "3", "caster"), hero("3", "2", "balanced"),
          hero("2", "2", "nimble"), hero("1", "3", "caster"), hero("3", "1", "strong")]

# Sessions by taps: (name, size, the answers in order). A bonus is answered from 4, 0, 4...;
# once the answers are all given, the game is left by Back and Exit. The first two are the
# taps that once fired Share and Undo by themselves.
SESSIONS = [
    ("six_heroes_then_1_against_6", "phone",
     sum(HEROES, []) + ["3", "2", "1", "6"]),
    ("five_heroes_then_4_against_5", "small_phone",
     sum(HEROES[:5], []) + ["3", "2", "4", "5"]),
    ("three_heroes_sideways", "phone_sideways",
     sum(HEROES[:3], []) + ["3", "2", "3", "2", "3", "1"]),
]

# Lines a tap sends: a build's two (Streinght, Agility), any other answer's one.
def lines_of(answer: str) -> int:
    return 2 if answer.isalpha() else 1


class Suite(harness.Suite):
    def play_by_taps(self, page: harness.Page, answers: list, checks=None) -> list:
        """Taps the answers, then bonuses and Back and Exit until the game is over; each tap
        checked to make one move. checks(page, state) at each wait adds its problems."""
        driver = page.driver
        plan, bonus, problems, taps = list(answers), 0, [], 0
        page.taps = page.bonuses = 0
        while page.wait():
            page.frames(2)
            before = page.js(STATE_JS)
            problems += [f"at {before['question']}: {p}" for p in page.js(LAYOUT_JS)]
            if checks:
                problems += checks(page, before)
            kind = before["question"]["kind"]
            if kind == "bonus":
                answer, bonus = ("4", "0")[bonus % 2], bonus + 1
                page.bonuses = bonus
            elif plan:
                answer = plan.pop(0)
            else:
                answer = {"fightMenu": "3", "mainMenu": "4"}.get(kind)
                if answer is None:
                    return problems + [f"no answer planned for {kind}"]
            tap(driver, answer_selector(answer))
            taps += 1
            page.taps = taps
            if not page.wait():
                break
            after = page.js(STATE_JS)
            problems += self.one_move(before, after, answer)
            if problems:
                return problems
        page.frames(2)
        after = page.js(STATE_JS)
        if after["shares"] or after["copies"]:
            problems.append(f"at the end: {after['shares']} shares, {after['copies']} copies")
        page.taps = taps
        return problems

    @staticmethod
    def one_move(before: dict, after: dict, answer: str) -> list:
        """The tap's move and nothing else: its lines added, no share, copy or notice."""
        added = after["lines"][len(before["lines"]):]
        problems = []
        if after["lines"][:len(before["lines"])] != before["lines"] or \
                len(added) != lines_of(answer):
            problems.append(f"a tap on {answer} at {before['question']} left the lines "
                            f"{before['lines'][-3:]} as {after['lines'][-4:]}")
        elif not answer.isalpha() and added != [answer + "\n"]:
            problems.append(f"a tap on {answer} sent {added}")
        for what in ("shares", "copies", "notice"):
            if after[what] != before[what]:
                problems.append(f"a tap on {answer} at {before['question']} changed the "
                                f"{what}: {before[what]!r} to {after[what]!r}")
        return problems

    @staticmethod
    def strip_checks(page: harness.Page, state: dict) -> list:
        """At a bonus question: the strip on the screen beside the answers, with the fight's
        Health and turn; after a fight, its winner with the Health left."""
        facts = page.js(STRIP_JS)
        kind = state["question"]["kind"]
        fight = facts["fight"]
        problems = []
        if kind == "bonus":
            strip = facts["strip"]
            if strip is None or strip["state"] != "running":
                return [f"no fight strip at the bonus question: {strip}"]
            width, height = facts["window"]
            for name in ("stripBox", "answersBox"):
                if not inside(facts[name], width, height):
                    problems.append(f"the {name} at {facts[name]} is off the screen")
            s, a = facts["stripBox"], facts["answersBox"]
            if not (s[3] <= a[1] + 0.5 or a[3] <= s[1] + 0.5 or s[2] <= a[0] + 0.5
                    or a[2] <= s[0] + 0.5):
                problems.append(f"the strip {s} and the answers {a} overlap")
            if facts["meters"] != [max(h, 0) for h in fight["health"]]:
                problems.append(f"the strip's meters {facts['meters']}, the Health "
                                f"{fight['health']}")
            for want in (f"Health {fight['health'][0]}", f"Health {fight['health'][1]}",
                         f"Turn {fight['turn']} of 10", f"Slot {fight['first']} ",
                         f"Slot {fight['second']} "):
                if want not in strip["text"]:
                    problems.append(f"the strip says {strip['text']!r}, without {want!r}")
        elif fight and fight["winner"] and not fight["refused"]:
            strip = facts["strip"]
            text = strip["text"] if strip else ""
            left = fight["health"][0 if fight["winner"] == fight["first"] else 1]
            if not strip or strip["state"] != "over" or \
                    f"Slot {fight['winner']} " not in text or f"{left} Health left" not in text:
                problems.append(f"after the fight {fight}, the strip {strip}")
        return problems

    def sessions(self, size: str, answers: list) -> list:
        driver = self.driver("phone")
        resize(driver, SIZES[size])
        page = new_page(driver, self.url)
        problems = self.play_by_taps(page, answers, self.strip_checks)
        lines = page.js("return window.arenaLines()")
        # At game over too: no drag, every control a finger's size.
        problems += [f"at game over: {p}" for p in page.js(LAYOUT_JS)]
        heroes = len([a for a in answers if a.isalpha()])
        print(f"     {page.taps} taps for {len(lines)} lines: {heroes} heroes of 4 taps, "
              f"{page.bonuses} bonuses of 1")
        native = harness.native_play(self.game, lines)
        return problems + harness.compare(page.screen(), page.exit_status(), *native)

    def moved_under_the_finger(self, selector: str) -> list:
        """As the finger lifts from an answer, another control comes under it (moved there
        by the test): the click that follows the tap does not reach it."""
        driver = self.driver("phone")
        resize(driver, SIZES["phone"])
        page = new_page(driver, self.url)
        page.wait()
        page.js("""
            const [selector] = arguments;
            // After the page's own handlers of the lift: in the moment before the click.
            window.addEventListener('pointerup', (event) => {
                const moved = document.querySelector(selector);
                moved.hidden = false;
                moved.closest('[hidden]')?.removeAttribute('hidden');
                Object.assign(moved.style, {position: 'fixed', zIndex: 99, margin: 0,
                    left: `${event.clientX - 30}px`, top: `${event.clientY - 30}px`,
                    width: '60px', height: '60px'});
            }, {once: true});""", selector)
        before = page.js(STATE_JS)
        tap(driver, answer_selector("1"))
        page.wait()
        page.frames(2)
        after = page.js(STATE_JS)
        under = page.js("const b = document.querySelector(arguments[0]).getBoundingClientRect();"
                        "const e = document.elementFromPoint(b.left + 30, b.top + 30);"
                        "return e && e.closest(arguments[0]) !== null;", selector)
        problems = [] if under else [f"{selector} never came under the finger"]
        problems += self.one_move(before, after, "1")
        if after["question"] != {"kind": "race"}:
            problems.append(f"the game asks {after['question']} after Add")
        return problems

    def double_taps(self, size: str) -> list:
        """Each answer tapped twice at one point, 50, 150 or 400 ms apart: the first tap's move and
        nothing more (the second lands on the next question's answers, which came under the
        finger since), and the pressed state only on the control that acted. Then a tap
        after the page's settle time on the answer that came there: it acts. A machine so busy
        that a pair of taps reaches the page past the settle time makes two taps of a hand's
        of it, each acting, and the game goes where the plan does not: the plan begins again
        on a new page (a few times, then what was seen stands)."""
        for _ in range(3):
            problems, slowed = self.double_tap_plan(size)
            if not slowed:
                break
        return problems

    def double_tap_plan(self, size: str) -> tuple:
        """double_taps' plan on a new page: its problems, and whether it stopped at a pair of
        taps that came past the settle time."""
        driver = self.driver("phone")
        resize(driver, SIZES[size])
        page = new_page(driver, self.url)
        page.wait()
        page.js(DOUBLE_WATCH_JS)
        page.js("window.arenaSettleTime = arguments[0]", page.settle)
        # (question, answer): tapped twice; a single answer's is tapped once.
        plan = [("mainMenu", "1", 2), ("race", "2", 2), ("class", "1", 2),
                ("streinght", "strong", 2), ("mainMenu", "1", 1), ("race", "1", 1),
                ("class", "1", 1), ("streinght", "balanced", 1), ("mainMenu", "3", 2),
                ("fightMenu", "2", 2), ("firstHero", "1", 2), ("secondHero", "2", 1),
                ("bonus", "4", 2)]
        problems = []
        # Each size its own turn of the gaps: every answer tapped at each gap on some phone.
        gaps = itertools.islice(itertools.cycle((0.05, 0.15, 0.4)), list(SIZES).index(size),
                                None)
        for kind, answer, taps in plan:
            gap = next(gaps) if taps == 2 else None
            before = page.js(STATE_JS)
            if before["question"]["kind"] != kind:
                return problems + [f"the game asks {before['question']}, expected {kind}"], False
            if taps == 1:
                tap(driver, answer_selector(answer))
            else:
                x, y = on_screen(driver, answer_selector(answer))
                acted = page.js("return document.querySelector(arguments[0]).textContent",
                                answer_selector(answer))
                # The first tap as a hand's after the last: once the page has settled.
                harness.wait_until(lambda: page.js("return window.arenaTapActs(...arguments)",
                                                   x, y), "the page to settle", page.seen)
                page.js("window.doubleWatch.downs = []; window.doubleWatch.pressed = [];")
                finger = harness.PointerInput(harness.interaction.POINTER_TOUCH, "finger")
                actions = harness.ActionBuilder(driver, mouse=finger)
                actions.pointer_action.move_to_location(round(x), round(y)).pointer_down() \
                    .pointer_up().pause(gap).pointer_down().pointer_up()
                actions.perform()
            page.wait()
            page.frames(2)
            after = page.js(STATE_JS)
            if taps == 1:
                problems += self.one_move(before, after, answer)
                continue
            watch = page.js("return window.doubleWatch")
            downs = watch["downs"]
            if len(downs) != 2:
                return problems + [f"{len(downs)} presses seen for a double tap on {answer}"], \
                    False
            apart = downs[1] - downs[0]
            if apart >= page.js("return window.arenaSettleTime"):
                print(f"     {kind}: the taps came {apart:.0f} ms apart, past the settle time")
                return problems, True
            problems += [f"{p} ({apart:.0f} ms apart, tapped {gap * 1000:.0f} ms apart)"
                         for p in self.one_move(before, after, answer)]
            if any(p != acted for p in watch["pressed"]):
                problems.append(f"a double tap on {acted!r} showed pressed {watch['pressed']}")
        # The second hero's bonus came where the first's was: a deliberate tap on it, once
        # the page has settled, acts.
        before = page.js(STATE_JS)
        harness.tap(driver, (x, y))
        page.wait()
        after = page.js(STATE_JS)
        if before["question"] == after["question"] or \
                len(after["lines"]) != len(before["lines"]) + 1:
            problems.append(f"a slow second tap at {before['question']} left the lines "
                            f"{before['lines'][-2:]} as {after['lines'][-3:]}")
        return problems, False

    def builds(self) -> list:
        """Each build is a hero in four taps, the hero its button says (its Streinght,
        Agility and Magic those of the hero the game placed); See Heroes shows what the keys
        would have typed, on the native game's screen."""
        driver = self.driver("phone")
        resize(driver, SIZES["phone"])
        page = new_page(driver, self.url)
        plan = [("1", "1", "strong"), ("2", "2", "balanced"), ("1", "2", "nimble"),
                ("2", "3", "caster")]
        answers = sum([hero(*h) for h in plan], []) + ["3", "1"]
        captions = []

        def caption(page, state) -> list:
            if state["question"]["kind"] == "streinght":
                captions.append(page.js("""return Object.fromEntries(Array.from(
                    document.querySelectorAll('#answers button[data-build]'),
                    (b) => [b.dataset.build, b.querySelector('.answer-text').textContent]))"""))
            return []
        problems = self.play_by_taps(page, answers, caption)
        slots = page.js("return window.arenaState().slots")
        for i, ((_, _, build), shown) in enumerate(zip(plan, captions)):
            said = re.fullmatch(r"\w+: Streinght (\d+), Agility (\d+), Magic (\d+)",
                                shown.get(build, ""))
            made = slots[i] and [slots[i]["streinght"], slots[i]["agility"], slots[i]["magic"]]
            if said is None or made != [int(n) for n in said.groups()]:
                problems.append(f"{build} said {shown.get(build)!r} and made {slots[i]}")
        if len(captions) != len(plan):
            problems.append(f"{len(captions)} Streinght questions for {len(plan)} heroes")
        lines = page.js("return window.arenaLines()")
        # Four taps a hero; then the fight menu and See Heroes, which is back at the main menu,
        # and Exit.
        if page.taps != 4 * 4 + 2 + 1:
            problems.append(f"{page.taps} taps for four heroes, See Heroes and Exit")
        native = harness.native_play(self.game, lines)
        return problems + harness.compare(page.screen(), page.exit_status(), *native)

    # The kept game.

    def own_game(self, lines: list) -> harness.Page:
        page = new_page(self.driver("phone"), self.url)
        page.play(lines, end=False)
        page.wait()
        return page

    def friends_link(self) -> str:
        friend = new_page(self.driver("friend"), self.url)
        friend.play(["1\n", "2\n", "3\n", "9\n", "1\n"], end=False)
        friend.wait()
        return friend.js("return window.arenaShareLink()"), friend.screen()

    def links_kept(self) -> list:
        """A friend's link opens beside one's own game, which My game brings back as it
        was, a reload after it too; the friend's game played on changes nothing of one's own."""
        driver = self.driver("phone")
        resize(driver, SIZES["phone"])
        own = self.own_game(["1\n", "1\n", "1\n"])
        own_screen, own_lines = own.screen(), own.js("return window.arenaLines()")
        link, friend_screen = self.friends_link()
        harness.blank(driver)
        page = harness.Page(driver, link, keep=True)
        page.wait()
        problems = []
        if page.screen() != friend_screen:
            problems.append(f"the link shows {page.screen()[-80:]!r}")
        page.send("2\n")
        page.wait()
        page = harness.Page(driver, self.url, keep=True)
        page.wait()
        if not page.js("return window.arenaLines().length === 6"):
            problems.append(f"a reload of the friend's game shows {page.js('return window.arenaLines()')}")
        tap(driver, '[data-action="own-game"]')
        page.frames(2)
        page.wait()
        if page.screen() != own_screen or page.js("return window.arenaLines()") != own_lines:
            problems.append(f"My game shows {page.screen()[-80:]!r}")
        if page.js("return !document.querySelector('[data-action=\"own-game\"]').hidden"):
            problems.append("My game is still offered in one's own game")
        page = harness.Page(driver, self.url, keep=True)
        page.wait()
        if page.screen() != own_screen:
            problems.append(f"a reload after My game shows {page.screen()[-80:]!r}")
        return problems

    def links_refused(self, what: str, fragment) -> list:
        """A link that cannot be opened leaves one's own game as it was, kept, and says why."""
        driver = self.driver("phone")
        resize(driver, SIZES["phone"])
        own = self.own_game(["1\n", "2\n"])
        own_screen = own.screen()
        code = own.js("return window.arenaShareLink()").split("#game=")[1]
        harness.blank(driver)
        page = harness.Page(driver, self.url + fragment(code), keep=True)
        page.wait()
        problems = []
        if page.screen() != own_screen:
            problems.append(f"the page shows {page.screen()[-80:]!r}, not one's own game")
        return problems + self.said_and_kept(page, ("cannot be opened", "your own game"),
                                             own_screen)

    def said_and_kept(self, page: harness.Page, words: tuple, kept_screen: str) -> list:
        """The page's notice says each of words, and a reload shows kept_screen."""
        said = page.js("return document.getElementById('notice').textContent")
        problems = [] if all(w in said for w in words) else [f"the notice says {said!r}"]
        page = harness.Page(self.driver("phone"), self.url, keep=True)
        page.wait()
        if page.screen() != kept_screen:
            problems.append(f"a reload shows {page.screen()[-80:]!r}")
        return problems

    def too_long_kept_as_it_was(self) -> list:
        """A line too long to keep is not kept; what was kept before it stays."""
        own = self.own_game(["1\n", "1\n"])
        kept_screen = own.screen()
        own.js("window.arenaType('7'.repeat(3000000) + '\\r')")
        own.wait()
        return self.said_and_kept(own, ("too long to keep",), kept_screen)

    def new_game_undone(self) -> list:
        """New game, then Undo: the game before it, as it was; Undo again goes on as Undo."""
        driver = self.driver("phone")
        page = self.own_game(["1\n", "2\n", "3\n", "4\n", "12\n", "4\n", "4\n"])
        before_screen, before = page.screen(), page.js("return window.arenaLines()")
        tap(driver, "#new-game")
        page.wait()
        problems = []
        if page.js("return window.arenaLines().length") != 0:
            problems.append("New game keeps lines")
        tap(driver, '[data-action="undo"]')
        if page.wait():
            problems.append("Undo after New game brings a game that waits")
        page.frames(2)
        if page.screen() != before_screen or page.js("return window.arenaLines()") != before:
            problems.append(f"Undo after New game shows {page.screen()[-80:]!r}")
        tap(driver, '[data-action="undo"]')
        page.wait()
        if page.js("return window.arenaLines()") != before[:-1]:
            problems.append(f"a second Undo leaves {page.js('return window.arenaLines()')}")
        return problems

    def ending(self) -> list:
        """After a fight: the tally and champion at game over; Share's line of the result
        with the link; a rematch is the same heroes in the same slots, at the main menu, with
        no fight yet; Undo takes the rematch back."""
        driver = self.driver("phone")
        resize(driver, SIZES["phone"])
        page = new_page(driver, self.url)
        problems = self.play_by_taps(page, sum(HEROES[:2], []) + ["3", "2", "1", "2"])
        state = page.js("return window.arenaState()")
        winner = state["fight"]["winner"]
        panel = page.panel()
        kind = next(h for i, h in enumerate(state["slots"], 1) if i == winner)
        champion = f"Champion: Slot {winner} {kind['race']} {kind['class']}, 1 win"
        if champion not in panel:
            problems.append(f"the panel says {panel!r}, without {champion!r}")
        tap(driver, '[data-action="share"]')
        harness.wait_until(lambda: page.js("return window.phoneWatch.shares.length"),
                           "a share", lambda: "none")
        shared = page.js("return window.phoneWatch.shares[0]")
        link = page.js("return window.arenaShareLink()")
        if shared.get("url") != link or \
                f"Slot {winner} {kind['race']} {kind['class']} is the champion" \
                not in shared.get("text", ""):
            problems.append(f"Share sends {shared}")
        old = page.js("return window.arenaLines()")
        tap(driver, '[data-action="rematch"]')
        if not page.wait():
            return problems + ["the rematch is over at once"]
        again = page.js("return window.arenaState()")
        if again["slots"] != state["slots"]:
            problems.append(f"the rematch's slots {again['slots']}")
        if again["question"] != {"kind": "mainMenu"} or again["fight"] is not None:
            problems.append(f"the rematch at {again['question']}, fight {again['fight']}")
        tap(driver, '[data-action="undo"]')
        page.wait()
        page.frames(2)
        if page.js("return window.arenaLines()") != old:
            problems.append("Undo does not take the rematch back")
        return problems

    def ending_in_view(self, size: str, answers: list, whole: bool) -> list:
        """The game played by taps to its end: the ending's parts on the screen as it is
        (whole: all of them; else its line and buttons, the rest scrolled to), and no cursor."""
        driver = self.driver("phone")
        resize(driver, SIZES[size])
        page = new_page(driver, self.url)
        problems = self.play_by_taps(page, answers)
        page.frames(3)
        seen = page.js(ENDING_JS)
        wanted = ["line", "new game", "rematch", "share", "undo"]
        if whole:
            wanted += ["champion"] + [f"tally row {i}" for i in range(len(seen["rows"]))]
        problems += [f"at game over, the ending's {part} is not on the screen ({seen['at']})"
                     for part in wanted if not seen["parts"].get(part, False)]
        if seen["cursor"] != ["rgba(0, 0, 0, 0)", "none"]:
            problems.append(f"the terminal's cursor shows at game over: {seen['cursor']}")
        return problems

    def turned_in_fight(self) -> list:
        """At a bonus question the phone turns, each way, also as the answer just given
        brings the next question: the terminal is drawn anew at once (by the next frames),
        the prompt's row on the screen and holding the prompt."""
        driver = self.driver("phone")
        resize(driver, SIZES["phone"])
        page = new_page(driver, self.url)
        page.play(["1\n", "1\n", "1\n", "12\n", "4\n", "1\n", "1\n", "1\n", "12\n", "4\n",
                   "3\n", "2\n", "1\n", "2\n"], end=False)
        page.wait()
        problems = []
        for size, answer in (("phone_sideways", None), ("phone", None), ("small_phone", None),
                             ("phone_sideways", None), ("phone", "4\n"),
                             ("phone_sideways", "0\n"), ("small_phone", "4\n")):
            if answer is not None:
                page.send(answer)
            resize(driver, SIZES[size])
            page.wait()
            page.frames(3)
            row = page.js("""
                const row = document.querySelector('#terminal .terminal-line');
                const view = document.querySelector('#terminal .terminal-viewport');
                const r = row.getBoundingClientRect();
                const box = document.getElementById('terminal').getBoundingClientRect();
                return {text: row.textContent, inView: r.top >= box.top - 1 &&
                        r.bottom <= box.bottom + 1 && r.bottom <= innerHeight,
                        atBottom: view.scrollTop >= view.scrollHeight - view.clientHeight - 1};""")
            if not row["inView"] or not row["atBottom"] or \
                    not row["text"].rstrip().endswith(":"):
                problems.append(f"turned to {size}: the cursor's row {row}")
            problems += [f"turned to {size}: {p}" for p in page.js(LAYOUT_JS)]
        return problems

    def focus_after(self, what: str, steps) -> list:
        """After a panel closes, the keys typed go to the game."""
        driver = self.driver("desktop") if what.startswith("desktop") else self.driver("phone")
        if driver is self.driver("phone"):
            resize(driver, SIZES["phone"])
        page = new_page(driver, self.url)
        page.wait()
        steps(driver, page)
        page.frames(2)
        ActionChains(driver).send_keys("1" + Keys.ENTER).perform()
        page.wait()
        lines = page.js("return window.arenaLines()")
        active = page.js("return document.activeElement.outerHTML.slice(0, 60)")
        return [] if lines == ["1\n"] else [f"after {what}, the keys typed {lines}; "
                                            f"the focus on {active}"]

    # Loading.

    def first_visit(self) -> list:
        """Served, a first visit's files cross the network once each (the worker keeps the
        page's own responses); the game's module as base64 is not among them."""
        server, url, served = counting_server(self.site)
        driver = self.driver("friend")
        try:
            visited_with_worker(driver, url)
            harness.wait_until(lambda: driver.execute_async_script(
                "caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n)"
                ".then((c) => c.keys())))).then((all) => arguments[0]("
                "all.flat().length >= 8))"), "the worker's copies", lambda: dict(served))
            twice = {path: count for path, count in served.items() if count[0] > 1}
            total = sum(size for _, size in served.values())
            print(f"     a first visit: {total / 1000:.0f} KB over the network, "
                  f"{len(served)} files")
            problems = [f"served more than once: {twice}"] if twice else []
            if any(path.startswith("/game_wasm.js") for path in served):
                problems.append("the module as base64 is downloaded")
            return problems
        finally:
            harness.clear_storage(driver, url)
            server.shutdown()
            server.server_close()

    def hanging_navigation(self) -> list:
        """After a first visit, a page whose network connects but never answers opens from
        the copy kept (the worker waits 3 s for it)."""
        server, url, served = counting_server(self.site)
        driver = self.driver("friend")
        try:
            visited_with_worker(driver, url)
            harness.wait_until(lambda: driver.execute_script(
                "return !!navigator.serviceWorker.controller"), "the worker's control",
                lambda: "none")
            server.hang.set()
            driver.get(url)
            page = harness.Page(driver)
            if not page.wait():
                return ["the page kept does not play"]
            return [] if server.hung else ["the navigation never reached the network"]
        finally:
            server.hang.clear()
            server.release.set()
            harness.clear_storage(driver, url)
            server.shutdown()
            server.server_close()

    def from_disk(self) -> list:
        """From disk: no request fails (no manifest, no module fetched), and Share gives the
        game's code rather than a link to a file."""
        driver = self.driver("desktop")
        driver.get_log("browser")
        page = harness.Page(driver, (self.site / "index.html").as_uri())
        page.send("1\n")
        page.wait()
        page.frames(2)
        problems = [f"the console: {e['message'][:160]}" for e in driver.get_log("browser")
                    if e["level"] == "SEVERE"]
        page.js("document.querySelector('[data-action=share]').click()")
        harness.wait_until(lambda: page.js("return !document.getElementById('notice').hidden"),
                           "a notice", lambda: "none")
        field = page.js("const f = document.querySelector('#notice input');"
                        "return f ? f.value : null")
        if not field or not field.startswith("#game=1."):
            problems.append(f"Share from disk offers {field!r}")
        return problems

    def tests(self) -> list:
        named = [(f"phone.taps.{name}", functools.partial(self.sessions, size, answers))
                 for name, size, answers in SESSIONS]
        named += [(f"phone.moved_under_the_finger.{name}",
                   functools.partial(self.moved_under_the_finger, selector))
                  for name, selector in MOVED]
        named += [(f"phone.double_taps.{size}", functools.partial(self.double_taps, size))
                  for size in SIZES]
        named += [("phone.builds", self.builds),
                  ("phone.links_kept", self.links_kept)]
        named += [(f"phone.links_refused.{name}", functools.partial(self.links_refused, name, f))
                  for name, f in REFUSED]
        named += [("phone.too_long_kept_as_it_was", self.too_long_kept_as_it_was),
                  ("phone.new_game_undone", self.new_game_undone),
                  ("phone.ending", self.ending),
                  ("phone.turned_in_fight", self.turned_in_fight)]
        short = sum(HEROES[:2], []) + ["3", "2", "1", "2"]
        long = sum(HEROES, []) + ["3", "2", "1", "6", "3", "2", "2", "5", "3", "2", "3", "4"]
        named += [(f"phone.ending_in_view.{size}.{name}",
                   functools.partial(self.ending_in_view, size, answers, whole))
                  for size in SIZES for name, answers, whole in (("one_fight", short, True),
                                                                 ("three_fights", long, False))]
        named += [(f"phone.focus.{name}", functools.partial(self.focus_after, name, steps))
                  for name, steps in FOCUS]
        named += [("phone.first_visit", self.first_visit),
                  ("phone.hanging_navigation", self.hanging_navigation),
                  ("phone.from_disk", self.from_disk)]
        return named


def counting_server(site: pathlib.Path):
    """A server for the site, as an ordinary one serves it (cacheable), that counts what it
    sends (served: path -> [count, bytes]) and, while hang is set, takes a page's request and
    never answers it (until release)."""
    served = collections.defaultdict(lambda: [0, 0])

    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            if server.hang.is_set() and self.path.split("?")[0].endswith(".html"):
                server.hung = True
                server.release.wait(120)
                return
            super().do_GET()

        def end_headers(self):
            # A page is asked for again at each visit, as from most servers.
            if self.path.split("?")[0].endswith(".html"):
                self.send_header("Cache-Control", "no-cache")
            super().end_headers()

        def copyfile(self, source, output):
            data = source.read()
            # By name: the same file under another query is the same file downloaded again.
            entry = served[self.path.split("?")[0]]
            entry[0] += 1
            entry[1] += len(data)
            output.write(data)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Handler, directory=str(site)))
    server.daemon_threads = True
    server.hang, server.release, server.hung = threading.Event(), threading.Event(), False
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/index.html", served


def visited_with_worker(driver, url: str) -> None:
    """The page at url visited, its game waiting and its service worker ready."""
    harness.Page(driver, url).wait()
    harness.worker_ready(driver)


# Links refused: what, the fragment made of a good code.
REFUSED = [
    ("cut_short", lambda code: f"#game={code[:-3]}"),
    ("another_version", lambda code: f"#game=9{code[1:]}"),
    ("not_a_game", lambda code: "#game=hello"),
]


def how_to_play_escape(driver, page):
    tap(driver, "#how-to-open") if driver is PHONE.driver else \
        driver.find_element("id", "how-to-open").click()
    harness.wait_until(lambda: page.js("return document.getElementById('how-to').open"),
                       "How to play", lambda: "closed")
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    harness.wait_until(lambda: not page.js("return document.getElementById('how-to').open"),
                       "How to play closed", lambda: "open")


def how_to_play_close(driver, page):
    tap(driver, "#how-to-open")
    harness.wait_until(lambda: page.js("return document.getElementById('how-to').open"),
                       "How to play", lambda: "closed")
    tap(driver, "#how-to [data-close]")


def end_keep_playing(driver, page):
    tap(driver, "#end-ask")
    page.frames(2)
    tap(driver, "#end-keep")


FOCUS = [
    ("desktop_how_to_play_escape", how_to_play_escape),
    ("phone_how_to_play_escape", how_to_play_escape),
    ("phone_how_to_play_close", how_to_play_close),
    ("phone_end_keep_playing", end_keep_playing),
]

MOVED = [
    ("share", '[data-action="share"]'),
    ("undo", '[data-action="undo"]'),
    ("keypad_key", '#keypad button[data-key="7"]'),
]


if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"phone": PHONE, "friend": FRIEND, "desktop": DESKTOP}))
