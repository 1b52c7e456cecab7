#!/usr/bin/python3
"""The board's fight and the panels around it, in Chromium, WebKit or Firefox (Selenium,
--engine; the phones in Chromium alone), against a model of the game's rules (arena_model.py) that is first held
against the native game's transcript of the same session:

- window.arenaState().fight at every point where the game waits, for a table of sessions; and
  what the board shows there: the Health on the bars (after a fight, as the fight left it),
  the names the heroes fought under (a Change after it renames nothing), a refused pair as
  refused, the strikes by turn with the last one marked and a fallen striker marked, and each
  outcome in the polite live region; a fight the input ended in, unfinished.
- The "new" and "changed" badges: on the slot just added or changed, until the player picks
  the next action.
- A bar stays the same element through a fight, with a transition on its width, so it moves.
- The game-over panel: every fight of the game and how it ended, and New game.
- How to play: opened from the heading, closed by Escape, by its button and by a click beside
  it, the focus back where it was (or on its opener); on a desktop and a phone, and by the
  keyboard alone.
- The Rules page at 390 and 360 px: no word broken in its tables, nothing scrolls sideways.
- axe-core: no violation with How to play open, nor after a fight, on a desktop and a phone.

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: board_test.py SITE_DIR NATIVE_GAME CASES_DIR AXE_JS [--only TEXT]"""

import functools
import json
import pathlib
import subprocess
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import arena_model
import harness

# The phones, by the names the tests give them.
PHONES = {"390": harness.PHONE, "360": harness.SMALL_PHONE}

TWO_HEROES = ["1", "1", "1", "12 4", "1", "1", "3", "5 5"]


def until_fight_ends(before: list, answer: str, after: list) -> list:
    """before, then answer at each bonus question until the fight begun last has ended
    (by the model), then after."""
    for count in range(61):
        lines = before + [answer] * count
        model = arena_model.Model(lines).run()
        end = model.waits[len(lines)]
        if end is not None and end["fight"] and end["fight"]["winner"] is not None:
            return lines + after
    raise ValueError("the fight does not end within 60 answers")


def case_lines(cases: pathlib.Path, name: str) -> list:
    return (cases / f"{name}.in").read_text().rstrip("\n").split("\n")


# Sessions, each a table row: name, what it brings, its lines (from the cases folder).
SESSIONS = [
    ("won_then_change", "a fight won, then a Change of the loser's slot and a listing",
     lambda cases: until_fight_ends(TWO_HEROES + ["3", "2", "1 2"], "4",
                                    ["2", "2", "2", "2", "7 7", "3", "1", "4"])),
    ("refused_after_a_fight", "a won fight, then a refused pair, then a fight again",
     lambda cases: until_fight_ends(
         until_fight_ends(TWO_HEROES + ["3", "2", "2 1"], "0", ["3", "2", "12 3"])
         + ["3", "2", "1 2"], "4", ["4"])),
    ("no_winner_after_ten_turns", "ten turns, no winner",
     lambda cases: case_lines(cases, "no_winner_after_ten_turns")),
    ("both_fall_second_wins", "both fall in one exchange; the fallen strikes back",
     lambda cases: case_lines(cases, "both_fall_second_wins")),
    ("refused_pairs", "refused pairs of every kind, and a fight between them",
     lambda cases: case_lines(cases, "refused_pairs")),
    ("long_session", "two fights and a refused pair among adds and changes",
     lambda cases: case_lines(cases, "long_session")),
    ("end_of_input_in_fight", "the input ends in a fight",
     lambda cases: case_lines(cases, "end_of_input_in_fight")),
    ("end_of_input_mid_fight_after_strikes", "the input ends in turn 2, at a bonus",
     lambda cases: TWO_HEROES + ["3", "2", "1 2", "4", "0"]),
    ("end_of_input_at_agility", "the input ends as a hero is built",
     lambda cases: TWO_HEROES + ["2", "2", "1", "1", "12"]),
]

