#!/usr/bin/python3
"""The answers to the game's questions, as buttons on the game's web page, in Chromium,
WebKit or Firefox (Selenium, --engine; the phones in Chromium alone), against the native game on a pseudo-terminal.

- window.arenaState().question at every point where the game waits, for a table of sessions,
  against the arena model (arena_model.py), which is first held against the session's
  transcript (its prompts and its facts); at each wait the buttons are that question's
  answers, a menu's in the game's own words (its menu lines), each slot with its hero; there
  are none while the game is not waiting and none once it is over.
- Sessions played by tapping only answers (and the keypad for Streinght and Agility) on a
  phone (390 x 844, touch): the screen ends exactly as the native game's for the same lines,
  and a tap never leaves the focus on a button. With a mouse on a desktop the focus stays in
  the terminal; an answer chosen by the keyboard sends the focus back to the terminal.
- The answers' size and place at each kind of question, on two phones, one of them on its
  side, and a desktop.
- The taps one hero, one fight and a whole game take, by the keypad alone and with the
  answers (printed).

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: answers_test.py SITE_DIR NATIVE_GAME CASES_DIR [--screenshots DIR] [--only TEXT]"""

import functools
import itertools
import pathlib
import re
import subprocess
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import arena_model
import harness

# The questions with answers as buttons; Streinght and Agility are the player's own numbers.
MENUS = {"mainMenu": "Choose action\n", "fightMenu": "Choose action :\n",
         "race": "Enter 1 to 3 for a Race \n", "class": "Enter 1 to 3 for a Class \n"}
SLOT_KINDS = {"slotToChange", "firstHero", "secondHero"}

# Sessions for the question at every wait, and what each brings.
QUESTION_SESSIONS = [
    ("long_session", "adds, changes, typing ahead, a word, two fights, a refused Ogre Wizard"),
    ("arena_full", "all ten slots by Change, then Add on a full arena"),
    ("bad_answers_in_creation", "out-of-range races and classes asked again"),
    ("change_reads_slot_again_silently", "a slot number asked again without a prompt"),
    ("menu_out_of_range", "the main menu asked again"),
    ("second_menu_back", "the fight menu and Back"),
    ("refused_pairs", "refused pairs, then the main menu"),
    ("no_winner_after_ten_turns", "every bonus of ten turns"),
    ("both_fall_second_wins", "a fight that ends in its first turn"),
    ("worked_example_attack", "the input ends at a bonus"),
    ("end_of_input_at_second_menu", "the input ends at the fight menu"),
]

# Sessions played by taps: the answers for every question but a bonus, in order; each bonus
# is answered from the cycle. An answer written "8>1" is a slip first (8 on the keypad), then
# the answer 1, which erases the slip as it types.
TAP_SESSIONS = [
    ("whole_game", "two heroes, a fight to its end, Exit",
     ["1", "1", "1", "12", "4", "1", "3", "1", "6", "4", "3", "2", "1", "2", "4"], ["4", "0"]),
    ("change_listing_refusal", "Change, See Heroes, Back, a refused pair, a fight, Exit",
     ["2", "5", "2", "2", "5", "5", "1", "1", "3", "7", "3", "3", "1", "3", "3",
      "3", "2", "5", "5", "3", "2", "5", "1", "4"], ["0", "4", "4"]),
    ("slips_and_refusals", "half-typed numbers put right by an answer, an Ogre Wizard, "
     "a pair with an empty slot",
     ["8>1", "3", "3", "3>1", "2", "1", "9", "8", "2>2", "1", "2>1", "2", "1", "1",
      "4>3", "1>2", "5>1", "2", "4"], ["0"]),
]

# A build offered at Streinght, as its button says it: the hero's Streinght, Agility and Magic
# once built, with what its race adds.
BUILD = re.compile(r"[A-Z][a-z]+: Streinght (\d+), Agility (\d+), Magic (\d+)")

