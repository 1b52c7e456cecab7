#!/usr/bin/env python3
"""The page against the computer, in Chromium, WebKit or Firefox (--engine; the phone in
Chromium alone).

- Games against the computer: with the toggle on, every transcript of the native game's
  --versus-computer cases is typed into the page line by line at the player's questions, each
  line only once the game waits, while the computer answers the second hero's; the screen and
  the exit status must be those of the native game with --versus-computer on a
  pseudo-terminal, given the same lines.
- The toggle (aria-pressed) and the words that say who plays which hero; with it off, the
  second hero's question is the player's and the computer is not on its way.
- A game against the computer kept: reloaded mid-fight (the toggle kept too), Undo back to
  the player's own last answer (the computer's after it going with it), the computer
  answering again as the game is played on, and its shared link opened.
- Random sessions (seeded): heroes of every kind, fights between them in either order, the
  player's bonuses at random, each played to its end; the computer's answers, late in a
  fight and in every exchange, are those of the native game with --versus-computer (its
  screen), and after each the page says why, for the turn and exchange it answered.
- On a phone, the toggle tapped with a finger (one tap, one change), and a game against the
  computer played there; axe-core mid-fight against the computer, on a desktop and a phone.

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).

Usage: versus_test.py SITE_DIR NATIVE_GAME CASES_DIR AXE_JS [--only TEXT]"""

import functools
import random
import re
import sys

import harness
from support import terminal

OPTION = ("--versus-computer",)
TOGGLE = '[data-action="versus-computer"]'

# The native game's sessions against the computer, each a transcript of tests/e2e/cases.
SESSIONS = [
    ("versus_computer_manual_heroes", "the manual's Warior against its Wizard"),
    ("versus_computer_two_wariors", "both heroes asked in every direct exchange"),
    ("versus_computer_second_named_hero", "the computer plays slot 1, named second"),
    ("versus_computer_two_murderers", "the special exchange, then a refused pair"),
    ("versus_computer_end_of_input_in_fight", "the input ends at the player's bonus"),
]

STATE_JS = "return [window.arenaState().question, window.arenaVersus()]"
# The question, who plays, the game's link and the screen, read at one moment: the computer
# may answer between two reads.
MOMENT_JS = ("const screen = (() => {" + harness.SCREEN_JS + "})();"
             "return [window.arenaState().question, window.arenaVersus(), "
             "window.arenaShareLink(), screen];")
# In the first session, the lines before the fight's first bonus (slot 1's, the player's).
FIGHT_AT = 15


# Once the computer is about to answer (in its beat), at once: the answers, a tap on each, a
# line typed; what reached the game. (Looked for on the page itself, a few ms apart: the beat
# is the page's own timer, later than these.)
AT_THE_COMPUTERS_TURN_JS = """
const [given, done] = arguments;
const look = () => {
    if (window.arenaExitStatus !== null) {
        return done(null);
    }
    if (!window.arenaVersus().answering) {
        // The player's line taken, and the next question the player's: no turn of the
        // computer's here.
        const next = window.arenaLines().length > given && window.arenaWaiting;
        return next ? done(null) : setTimeout(look, 1);
    }
    const lines = window.arenaLines().length;
    const buttons = [...document.querySelectorAll('#answers button')];
    const caption = () => document.querySelector('#answers .answers-caption').textContent;
    const before = caption();
    buttons.forEach((b) => b.click());
    window.arenaType('0\\r');
    done({before, after: caption(), buttons: buttons.length,
          idle: buttons.every((b) => b.disabled), sent: window.arenaLines().length - lines});
};
look();
"""


def computers_turn(question, versus) -> bool:
    return (question is not None and question["kind"] == "bonus" and versus["on"]
            and question["slot"] == versus["computer"])