# After the next frames, what the fight panel and the live region show.
VIEW_JS = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => {
    const all = (s) => Array.from(document.querySelectorAll(s));
    const text = (s) => (document.querySelector(s) || {}).textContent || '';
    done({
        fighters: all('#fight .fighter').map((f) => ({
            who: f.querySelector('.who').textContent, kind: f.querySelector('.kind').textContent,
            meter: f.querySelector('[role=meter]').getAttribute('aria-valuetext'),
            fallen: f.classList.contains('fallen')})),
        status: text('#fight .status'),
        refused: text('#fight .refused'),
        turns: all('#fight .turns > li > h4').map((h) => h.textContent),
        strikes: all('#fight .strikes > li').length,
        last: all('#fight .strikes > li.last').map((li) => li.textContent),
        fallen: all('#fight .strikes .tag.fallen').length,
        news: text('#fight-news'),
        live: (document.getElementById('fight-news') || {getAttribute: () => null})
              .getAttribute('aria-live'),
    });
}));
"""


def fallen_strikes(fight: dict, log: list) -> int:
    """How many strikes of the fight came from a hero already down."""
    health = dict(zip((fight["first"], fight["second"]), fight["health"]))
    # Back to the start: undo the strikes, last first.
    for s in reversed(log):
        health[s["struck"]] = s["health"] + s["damage"]
    count = 0
    for s in log:
        count += health[s["striker"]] <= 0
        health[s["struck"]] = s["health"]
    return count


def view_problems(view: dict, state: dict, kinds) -> list:
    fight, log = state["fight"], state["log"]
    if fight is None:
        return [] if not view["fighters"] and not view["news"] else [f"a fight shown: {view}"]
    if fight["refused"]:
        said = f"Slots {fight['first']} and {fight['second']} cannot fight"
        problems = [] if said in view["refused"] and not view["fighters"] else [
            f"the refused pair shows {view['refused']!r}, fighters {view['fighters']}"]
        if said not in view["news"]:
            problems.append(f"the live region says {view['news']!r}")
        return problems
    problems = []
    want = [{"who": f"Slot {n}", "kind": kind, "meter": f"{health} of", "fallen": health <= 0}
            for n, kind, health in zip((fight["first"], fight["second"]), kinds, fight["health"])]
    got = [{**f, "meter": f["meter"].split(" of")[0] + " of"} for f in view["fighters"]]
    if got != want:
        problems.append(f"fighters {view['fighters']}, expected {want}")
    turns = [f"Turn {n}" for n in range(1, fight["turn"] + 1)] if log else []
    if view["turns"] != turns or view["strikes"] != len(log):
        problems.append(f"turns {view['turns']} with {view['strikes']} strikes, expected "
                        f"{turns} with {len(log)}")
    if log:
        s = log[-1]
        words = [f"attack {s['attack']}", f"defence {s['defence']}",
                 f"{s['damage']} harm" if s["damage"] > 0 else "no harm"]
        if len(view["last"]) != 1 or any(w not in view["last"][0].replace("\u2212", "-")
                                         for w in words):
            problems.append(f"the last strike shows {view['last']}, expected {words}")
    if view["fallen"] != fallen_strikes(fight, log):
        problems.append(f"{view['fallen']} strikes marked fallen, expected "
                        f"{fallen_strikes(fight, log)}")
    winner = fight["winner"]
    if winner is None:
        said = ""
    elif winner == 0:
        said = "No winner after 10 turns"
    else:
        said = f"lot {winner} ({kinds[(fight['first'], fight['second']).index(winner)]})"
    if (said == "" and view["news"] != "") or said not in view["news"] or \
            said not in view["status"]:
        problems.append(f"the status {view['status']!r} and the live region {view['news']!r} "
                        f"for winner {winner}")
    if view["live"] != "polite":
        problems.append(f"the live region is aria-live={view['live']!r}")
    return problems


def native_transcript(game: str, lines: list) -> str:
    run = subprocess.run([game], input="".join(l + "\n" for l in lines).encode(),
                         capture_output=True, timeout=60, check=False)
    return run.stdout.decode(errors="replace")


def checked_model(game: str, lines: list, kind=arena_model.Model):
    """The model of the session, or the first facts on which it and the native game differ."""
    model = kind(lines).run()
    facts = arena_model.transcript_facts(native_transcript(game, lines))
    if facts != model.facts:
        n = next((i for i, (a, b) in enumerate(zip(facts, model.facts)) if a != b),
                 min(len(facts), len(model.facts)))
        return None, [f"the model disagrees with the native game at fact {n + 1}: "
                      f"{facts[n:n + 2]} / {model.facts[n:n + 2]}"]
    return model, []


class Recorder(arena_model.Model):
    """The model, also keeping the fighters' names at each wait."""

    def state(self) -> dict:
        return {**super().state(), "kinds": list(self.kinds) if self.kinds else None,
                "fights": json.loads(json.dumps(self.fights))}