# The buttons of the answers, and whether the game waits.
ANSWERS_JS = """
return {waiting: window.arenaWaiting, question: window.arenaState().question,
        box: !document.getElementById('answers').hidden,
        caption: document.getElementById('answers-caption').textContent,
        buttons: Array.from(document.querySelectorAll('#answers button'), (b) => [
            b.dataset.answer === undefined ? null : Number(b.dataset.answer),
            b.querySelector('.answer-text').textContent])};
"""

# Counts every moment the answers show a button while the game does not wait for a line.
WATCH_JS = """
const box = document.getElementById('answers');
const watch = window.answersWatch = {early: 0};
const check = () => {
    if (box.querySelector('button') && !window.arenaWaiting) {
        watch.early++;
    }
};
let waiting = window.arenaWaiting;
Object.defineProperty(window, 'arenaWaiting', {configurable: true, get: () => waiting,
    set: (value) => { waiting = value; queueMicrotask(check); }});
new MutationObserver(check).observe(box, {childList: true, subtree: true, attributes: true});
"""

FOCUS_JS = """
const e = document.activeElement;
return e.closest('#terminal') ? 'terminal' : e.closest('#answers') ? 'answer ' + e.textContent
    : e.closest('button') ? 'button ' + e.textContent : e.tagName;
"""


def menu_texts(game: str) -> dict:
    """Each menu's entries as the native game writes them: {kind: {answer: text}}; and the
    bonus question's, {"bonus": (the answer for an attack, its word, the other's word)}."""
    shown = subprocess.run([game], input=b"2\n1\n1\n1\n8\n2\n3\n3\n4\n", stdout=subprocess.PIPE,
                           check=False, timeout=60).stdout.decode()
    texts = {}
    for kind, header in MENUS.items():
        lines = shown.split(header, 1)[1].split("\naction:", 1)[0].split("\n")
        texts[kind] = {int(m[1]): m[2] for m in (re.match(r"(\d+)\.(.*)", line) for line in lines)}
    fight = subprocess.run([game], input="".join(harness.FIGHT_START).encode(),
                           stdout=subprocess.PIPE, check=False, timeout=60).stdout.decode()
    said = re.search(r"\((\d+) for (\w+) , else (\w+)\) :", fight)
    texts["bonus"] = (int(said[1]), said[2], said[3])
    return texts


def expected_answers(question, slots: list, menus: dict) -> list:
    """The buttons for the question: [answer, text] each; None for the builds at Streinght
    (what each makes is the game's, checked by answers.builds)."""
    if question is None:
        return []
    kind = question["kind"]
    if kind in MENUS:
        return [[n, text] for n, text in sorted(menus[kind].items())]
    if kind in SLOT_KINDS:
        return [[n, f"{h['race']} {h['class']}" if h else "empty"] for n, h in enumerate(slots, 1)]
    if kind == "bonus":
        # The game's words: an attack's number, and any other for a defence.
        attack, attack_word, defence_word = menus["bonus"]
        return [[attack, attack_word], [0 if attack else 1, defence_word]]
    if kind == "streinght":
        return None
    return []


def model_problems(model: arena_model.Model, transcript: str) -> list:
    """The model against the transcript: the same facts, the same questions in order."""
    problems = []
    facts = arena_model.transcript_facts(transcript)
    if facts != model.facts:
        problems.append(f"the model disagrees with the transcript's facts: {facts[:3]} ... / "
                        f"{model.facts[:3]} ...")
    asked = arena_model.without_repeats(arena_model.transcript_questions(transcript))
    modelled = arena_model.without_repeats(model.reads)
    if asked != modelled:
        at = next((i for i, (a, b) in enumerate(zip(asked, modelled)) if a != b),
                  min(len(asked), len(modelled)))
        problems.append(f"the transcript's question {at + 1} is {asked[at:at + 1]}, the "
                        f"model's {modelled[at:at + 1]} ({len(asked)} and {len(modelled)})")
    return problems