class Suite(harness.Suite):
    # A phone's touch screen, as Chromium emulates it; and, for the suite's time, the random
    # sessions but the first two (the computer's answers are the game's own in every engine).
    CHROMIUM_ONLY = ("versus.phone_taps", "versus.axe.phone") + tuple(
        f"versus.random.{seed}" for seed in range(3, 7))

    def toggle(self, page: harness.Page, on: bool) -> list:
        """Sets the toggle by a click (a finger's tap on a touch page); the problems if it
        does not say so."""
        button = page.driver.find_element("css selector", TOGGLE)
        if (button.get_attribute("aria-pressed") == "true") != on:
            if page.touch:
                harness.tap(page.driver, TOGGLE)
            else:
                button.click()
        problems = []
        if button.get_attribute("aria-pressed") != ("true" if on else "false"):
            problems.append(f"aria-pressed {button.get_attribute('aria-pressed')!r} after "
                            f"the toggle was set {'on' if on else 'off'}")
        if page.js("return window.arenaVersus().on") != on:
            problems.append(f"arenaVersus() says {page.js('return window.arenaVersus()')}")
        return problems

    def answered_by_computer(self, page: harness.Page, link: str) -> None:
        """Waits for the computer's answer at its question: a line sent since the game's link
        was link."""
        harness.wait_until(
            lambda: page.js("return window.arenaShareLink() !== arguments[0] || "
                            "window.arenaExitStatus !== null", link),
            "the computer's answer", page.seen)

    def play(self, page: harness.Page, chunks: list, end: bool = True) -> list:
        """Types each chunk at the player's questions, once the game waits, and lets the
        computer answer its own; then, with end, Ctrl-D while the game runs. The screens at
        the computer's questions, before its answers."""
        chunks = list(chunks)
        screens = []
        while page.wait():
            question, versus, link, screen = page.js(MOMENT_JS)
            if computers_turn(question, versus):
                screens.append(terminal.screen_text(screen))
                self.answered_by_computer(page, link)
            elif chunks:
                page.send(chunks.pop(0))
            elif end:
                page.send(harness.CTRL_D)
            else:
                break
        return screens

    def session(self, name: str) -> list:
        chunks = harness.session(self.cases, name)
        native_screen, native_status = harness.native_play(self.game, chunks, OPTION)
        page = self.page()
        problems = self.toggle(page, True)
        self.play(page, chunks)
        return problems + harness.compare(page.screen(), page.exit_status(), native_screen,
                                          native_status)

    def random_session(self, seed: int) -> list:
        """A random session played against the computer: the player's lines typed at the
        player's questions, the computer answering its own; the screen the native game's with
        --versus-computer for the player's lines; the reason said after each of its answers."""
        rng = random.Random(seed)
        plan = []
        heroes = rng.randint(2, 3)
        for n in range(heroes):
            race, cls = rng.choice([(r, c) for r in (1, 2, 3) for c in (1, 2, 3)
                                    if (r, c) != (3, 3)])
            # Even seeds: two Wizards first, whose magic exchanges go on to the tenth turn,
            # where a draw weighs in the computer's choice.
            if seed % 2 == 0 and n < 2:
                race, cls = rng.choice((1, 2)), 3
            # Odd seeds: any values; even ones: heroes alike, whose fights last to the end.
            if seed % 2:
                streinght = rng.randint(0, 20)
                agility = rng.randint(0, 20 - streinght)
            else:
                streinght, agility = rng.randint(6, 9), rng.randint(6, 9)
            plan += ["1", str(race), str(cls), str(streinght), str(agility)]
        for n in range(2):
            first, second = rng.sample(range(1, (2 if seed % 2 == 0 and n == 0 else heroes) + 1),
                                       2)
            plan += ["3", "2", str(first), str(second)]
        plan.append("4")
        page = self.page()
        problems = self.toggle(page, True)
        typed, answers, turns = [], 0, 0
        while page.wait():
            question, versus, link, _ = page.js(MOMENT_JS)
            if computers_turn(question, versus):
                turn = page.js("return window.arenaState().fight.turn")
                turns = max(turns, turn)
                self.answered_by_computer(page, link)
                answers += 1
                answer, reason = page.js(
                    "const r = document.getElementById('computer-reason');"
                    "return [window.arenaLines().at(-1), r.hidden ? null : r.textContent];")
                verb = "attacks" if answer == "4\n" else "defends"
                said = (f"Turn {turn}, {question['exchange']}: The computer (slot "
                        f"{question['slot']}) {verb} (")
                if reason is None or not reason.startswith(said) or \
                        not re.search(r"\d+%|(wins|loses) either way", reason):
                    problems.append(f"after the computer's answer {answer!r} in turn {turn}, "
                                    f"the reason says {reason!r}")
                continue
            line = (rng.choice(["4", "0"]) if question["kind"] == "bonus"
                    else plan.pop(0) if plan else None)
            if line is None:
                break
            typed.append(line + "\n")
            page.send(line + "\n")
        print(f"     seed {seed}: {len(typed)} lines of the player's, {answers} of the computer's, "
              f"to turn {turns}")
        native_screen, native_status = harness.native_play(self.game, typed, OPTION)
        return problems[:5] + harness.compare(page.screen(), page.exit_status(), native_screen,
                                              native_status)

    def toggle_and_words(self) -> list:
        """The words follow the toggle and the fight; off, the second hero is the player's."""
        page = self.page()
        words = lambda: page.js("return document.getElementById('versus-who').textContent")
        problems = self.toggle(page, False)
        if words() != "You play both heroes of each fight.":
            problems.append(f"off, the page says {words()!r}")
        problems += self.toggle(page, True)
        if words() != "The computer plays the second hero of each fight.":
            problems.append(f"on, before a fight, the page says {words()!r}")
        chunks = harness.session(self.cases, SESSIONS[0][0])
        fight_at = FIGHT_AT
        self.play(page, chunks[:fight_at], end=False)
        if words() != "You play slot 1; the computer plays slot 2.":
            problems.append(f"in the fight, the page says {words()!r}")
        versus = page.js("return window.arenaVersus()")
        if versus != {"on": True, "player": 1, "computer": 2, "answering": False}:
            problems.append(f"in the fight, arenaVersus() is {versus}")
        # Off, then the player's answer: the second hero's question comes, and nobody answers
        # it but the player.
        problems += self.toggle(page, False)
        page.send(chunks[fight_at])
        page.wait()
        question, versus = page.js(STATE_JS)
        if question != {"kind": "bonus", "slot": 2, "exchange": "magic"} or versus["answering"]:
            problems.append(f"off at the second hero's bonus: {question}, {versus}")
        # On again at that question: the computer answers it (perhaps before the toggle's
        # checks are done, on a busy machine).
        link = page.js("return window.arenaShareLink()")
        problems += self.toggle(page, True)
        self.answered_by_computer(page, link)
        page.wait()
        question = page.js(STATE_JS)[0]
        if question != {"kind": "bonus", "slot": 1, "exchange": "direct"}:
            problems.append(f"after the computer's answer, the question is {question}")
        return problems

    def the_computers_turn(self) -> list:
        """While the computer is to answer, its answers are idle and say so, and neither a
        tap, nor a key, nor a line typed ahead after the player's own answer answers for it:
        the game is the native game's."""
        chunks = harness.session(self.cases, SESSIONS[0][0])
        native_screen, native_status = harness.native_play(self.game, chunks, OPTION)
        page = self.page()
        problems = self.toggle(page, True)
        seen = 0
        for i, keys in enumerate(chunks):
            if not page.wait():
                break
            question, versus = page.js(STATE_JS)
            if computers_turn(question, versus):
                self.answered_by_computer(page, page.js("return window.arenaShareLink()"))
                page.wait()
            # The player's first bonus answer, and a line typed after it, ahead.
            given = len(page.js("return window.arenaLines()"))
            page.send(keys + ("0\n" if i == FIGHT_AT else ""))
            if question is not None and question["kind"] == "bonus":
                got = self.driver().execute_async_script(AT_THE_COMPUTERS_TURN_JS, given)
                if got is None:
                    continue
                seen += 1
                if got["before"] != ("The computer is choosing\u2026 Not sent: 0\u23ce"
                                     if i == FIGHT_AT else "The computer is choosing\u2026") \
                        or not got["idle"] or got["buttons"] != 2 or got["sent"] != 0 or \
                        "Not sent: 0\u23ce" not in got["after"]:
                    problems.append(f"at the computer's turn after line {i}: {got}")
        self.play(page, [])
        if seen == 0:
            problems.append("the computer was never seen about to answer")
        return problems + harness.compare(page.screen(), page.exit_status(), native_screen,
                                          native_status)

    def kept_undo_share(self) -> list:
        """A game against the computer reloaded, taken back by Undo and shared."""
        name = SESSIONS[0][0]
        chunks = harness.session(self.cases, name)
        fight_at = FIGHT_AT
        page = self.page()
        problems = self.toggle(page, True)
        # The player's first bonus, the computer's, and then the player's second.
        self.play(page, chunks[:fight_at], end=False)
        own_question = page.screen()
        screens = self.play(page, chunks[fight_at:fight_at + 1], end=False)
        if len(screens) != 1:
            return problems + [f"{len(screens)} answers of the computer's, expected 1"]
        mid_fight = page.screen()
        # A reload brings back the game at the same question, and the toggle as it was.
        page = self.page(keep=True)
        page.wait()
        if page.screen() != mid_fight:
            problems.append("the reloaded game's screen differs: "
                            f"{harness.compare(page.screen(), None, mid_fight, None)}")
        problems += [f"reloaded: {p}" for p in self.toggle(page, True)]
        # Undo takes back the computer's answer with the player's before it: the player's
        # question again, where nobody is about to answer.
        lines = page.js("return window.arenaLines().length")
        self.driver().find_element("css selector", '[data-action="undo"]').click()
        page.wait()
        question, versus = page.js(STATE_JS)
        if question != {"kind": "bonus", "slot": 1, "exchange": "direct"} or versus["answering"]:
            problems.append(f"after Undo, the question is {question}, {versus}")
        if page.js("return window.arenaLines().length") != lines - 2:
            problems.append(f"Undo took {lines - page.js('return window.arenaLines().length')} "
                            "lines back, expected the computer's and the player's")
        if page.screen() != own_question:
            problems.append("after Undo, the screen is not the one at the player's question: "
                            f"{harness.compare(page.screen(), None, own_question, None)}")
        # The player's answer again: the computer answers its question again, as before.
        again = self.play(page, chunks[fight_at:fight_at + 1], end=False)
        if again != screens or page.screen() != mid_fight:
            problems.append("played again after Undo, the game differs")
        # The shared link opens the same game.
        link = page.js("return window.arenaShareLink()")
        self.driver().get("about:blank")
        shared = self.page(url=link, keep=True)
        shared.wait()
        if shared.screen() != mid_fight:
            problems.append("the shared link's game differs: "
                            f"{harness.compare(shared.screen(), None, mid_fight, None)}")
        # Played to its end, it is the native game's.
        rest = chunks[fight_at + 1:]
        self.play(shared, rest)
        native_screen, native_status = harness.native_play(self.game, chunks, OPTION)
        problems += harness.compare(shared.screen(), shared.exit_status(), native_screen,
                                    native_status)
        return problems


    def phone_taps(self) -> list:
        """On a phone, each tap on the toggle changes it once; mid-fight the fight strip says
        who plays which hero; a game played there against the computer is the native
        game's."""
        page = self.page("phone")
        if not page.touch:
            return ["the phone's page is no touch page"]
        problems = []
        for on in (True, False, True):
            problems += self.toggle(page, on)
        chunks = harness.session(self.cases, SESSIONS[0][0])
        native_screen, native_status = harness.native_play(self.game, chunks, OPTION)
        self.play(page, chunks[:FIGHT_AT + 1], end=False)
        strip = page.js("return window.arenaStrip()")
        for words in ("Slot 1 Human Warior (you)", "Slot 2 Elf Wizard (the computer)"):
            if strip is None or words not in strip["text"]:
                problems.append(f"mid-fight the strip is {strip}, without {words!r}")
        self.play(page, chunks[FIGHT_AT + 1:])
        return problems + harness.compare(page.screen(), page.exit_status(), native_screen,
                                          native_status)

    def accessibility(self, device: str) -> list:
        """axe-core at the player's question of a fight against the computer."""
        page = self.page(device)
        problems = self.toggle(page, True)
        chunks = harness.session(self.cases, SESSIONS[0][0])
        self.play(page, chunks[:FIGHT_AT + 1], end=False)
        return problems + harness.axe_violations(page, self.axe_source)

    def tests(self) -> list:
        named = [(f"versus.game.{name}", functools.partial(self.session, name))
                 for name, _ in SESSIONS]
        named += [(f"versus.random.{seed}", functools.partial(self.random_session, seed))
                  for seed in range(1, 7)]
        return named + [("versus.toggle_and_words", self.toggle_and_words),
                        ("versus.the_computers_turn", self.the_computers_turn),
                        ("versus.kept_undo_share", self.kept_undo_share),
                        ("versus.phone_taps", self.phone_taps),
                        ("versus.axe.desktop", functools.partial(self.accessibility, "desktop")),
                        ("versus.axe.phone", functools.partial(self.accessibility, "phone"))]


BROWSER = harness.Browser("versus-desktop", harness.DESKTOP.size)
PHONE = harness.Browser("versus-phone", setup=harness.touch_screen(harness.PHONE))


if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"desktop": BROWSER, "phone": PHONE}, [("axe", {})]))