class Suite(harness.Suite):
    # Phones' touch screens and sizes, as Chromium emulates them.
    CHROMIUM_ONLY = ("board.how_to_play.390.", "board.rules.", "board.axe.390")

    def session(self, lines_of) -> list:
        lines = lines_of(self.cases)
        model, problems = checked_model(self.game, lines, Recorder)
        if problems:
            return problems
        page = self.page()

        def check(i: int, expected: dict) -> list:
            fight = page.js("return window.arenaState().fight")
            if fight != expected["fight"]:
                return [f"fight {json.dumps(fight)}, expected {json.dumps(expected['fight'])}"]
            view = page.driver.execute_async_script(VIEW_JS)
            return view_problems(view, expected, expected["kinds"])
        problems = harness.walk(page, [line + "\n" for line in lines], model.waits, check)
        if problems:
            return problems
        # Over: the board as the screen last showed it (what the game did on its way out once
        # the input ended never reached the screen), a fight it was in unfinished.
        final = model.state()
        got = page.js("return window.arenaState()")
        for key in ("slots", "fight", "log"):
            if got[key] != final[key]:
                return [f"at the end: {key} {json.dumps(got[key])[:300]}, expected "
                        f"{json.dumps(final[key])[:300]}"]
        fight = final["fight"]
        if fight is None or fight["winner"] is not None:
            return []
        status = page.driver.execute_async_script(VIEW_JS)["status"]
        return [] if status.startswith("Unfinished") else [f"at the end: status {status!r}"]

    def badges(self) -> list:
        """Each row: the line typed, then the badges on the cards at the next wait."""
        steps = [("1", []), ("1", []), ("1", []), ("12 4", [("Slot 1", "new")]),
                 ("1", []), ("1", []), ("3", []), ("5 5", [("Slot 2", "new")]),
                 ("3", []), ("3", []), ("2", []), ("2", []), ("2", []), ("1", []),
                 ("7 7", [("Slot 2", "changed")]), ("9", [("Slot 2", "changed")]),
                 ("3", [])]
        page = self.page()
        problems = []
        for n, (line, want) in enumerate(steps, 1):
            page.wait()
            page.send(line + "\n")
            if not page.wait():
                return problems + [f"the game ended after line {n}"]
            got = self.driver("desktop").execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "requestAnimationFrame(() => requestAnimationFrame(() => done(Array.from("
                "document.querySelectorAll('#slots .badge'), (b) => ["
                "b.closest('li').querySelector('h3').firstChild.textContent, b.textContent]))));")
            if [tuple(g) for g in got] != want:
                problems.append(f"after line {n} ({line!r}): badges {got}, expected {want}")
        page.send(harness.CTRL_D)
        return problems

    def bar_moves(self) -> list:
        """A strike moves the bar that was there before it, by a transition on its width."""
        page = self.page()
        page.play([l + "\n" for l in TWO_HEROES + ["3", "2", "1 2"]], end=False)
        page.wait()
        page.frames()
        before = page.js("window.boardFills = Array.from(document.querySelectorAll("
                         "'#fight .meter .fill')); return window.arenaState().fight.health")
        page.send("4\n")
        page.wait()
        page.frames()
        after = page.js("""
            const fills = Array.from(document.querySelectorAll('#fight .meter .fill'));
            return {same: fills.length === 2 && fills.every((f, i) => f === window.boardFills[i]),
                    health: window.arenaState().fight.health,
                    transitions: fills.map((f) => {
                        const s = getComputedStyle(f);
                        return [s.transitionProperty, parseFloat(s.transitionDuration)];
                    })};""")
        page.send(harness.CTRL_D)
        problems = []
        if after["health"] == before:
            problems.append(f"no Health changed: {before}")
        if not after["same"]:
            problems.append("the bars were drawn anew, so they jump")
        if any(("width" not in p and p != "all") or d <= 0 for p, d in after["transitions"]):
            problems.append(f"the bars' transitions: {after['transitions']}")
        return problems

    def game_over_list(self) -> list:
        """Every fight of the game on the game-over panel, and New game starts a clean one."""
        lines = until_fight_ends(case_lines(self.cases, "no_winner_after_ten_turns")[:-3]
                                 + ["3", "2", "1 1", "1", "1", "1", "12 4", "3", "2", "3 1"],
                                 "4", ["4"])
        model, problems = checked_model(self.game, lines)
        if problems:
            return problems
        page = self.page()
        page.play([l + "\n" for l in lines])
        page.wait()
        shown = page.js("return Array.from(document.querySelectorAll("
                        "'#game-over-fights li'), (li) => li.textContent)")
        want = [("refused" if f["refused"] else "no winner" if f["winner"] == 0
                 else f"slot {f['winner']} won") for f in model.fights]
        if len(shown) != len(want) or any(w not in s for w, s in zip(want, shown)) or any(
                f"{f['first']}" not in s or f"{f['second']}" not in s
                for f, s in zip(model.fights, shown)):
            problems.append(f"the game-over panel lists {shown}, expected {want}")
        if model.fights and any(k not in shown[-1] for k in model.fights[-1]["kinds"]):
            problems.append(f"the last fight's heroes are not named: {shown[-1]!r}")
        self.driver("desktop").find_element("id", "new-game").click()
        page.wait()
        after = page.js("return [document.getElementById('game-over').hidden, "
                        "window.arenaState().fight, document.getElementById('fight-news')"
                        ".textContent]")
        page.send(harness.CTRL_D)
        if after != [True, None, ""]:
            problems.append(f"after New game: panel hidden, fight, live region {after}")
        return problems

    def how_to_play(self, browser: str, close: str) -> list:
        """Opened from the heading, closed by close; the keys back to the game: on a desktop
        the focus on the terminal, on a touch page on no control (the page takes the keys)."""
        driver = self.driver(browser)
        page = self.page(browser)
        page.wait()
        back = "terminal" if browser == "desktop" else ""
        if close == "keyboard":
            # Out of the terminal, back past Play a friend, Play the computer, Share and the
            # Rules link to the opener, and Enter.
            keys = ActionChains(driver).send_keys(Keys.ESCAPE).key_down(Keys.SHIFT)
            keys.send_keys(Keys.TAB, Keys.TAB, Keys.TAB, Keys.TAB, Keys.TAB).key_up(Keys.SHIFT)
            keys.send_keys(Keys.ENTER).perform()
        else:
            self.press(browser, "#how-to-open")
        # A tap's click may come after the touch's end.
        is_open = lambda: page.js("return document.getElementById('how-to').open")
        try:
            harness.wait_until(is_open, "How to play to open", is_open)
        except harness.WaitTimeout as timeout:
            return [str(timeout)]
        opened = page.js("""
            const d = document.getElementById('how-to');
            const r = d.getBoundingClientRect();
            return {open: d.open, focus: d.contains(document.activeElement),
                    text: d.textContent, fits: r.left >= 0 && r.right <= innerWidth
                        && d.scrollWidth <= d.clientWidth,
                    modal: d.matches(':modal')};""")
        problems = []
        if not (opened["open"] and opened["focus"] and opened["modal"]):
            problems.append(f"How to play opens as {opened}")
        words = ["Streinght", "Agility", "Race", "Class", "Hero number1", "bonus", "direct",
                 "special", "magic", "ten turns", "slot"]
        missing = [w for w in words if w not in opened["text"]]
        if missing:
            problems.append(f"How to play says nothing of {missing}")
        if not opened["fits"]:
            problems.append("How to play does not fit the screen's width")
        if close in ("escape", "keyboard"):
            ActionChains(driver).send_keys(Keys.ESCAPE).perform()
        elif close == "button":
            self.press(browser, "#how-to [data-close]")
        else:
            # Beside the panel: the backdrop, at the window's corner.
            self.press(browser, None, (3, 3))
        # The dialog's close event, which gives the focus back, comes in a task of its own.
        where = lambda: page.js("return [document.getElementById('how-to').open, "
                                "document.activeElement.closest('#terminal') ? 'terminal' : "
                                "document.activeElement.id]")
        try:
            harness.wait_until(lambda: where() == [False, back],
                               f"How to play closed with the focus on {back}", where)
        except harness.WaitTimeout as timeout:
            problems.append(f"after {close}: {timeout}")
        page.send(harness.CTRL_D)
        return problems

    def press(self, browser: str, selector, point=None) -> None:
        """A click on a desktop, a tap on a phone, on the element or at the point."""
        driver = self.driver(browser)
        if point is None:
            point = driver.execute_script(
                "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                "return [r.left + r.width / 2, r.top + r.height / 2];", selector)
        x, y = point
        if browser == "desktop":
            harness.click_at(driver, x, y)
        else:
            harness.tap(driver, (x, y))

    def accessibility(self, browser: str) -> list:
        page = self.page(browser)
        lines = until_fight_ends(TWO_HEROES + ["3", "2", "1 2"], "4", [])
        page.play([l + "\n" for l in lines], end=False)
        page.wait()
        page.frames()
        problems = [f"after a fight: {p}" for p in harness.axe_violations(page, self.axe_source)]
        self.press(browser, "#how-to-open")
        is_open = lambda: page.js("return document.getElementById('how-to').open")
        harness.wait_until(is_open, "How to play to open", is_open)
        problems += [f"How to play: {p}" for p in harness.axe_violations(page, self.axe_source)]
        page.js("document.getElementById('how-to').close()")
        page.send(harness.CTRL_D)
        return problems

    def rules(self, phone: str) -> list:
        """The manual's tables keep every word whole, and nothing scrolls sideways."""
        driver = self.driver(phone)
        driver.get(self.url.replace("index.html", "rules.html"))
        broken, width, window = driver.execute_script("""
            const broken = [];
            for (const cell of document.querySelectorAll('table td, table th')) {
                const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
                for (let n = walker.nextNode(); n; n = walker.nextNode()) {
                    for (const m of n.textContent.matchAll(/\\S+/g)) {
                        const r = document.createRange();
                        r.setStart(n, m.index);
                        r.setEnd(n, m.index + m[0].length);
                        const tops = new Set(Array.from(r.getClientRects(),
                                                        (x) => Math.round(x.top)));
                        if (tops.size > 1) {
                            broken.push(m[0]);
                        }
                    }
                }
            }
            return [broken, document.documentElement.scrollWidth, innerWidth];""")
        problems = [f"words broken in the tables: {broken}"] if broken else []
        if width > window:
            problems.append(f"the rules page is {width} px wide in {window} px")
        return problems

    def tests(self) -> list:
        named = [(f"board.fight.{name}", functools.partial(self.session, lines))
                 for name, _, lines in SESSIONS]
        named += [("board.badges", self.badges), ("board.bar_moves", self.bar_moves),
                  ("board.game_over_list", self.game_over_list)]
        named += [(f"board.how_to_play.{browser}.{close}",
                   functools.partial(self.how_to_play, browser, close))
                  for browser in ("desktop", "390") for close in ("escape", "button", "beside")]
        named.append(("board.how_to_play.desktop.keyboard",
                      functools.partial(self.how_to_play, "desktop", "keyboard")))
        named += [(f"board.rules.{phone_name}", functools.partial(self.rules, phone_name))
                  for phone_name in PHONES]
        named += [(f"board.axe.{browser}", functools.partial(self.accessibility, browser))
                  for browser in ("desktop", "390")]
        return named


DESKTOP_BROWSER = harness.Browser("board-desktop", harness.DESKTOP.size)
PHONE_BROWSERS = {name: harness.Browser(f"board-phone-{name}",
                                        setup=harness.touch_screen(screen))
                  for name, screen in PHONES.items()}


if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"desktop": DESKTOP_BROWSER, **PHONE_BROWSERS}, [("axe", {})]))