def tapped_session(plan: list, bonuses: list) -> list:
    """The lines of a tap session: the plan's answers in order, a bonus from the cycle
    wherever the model says the game asks one, until the game asks no more."""
    plan, cycle, lines = list(plan), itertools.cycle(bonuses), []
    while True:
        model = arena_model.Model([line.split(">")[-1] for line in lines]).run()
        question = model.questions[len(lines)]
        if question is None or (not plan and question["kind"] != "bonus"):
            return lines
        lines.append(next(cycle) if question["kind"] == "bonus" else plan.pop(0))


class Suite(harness.Suite):
    # A phone's touch screen and its sizes, as Chromium emulates them.
    CHROMIUM_ONLY = ("answers.taps.", "answers.tap_counts", "answers.layout.",
                     "answers.keypad_asked_once")

    def __init__(self, args, context, browsers):
        super().__init__(args, context, browsers)
        self.menus = menu_texts(self.game)

    def watched(self, driver) -> harness.Page:
        page = harness.Page(driver, self.url)
        page.js(WATCH_JS)
        return page

    def over_problems(self, page: harness.Page) -> list:
        """Once the game is over: no question, no button, and none was ever shown early."""
        while page.wait():
            page.send(harness.CTRL_D)
        shown = page.js(ANSWERS_JS)
        problems = []
        if shown["question"] is not None or shown["buttons"] or shown["box"]:
            problems.append(f"at game over: question {shown['question']}, buttons "
                            f"{shown['buttons']}")
        early = page.js("return window.answersWatch.early")
        if early:
            problems.append(f"buttons shown {early} times while the game did not wait")
        return problems

    def questions(self, case_name: str) -> list:
        case = self.cases / f"{case_name}.in"
        chunks = harness.session(self.cases, case_name)
        model = arena_model.Model([c.rstrip("\n" + harness.CTRL_D) for c in chunks]).run()
        problems = model_problems(model, case.with_suffix(".out").read_text(errors="replace"))
        if problems:
            return problems
        page = self.watched(self.driver("desktop"))

        def check(i: int, expected: dict) -> list:
            question = model.questions[i]
            shown = page.js(ANSWERS_JS)
            if shown["question"] != question:
                return [f"question {shown['question']}, expected {question}"]
            answers = expected_answers(question, expected["slots"], self.menus)
            if answers is None:
                # A build or more, each a Streinght and its caption.
                answers = [[n, text] for n, text in shown["buttons"] if BUILD.fullmatch(text)]
                if not answers:
                    answers = [[None, "a build"]]
            if shown["buttons"] != answers or not shown["box"]:
                return [f"({question['kind']}) buttons {shown['buttons']}, expected {answers}"]
            if question["kind"] == "streinght" and " ".join(model.building[i]) + "'s build" \
                    not in shown["caption"]:
                return [f"at Streinght, the caption {shown['caption']!r} names no "
                        f"{' '.join(model.building[i])}"]
            return []
        return harness.walk(page, chunks, model.waits, check) or self.over_problems(page)

    def tap_keys(self, keys: list) -> None:
        # Where the question's answers are buttons, the keypad is asked for first.
        if keys and self.driver("phone").execute_script(
                "return document.getElementById('keypad').hidden"):
            harness.tap(self.driver("phone"), '[data-action="keypad"]')
        for key in keys:
            harness.tap(self.driver("phone"), f'#keypad button[data-key="{key}"]')

    def taps(self, plan: list, bonuses: list, counts: dict = None) -> list:
        """The session played on a phone by taps: an answer's button wherever there is one,
        the keypad for the rest; the screen ends as the native game's for the same lines."""
        lines = tapped_session(plan, bonuses)
        typed = [line.split(">")[-1] for line in lines]
        model = arena_model.Model(typed).run()
        page = self.watched(self.driver("phone"))
        problems, tally = [], []
        for i, line in enumerate(lines):
            if not page.wait():
                return [f"the game ended before line {i + 1}"]
            *slips, answer = line.split(">")
            shown = page.js(ANSWERS_JS)
            if shown["question"] != model.questions[i]:
                return [f"before line {i + 1}: question {shown['question']}, "
                        f"expected {model.questions[i]}"]
            for slip in slips:
                self.tap_keys(list(slip))
            # A number of one's own is typed on the keypad (a build's button types Agility
            # too).
            if model.questions[i]["kind"] in ("streinght", "agility"):
                self.tap_keys(list(answer) + ["Enter"])
                taps = len(answer) + 1
            elif any(n == int(answer) for n, _ in shown["buttons"]):
                harness.tap(self.driver("phone"), f'#answers button[data-answer="{answer}"]')
                taps = 1
                focus = page.js(FOCUS_JS)
                if focus.startswith("answer"):
                    problems.append(f"after line {i + 1} the focus stays on the {focus}")
            else:
                return [f"before line {i + 1} ({model.questions[i]['kind']}): no answer "
                        f"{answer} among {shown['buttons']}"]
            tally.append((model.questions[i]["kind"], len(answer) + 1, taps))
        native_screen, native_status = harness.native_play(self.game, [t + "\n" for t in typed])
        problems += self.over_problems(page)
        problems += harness.compare(page.screen(), page.exit_status(), native_screen,
                                    native_status)
        if counts is not None:
            counts["tally"] = tally
        return problems

    def tap_counts(self) -> list:
        """The taps of one hero, starting one fight, a bonus and the whole game, by the keypad
        alone and with the answers, as the whole_game session took them."""
        counts = {}
        _, _, plan, bonuses = TAP_SESSIONS[0]
        problems = self.taps(plan, bonuses, counts)
        tally = counts.get("tally")
        if not tally:
            return problems or ["no taps counted"]
        fight = next(i for i, (kind, _, _) in enumerate(tally) if kind == "firstHero") - 2
        parts = [("one hero (1, 1, 1, Streinght 12, Agility 4)", tally[:5]),
                 ("starting a fight (3, 2, 1, 2)", tally[fight:fight + 4]),
                 ("a bonus", [t for t in tally if t[0] == "bonus"][:1]),
                 (f"the whole game ({len(tally)} answers)", tally)]
        print("     taps: by the keypad alone / with the answers")
        for name, part in parts:
            keypad, answers = sum(t[1] for t in part), sum(t[2] for t in part)
            print(f"     {name}: {keypad} / {answers}")
        keypad, answers = sum(t[1] for t in tally), sum(t[2] for t in tally)
        if answers * 4 > keypad * 3:
            problems.append(f"the whole game takes {answers} taps with the answers, "
                            f"{keypad} by the keypad alone")
        return problems

    def builds(self) -> list:
        """Each build offered at Streinght, chosen, makes the hero its button says: the
        Streinght, Agility and Magic of its caption are those of the hero the game placed (its
        event, in arenaState().slots), for each race, a Wizard too."""
        driver = self.driver("desktop")
        problems = []
        for race, hero_class in (("1", "1"), ("2", "3"), ("3", "2")):
            page = self.watched(driver)
            slot = 0
            while True:
                page.play(["1\n", f"{race}\n", f"{hero_class}\n"], end=False)
                page.wait()
                builds = page.js(ANSWERS_JS)["buttons"]
                if slot >= len(builds):
                    break
                answer, caption = builds[slot]
                said = BUILD.fullmatch(caption)
                if said is None or not isinstance(answer, int):
                    problems.append(f"race {race}: a build {caption!r}")
                    break
                driver.find_element("css selector",
                                    f'#answers button[data-answer="{answer}"]').click()
                page.wait()
                hero = page.js("return window.arenaState().slots")[slot]
                made = hero and [hero["streinght"], hero["agility"], hero["magic"]]
                if made != [int(n) for n in said.groups()]:
                    problems.append(f"race {race}, class {hero_class}: {caption!r} made "
                                    f"{hero}")
                slot += 1
            if slot < 2:
                problems.append(f"race {race}: {slot} builds offered")
        return problems

    def keypad_asked_once(self) -> list:
        """The keypad asked for at a question whose answers are buttons is there for that
        question alone: at the next one it goes away (the ask back), whether that question
        was answered by the keypad's keys or by a button; at Streinght, answered by a number,
        it is there unasked."""
        driver = self.driver("phone")
        page = self.watched(driver)
        shown = "return !document.getElementById('keypad').hidden"
        asked = "return !document.getElementById('keypad-ask').hidden"
        problems = []
        # At each question: its kind, whether it is answered by its button (else by the
        # keypad's keys) once the keypad is asked for; None: not asked for, answered by keys.
        for kind, answer, by_button in (("mainMenu", "1", False), ("race", "2", True),
                                        ("class", "3", False), ("streinght", "12", None)):
            page.wait()
            question = page.js("return window.arenaState().question")["kind"]
            if question != kind:
                return problems + [f"at {question}, expected {kind}"]
            if by_button is None:
                if not page.js(shown):
                    problems.append(f"at {kind}, the keypad is not there")
                self.tap_keys(list(answer) + ["Enter"])
                continue
            if page.js(shown) or not page.js(asked):
                problems.append(f"at {kind}, the keypad is there unasked "
                                f"(or its ask is away)")
            harness.tap(driver, '[data-action="keypad"]')
            if not page.js(shown):
                problems.append(f"at {kind}, the keypad asked for is not there")
            if by_button:
                harness.tap(driver, f'#answers button[data-answer="{answer}"]')
            else:
                self.tap_keys(list(answer) + ["Enter"])
        return problems

    def desktop_mouse_and_keys(self) -> list:
        """On a desktop: answers clicked with the mouse leave the focus in the terminal, so
        typed lines go on to the game; an answer chosen from the keyboard (Escape, Tab,
        Enter) types once and gives the focus back to the terminal."""
        page = self.watched(self.driver("desktop"))
        problems = []

        def click(answer: str, last: bool = False) -> None:
            page.wait()
            button = self.driver("desktop").find_element(
                "css selector", f'#answers button[data-answer="{answer}"]')
            ActionChains(self.driver("desktop")).click(button).perform()
            focus = page.js(FOCUS_JS)
            # Exit ends the game, and New game takes the focus.
            if focus != "terminal" and not last:
                problems.append(f"after a click on answer {answer} the focus is on {focus}")

        def keys(*typed: str) -> None:
            page.wait()
            ActionChains(self.driver("desktop")).send_keys(*typed).perform()

        click("2")
        keys("5", Keys.ENTER)
        click("2")
        click("1")
        keys("8", Keys.ENTER)
        keys("2", Keys.ENTER)
        # From the terminal to the first answer, Add Hero, by the keyboard.
        keys(Keys.ESCAPE, Keys.TAB)
        if page.js("return document.activeElement.dataset.answer") != "1":
            problems.append(f"Escape, Tab reach {page.js(FOCUS_JS)}, not the first answer")
        ActionChains(self.driver("desktop")).send_keys(Keys.ENTER).perform()
        page.wait()
        if page.js(FOCUS_JS) != "terminal":
            problems.append(f"after an answer by the keyboard the focus is on {page.js(FOCUS_JS)}")
        keys("1", Keys.ENTER)
        click("3")
        keys("3", Keys.ENTER)
        keys("5", Keys.ENTER)
        click("4", last=True)
        native = harness.native_play(self.game, ["2\n", "5\n", "2\n", "1\n", "8\n", "2\n",
                                                 "1\n", "1\n", "3\n", "3\n", "5\n", "4\n"])
        problems += self.over_problems(page)
        return problems + harness.compare(page.screen(), page.exit_status(), *native)

    def layout(self, name: str, screen: harness.Screen) -> list:
        """At each kind of question the answers are all on the screen, without scrolling,
        none sideways, each at least 44 px tall on touch."""
        driver = self.driver("phone") if screen.mobile else self.driver("desktop")
        if screen.mobile:
            harness.emulate(driver, screen)
        try:
            page = self.watched(driver)
            lines = ["1", "1", "1", "8", "2", "2", "3", "2", "2", "6", "4", "3", "2", "1", "3"]
            seen, problems = set(), []
            for line in lines + ["4"]:
                page.wait()
                kind = page.js("return window.arenaState().question.kind")
                if kind not in seen:
                    seen.add(kind)
                    # What the page lays out at a wait is drawn by the frame after the next.
                    page.frames(3)
                    problems += [f"{name}, {kind}: {p}" for p in self.placed(page, screen.mobile)]
                page.send(line + "\n")
            if seen != {"mainMenu", "race", "class", "streinght", "agility", "slotToChange",
                        "fightMenu", "firstHero", "secondHero", "bonus"}:
                problems.append(f"{name}: asked only {sorted(seen)}")
            page.send(harness.CTRL_D)
            return problems
        finally:
            if screen.mobile:
                harness.emulate(driver, harness.PHONE)

    def placed(self, page: harness.Page, touch: bool) -> list:
        layout = page.js("""
            // Each answer's rectangle, and whether a tap at its middle reaches it (nothing
            // over it, not scrolled out of its box).
            const buttons = Array.from(document.querySelectorAll('#answers button'), (b) => {
                const r = b.getBoundingClientRect();
                const there = document.elementFromPoint((r.left + r.right) / 2,
                                                        (r.top + r.bottom) / 2);
                return [b.dataset.answer, r.left, r.top, r.right, r.bottom,
                        !!there && there.closest('button') === b];
            });
            return {buttons, width: window.innerWidth, height: window.innerHeight,
                    scrollWidth: document.documentElement.scrollWidth, scrollY: window.scrollY};""")
        problems = []
        if layout["scrollWidth"] > layout["width"]:
            problems.append(f"the page is {layout['scrollWidth']} px wide in {layout['width']} px")
        for answer, left, top, right, bottom, reached in layout["buttons"]:
            if (left < 0 or right > layout["width"] or top < 0 or bottom > layout["height"]
                    or not reached):
                problems.append(f"answer {answer} at {left:.0f},{top:.0f}-{right:.0f},"
                                f"{bottom:.0f} in {layout['width']} x {layout['height']}")
            if touch and bottom - top < 44:
                problems.append(f"answer {answer} is {bottom - top:.0f} px tall")
        return problems[:4]

    def screenshots(self, folder: pathlib.Path) -> None:
        """The class question and a bonus, on a desktop and a phone."""
        for moment, lines in (("class", ["1", "1"]), ("bonus", ["1", "1", "1", "8", "2", "1",
                                                                 "3", "1", "6", "4", "3", "2",
                                                                 "1", "2"])):
            for device in ("desktop", "phone"):
                driver = self.driver(device)
                page = harness.Page(driver, self.url)
                page.play([line + "\n" for line in lines], end=False)
                page.wait()
                page.frames(30)
                driver.save_screenshot(str(folder / f"web-answers-{moment}-{device}.png"))

    def tests(self) -> list:
        if self.args.screenshots:
            self.screenshots(pathlib.Path(self.args.screenshots))
            return []
        named = [(f"answers.question.{name}", functools.partial(self.questions, name))
                 for name, _ in QUESTION_SESSIONS]
        named += [(f"answers.taps.{name}", functools.partial(self.taps, plan, bonuses))
                  for name, _, plan, bonuses in TAP_SESSIONS[1:]]
        named += [("answers.tap_counts", self.tap_counts),
                  ("answers.builds", self.builds),
                  ("answers.keypad_asked_once", self.keypad_asked_once),
                  ("answers.desktop_mouse_and_keys", self.desktop_mouse_and_keys)]
        named += [(f"answers.layout.{name}", functools.partial(self.layout, name, screen))
                  for name, screen in (("phone_390x844", harness.PHONE),
                                        ("phone_360x640", harness.SMALL_PHONE),
                                        ("phone_sideways_844x390", harness.SIDEWAYS),
                                        ("desktop_1280x800", harness.DESKTOP))]
        return named


DESKTOP_BROWSER = harness.Browser("desktop", harness.DESKTOP.size)
PHONE_BROWSER = harness.Browser("phone", setup=harness.touch_screen(harness.PHONE))


if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"desktop": DESKTOP_BROWSER, "phone": PHONE_BROWSER},
                       [("--screenshots", {})]))
