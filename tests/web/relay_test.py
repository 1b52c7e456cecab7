#!/usr/bin/python3
"""Two browsers and a watcher playing one game through relay/arena-relay (Selenium; each of
them in the run's engine, or in the engines --engines names, one of them host and guest in two
engines; the relay on 127.0.0.1 on a free port, started and stopped here).

- A whole game: the host builds two Wariors and makes them fight, the guest answers the second
  hero's bonus; at every wait the host's, the guest's and the watcher's screens are the same
  and say whose turn it is; the end is the native game's transcript of the room's lines, with
  its exit status.
- The hidden answer: while the guest answers an exchange the host has answered, the guest's
  and the watcher's screens show the host's answer masked, and the page holds it nowhere.
- The other's controls are idle: keys typed on the screen whose turn it is not reach no game.
- A reload mid-fight of the guest (at the hidden answer) and of the host: each is back at the
  same question, the same screen.
- Hostile messages to the relay (markup, escapes, a line out of turn): refused, nothing of
  them on any screen, the game plays on.
- The same game through the balancer in front of three relays sharing Redis, two of them
  killed mid-fight: the screens join again on the third, and the game ends the same.

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: relay_test.py SITE_DIR NATIVE_GAME CASES_DIR RELAY [--engine E | --engines H,G,W]
       [--only TEXT]"""

import asyncio
import json
import pathlib
import sys
import threading
import time

import websockets

import harness
from support.relay import Relay

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "relay"))
import arena_many  # noqa: E402

ROOM = "#room"
MASK = "*"

# The host's lines before the fight: two Human Wariors (both asked in the direct exchange,
# the first hero first), the fight menu, a fight of slots 1 and 2.
SETUP = ["1", "1", "1", "12", "4", "1", "1", "1", "12", "4", "3", "2", "1", "2"]


TOGGLE = '[data-action="versus-computer"]'
CODE = "AbCdEfGhIjKlMnOpQrStUv"


def room_state(page) -> dict:
    return page.js("""
        const box = document.querySelector(arguments[0]);
        const status = document.getElementById('room-status');
        const answers = document.getElementById('answers');
        const shown = (e) => e !== null && e.getClientRects().length > 0;
        return {role: box.dataset.role, turn: box.dataset.turn,
                canType: box.dataset.canType === 'true',
                status: status.hidden ? '' : status.textContent,
                waiting: window.arenaWaiting, over: window.arenaExitStatus,
                question: window.arenaState().question,
                who: document.getElementById('versus-who').textContent,
                toggle: shown(document.querySelector(arguments[1])),
                versus: window.arenaVersus().on,
                caption: answers.hidden ? '' : answers.querySelector('.answers-caption').textContent,
                live: [...answers.querySelectorAll('button')].filter(
                    (b) => shown(b) && !b.disabled).length,
                room: window.arenaRoom ? window.arenaRoom() : {status: status.textContent},
                lines: window.arenaLines().length};""", ROOM, TOGGLE)


def masked(screen: str, answer: str) -> str | None:
    """The screen with the last answer typed on it masked, as another screen shows it while
    it is held: the answer stands at the end of the line before the last (None while the
    screen is not there yet: its game has not taken the answer)."""
    lines = screen.split("\n")
    if len(lines) < 2 or not lines[-2].endswith(":" + answer):
        return None
    lines[-2] = lines[-2][: -len(answer)] + MASK * len(answer)
    return "\n".join(lines)


class Table:
    """The three screens of one room, and the waits that hold them to each other."""

    def __init__(self, host, guest, watcher):
        self.pages = {"host": host, "guest": guest, "watcher": watcher}

    def seen(self):
        return {role: (room_state(p), p.screen()[-200:]) for role, p in self.pages.items()}

    def at_wait(self, held: str | None = None) -> tuple:
        """Once every screen waits on the same question with the same words (the guest's and
        the watcher's with the held answer masked): (whose turn, the host's screen)."""
        def same():
            states = {role: room_state(p) for role, p in self.pages.items()}
            if not all(s["waiting"] or s["over"] is not None for s in states.values()):
                return None
            turns = {s["turn"] for s in states.values()}
            if len(turns) != 1:
                return None
            screens = {role: p.screen() for role, p in self.pages.items()}
            host = screens["host"]
            others = masked(host, held) if held is not None else host
            if others is None or screens["guest"] != others or screens["watcher"] != others:
                return None
            turn = turns.pop()
            # Only the one whose turn it is may type, once the relay agrees.
            can = {role: s["canType"] for role, s in states.items()}
            if turn in ("host", "guest") and can != {r: r == turn for r in can}:
                return None
            return turn, host, states
        return harness.wait_until(same, "the three screens at the same wait", self.seen)

    def answer(self, role: str, text: str) -> None:
        """Types the answer on the player's screen, and waits until its game has taken it (or,
        for an answer that waits on a held one, the room's lines): the next wait is then the
        next question's, never this one's again."""
        page = self.pages[role]
        before = page.js("return window.arenaLines().length")
        page.js("window.arenaType(arguments[0])", text + "\r")
        harness.wait_until(lambda: page.js("return window.arenaLines().length") > before,
                           f"the {role}'s answer {text!r} taken", self.seen)


def hostile(relay_url: str, code: str) -> list:
    """A script of its own joins the room (a watcher) and sends what no page would: each must
    be refused."""
    async def run():
        problems = []
        async with websockets.connect(relay_url) as socket:
            await socket.send(json.dumps({"t": "join", "room": code}))
            welcome = json.loads(await socket.recv())
            n = len(welcome["lines"])
            for text in ["<img src=x onerror=alert(1)>\n", "\x1b[2J\x1b[31mYOU LOST\n", "4\n"]:
                await socket.send(json.dumps({"t": "line", "n": n, "text": text}))
                # The room's news (others joining, whose turn, the players' own lines) may
                # come first; the script's line must be refused, never played.
                while True:
                    reply = json.loads(await asyncio.wait_for(socket.recv(), 60))
                    if reply["t"] == "error":
                        break
                    if reply["t"] == "lines" and text in reply.get("lines", []):
                        problems.append(f"{text!r} was played: {reply}")
                        break
        return problems
    return asyncio.run(run())


# Who plays which hero, as each screen says it beside the fight: before the fight, in it.
WHO = {
    "host": ("You play the first hero of each fight; your friend plays the second.",
             "You play slot 1; your friend plays slot 2."),
    "guest": ("Your friend plays the first hero of each fight; you play the second.",
              "Your friend plays slot 1; you play slot 2."),
    "watcher": ("You are watching: the host plays the first hero of each fight, the guest "
                "the second.", "You are watching: the host plays slot 1, the guest slot 2."),
}
# The fight strip's names of the fighters, on each screen.
NAMES = {"host": ("(you)", "(your friend)"), "guest": ("(your friend)", "(you)"),
         "watcher": ("(the host)", "(the guest)")}


def words_of_the_room(table, in_fight: bool) -> list:
    """Each screen says who plays which hero truly; the computer's toggle is offered on none,
    and the computer plays nobody (whatever a screen chose for a game alone); a watcher has no
    answer to tap."""
    problems = []
    for role, page in table.pages.items():
        s = room_state(page)
        if s["who"] != WHO[role][in_fight]:
            problems.append(f"{role} says {s['who']!r}")
        if s["toggle"] or s["versus"]:
            problems.append(f"{role}: the computer's toggle shown {s['toggle']}, on {s['versus']}")
        if role == "watcher" and s["live"]:
            problems.append(f"the watcher has {s['live']} answers to tap")
        if in_fight:
            # (Drawn at the page's next frame.)
            strip = harness.wait_until(
                lambda p=page: p.js("return [...document.querySelectorAll('#fight .who')]"
                                    ".map((e) => e.textContent)"), "the board's fighters",
                page.seen)
            if [name.split(" ", 2)[-1] for name in strip] != list(NAMES[role]):
                problems.append(f"{role}'s board names the fighters {strip}")
    return problems


def computer_chosen(page) -> None:
    """The computer's toggle on, for this tab's games alone (kept in its session: on already
    for a tab that played a case before)."""
    if not page.js("return window.arenaVersus().on"):
        page.driver.find_element("css selector", TOGGLE).click()
    harness.wait_until(lambda: page.js("return window.arenaVersus().on"), "the toggle on",
                       page.seen)


def with_relay(program: str, test) -> list:
    """test(relay) against a relay of its own, started for it and stopped after it."""
    relay = Relay(program=program)
    try:
        return test(relay)
    finally:
        relay.stop()


def through_many(context, browsers) -> list:
    """The same game through the balancer in front of three relays sharing Redis
    (relay/arena_many.py), two of the relays killed mid-fight: their screens join again
    through the balancer, on the third."""
    many = arena_many.Many(relays=3).start()

    def kill():
        many.kill(0)
        many.kill(1)
        # Every screen back, on the third relay, before the game goes on (a line typed while
        # a page has no connection is not the relay's to keep).
        harness.wait_until(lambda: many.balancer.states("scur").get("r3") == "3",
                           "the three screens on the third relay",
                           lambda: many.balancer.states("scur"))
    try:
        return play(context, browsers, many, at_bonus=kill)
    finally:
        many.stop()


def play(context, browsers, relay, at_bonus=None) -> list:
    """at_bonus, if given, is called once the fight's second bonus is answered."""
    problems = []
    url = f"{context.url}?relay={relay.url}"
    host = harness.Page(browsers[0].driver, url)
    host.wait()
    # The host and the guest played against the computer alone before.
    computer_chosen(host)
    host.driver.find_element("css selector", '[data-action="play-friend"]').click()
    link = harness.wait_until(lambda: host.js("return window.arenaRoomLink()"),
                              "the room's link", host.seen)
    if "relay=" not in link or "room=" not in link:
        problems.append(f"the link {link!r}")
    guest = harness.Page(browsers[1].driver, url)
    guest.wait()
    computer_chosen(guest)
    guest = harness.Page(browsers[1].driver, link)
    watcher = harness.Page(browsers[2].driver, link)
    table = Table(host, guest, watcher)
    roles = {role: harness.wait_until(lambda p=p: room_state(p)["role"], "a role", p.seen)
             for role, p in table.pages.items()}
    if roles != {"host": "host", "guest": "guest", "watcher": "watcher"}:
        problems.append(f"roles {roles}")

    lines = []
    for text in SETUP:
        turn, _, states = table.at_wait()
        if turn != "host":
            return problems + [f"the guest's turn at {states}"]
        if not lines:
            # Keys on the screen whose turn it is not reach no game.
            before = guest.screen()
            guest.js("window.arenaType('3\\r')")
            guest.send("2\n")
            if guest.screen() != before or table.at_wait()[1] != host.screen():
                problems.append("keys typed on the guest's screen reached the game")
            said = {r: room_state(p)["status"] for r, p in table.pages.items()}
            if not (said["host"].startswith("Your turn") and
                    said["guest"].startswith("Your friend's turn") and
                    said["watcher"].startswith("The host's turn")):
                problems.append(f"whose turn, as said: {said}")
            problems += words_of_the_room(table, False)
        table.answer("host", text)
        lines.append(text)

    # The fight: the host answers the first hero, the guest the second.
    held = None
    answers = {"host": ["4", "0", "4", "5"], "guest": ["0", "4", "4", "9"]}
    bonus = 0
    reloaded = set()
    held_waits = 0
    while True:
        turn, screen, states = table.at_wait(held)
        question = states["host"]["question"]
        if question is None or question["kind"] != "bonus":
            break
        if bonus == 0:
            problems += words_of_the_room(table, True)
        if turn == "guest" and held is not None:
            held_waits += 1
            said = room_state(guest)["status"]
            if not said.startswith("Your turn"):
                problems.append(f"the guest's screen says {said!r} on its turn")
            for role in ("guest", "watcher"):
                if f"{MASK} stands for" not in room_state(table.pages[role])["status"]:
                    problems.append(f"the {role}'s screen does not say what {MASK} is")
            if held_waits == 1:
                # A number the game would refuse (and ask again, showing the host's answer):
                # refused on the page, said why, and the host's answer stays hidden.
                guest.send("99999999999\n")
                said = harness.wait_until(
                    lambda: "Only a number" in room_state(guest)["status"] and
                    room_state(guest)["status"], "the number refused", guest.seen)
                guest.send("\x7f" * 11)
                if table.at_wait(held)[0] != "guest" or "-2147483648" not in said:
                    problems.append(f"99999999999 at the held answer: {said!r}")
            if "guest" not in reloaded:
                # Reloaded at the hidden answer: back at the same question, still masked.
                reloaded.add("guest")
                guest.driver.refresh()
                table.pages["guest"] = guest = harness.Page(guest.driver)
                continue
        if turn == "host" and bonus >= 4 and "host" not in reloaded:
            reloaded.add("host")
            host.driver.refresh()
            table.pages["host"] = host = harness.Page(host.driver)
            continue
        expected = "host" if question["slot"] == 1 else "guest"
        if turn != expected:
            problems.append(f"{turn}'s turn at the bonus of slot {question['slot']}")
        text = answers[turn][bonus % 4]
        table.answer(turn, text)
        lines.append(text)
        bonus += 1
        held = text if turn == "host" else None
        if bonus == 3:
            problems += hostile(relay.url, link.split("room=")[1].split("&")[0])
        if bonus == 2 and at_bonus is not None:
            at_bonus()

    if reloaded != {"host", "guest"}:
        problems.append(f"reloaded only {reloaded}")
    if bonus < 4 or held_waits < 2:
        problems.append(f"only {bonus} bonus answers, {held_waits} of them held")
    # The game to its end: the list, then Exit.
    for text in ["3", "1", "4"]:
        table.at_wait()
        table.answer("host", text)
        lines.append(text)
    turn, screen, states = table.at_wait()
    if turn != "over":
        problems.append(f"after Exit: {turn}")
    native, status = harness.native_play(context.game, [t + "\n" for t in lines])
    for role, page in table.pages.items():
        problems += [f"{role}: {p}" for p in harness.compare(page.screen(), page.exit_status(),
                                                             native, status)]
    if "onerror" in screen or "YOU LOST" in screen:
        problems.append("a hostile line reached a screen")
    return problems


def open_room(context, relay, host_driver, others) -> tuple:
    """The host's page opens a room; each other driver opens its link: (link, pages)."""
    host = harness.Page(host_driver, f"{context.url}?relay={relay.url}")
    host.wait()
    host.driver.find_element("css selector", '[data-action="play-friend"]').click()
    link = harness.wait_until(lambda: host.js("return window.arenaRoomLink()"),
                              "the room's link", host.seen)
    pages = [host] + [harness.Page(driver, link) for driver in others]
    for page in pages:
        harness.wait_until(lambda p=page: room_state(p)["role"], "a role", page.seen)
    return link, pages


def at_line(page, n: int) -> dict:
    """Once this screen's own game waits on the room's line n: its room's wait {n, who}."""
    return harness.wait_until(
        lambda: (lambda s: s["room"]["wait"] if s["waiting"] and s["room"].get("wait") and
                 s["room"]["wait"]["n"] == n else None)(room_state(page)),
        f"the game at line {n}", page.seen)


def all_typed(page, count: int) -> list:
    """Once the room has count lines from this screen, or its player could type and nothing
    of theirs waits (then what was typed ahead was dropped): the problems."""
    state = harness.wait_until(
        lambda: (lambda s: s if s["lines"] >= count or (s["canType"] and s["lines"] < count)
                 else None)(room_state(page)), f"{count} lines", page.seen)
    return [] if state["lines"] == count else [
        f"typed ahead, {state['lines']} lines of {count} arrived"]


def typed_at_full_speed(context, browsers, relay) -> list:
    """The host types the heroes ahead in one go, a build tapped in the middle, and the
    friend's answers come by the friend's keyboard the moment its own game asks, before the
    relay's turn: every line arrives in order, and every screen ends as the native game."""
    link, pages = open_room(context, relay, browsers[0].driver,
                            [browsers[1].driver, browsers[2].driver])
    host, guest, watcher = pages
    table = Table(host, guest, watcher)
    table.at_wait()
    host.js("window.arenaType('1\\r1\\r1\\r')")
    harness.wait_until(lambda: host.js(
        "return document.querySelector('#answers button[data-build=\"balanced\"]')")
        and room_state(host)["waiting"], "the builds", host.seen)
    host.driver.find_element("css selector", '#answers button[data-build="balanced"]').click()
    host.js("window.arenaType('1\\r1\\r1\\r12\\r4\\r3\\r2\\r1\\r2\\r')")
    lines = ["1", "1", "1", "8", "8"] + SETUP[5:]
    problems = all_typed(host, len(lines))
    if problems:
        return problems
    slot = host.js("return window.arenaState().slots[0]")
    if (slot["streinght"], slot["agility"]) != (8, 8):
        problems.append(f"the build made {slot}")
    answers = {"host": ["4", "0", "4", "0"], "guest": ["0", "4", "-1", "4"]}
    n = len(lines)
    while True:
        wait = at_line(host, n)
        question = room_state(host)["question"]
        if question is None or question["kind"] != "bonus":
            break
        text = answers[wait["who"]][n % 4]
        if wait["who"] == "host":
            host.js("window.arenaType(arguments[0])", text + "\r")
        else:
            at_line(guest, n)
            guest.send(text + "\n")
        lines.append(text)
        n += 1
    table.at_wait()
    # The end typed ahead: the list, Exit.
    host.js("window.arenaType('3\\r1\\r4\\r')")
    lines += ["3", "1", "4"]
    problems += all_typed(host, len(lines))
    turn, screen, _ = table.at_wait()
    native, status = harness.native_play(context.game, [t + "\n" for t in lines])
    for role, page in table.pages.items():
        problems += [f"{role}: {p}" for p in harness.compare(page.screen(), page.exit_status(),
                                                             native, status)]
    return problems


def keys_in_a_room(context, browsers, relay) -> list:
    """Enter on an empty line and a minus sign alone send nothing and say why; a number
    beyond the game's range neither. The guest's room opened in a second tab of the guest's
    browser: the first tab says so, takes no key and tries no more; the second plays on."""
    link, (host, guest) = open_room(context, relay, browsers[0].driver, [browsers[1].driver])
    problems = []

    def refused(page, keys, words):
        before, count = page.screen(), room_state(page)["lines"]
        page.send(keys)
        said = harness.wait_until(lambda: words in room_state(page)["status"] and
                                  room_state(page)["status"], f"{words!r} said", page.seen)
        if room_state(page)["lines"] != count or not page.screen().startswith(before.rstrip()):
            problems.append(f"{keys!r} sent, or the screen moved: {said!r}")
        page.send("\x7f" * len(keys))

    at_line(host, 0)
    harness.wait_until(lambda: room_state(host)["canType"], "the host's turn", host.seen)
    refused(host, "\n", "Type a number, then Enter.")
    refused(host, "-\n", "Only a number from -2147483648 to 2147483647")
    refused(host, "2147483648\n", "Only a number from -2147483648 to 2147483647")
    # The minus sign in a number is the game's: -1 is no action, and asked again.
    host.send("-1\n")
    played = ["-1"] + SETUP + ["4"]
    host.js("window.arenaType(arguments[0])", "".join(t + "\r" for t in played[1:]))
    at_line(guest, len(played))
    harness.wait_until(lambda: room_state(guest)["canType"], "the guest's turn", guest.seen)
    refused(guest, "\n", "Type a number, then Enter.")
    refused(guest, "-\n", "Only a number")
    # The same room in a second tab of the guest's browser.
    driver = browsers[1].driver
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    second = harness.Page(driver, link, keep=True)
    harness.wait_until(lambda: room_state(second)["canType"], "the second tab's turn",
                       second.seen)
    driver.switch_to.window(first)
    state = harness.wait_until(lambda: (lambda s: s if s["room"].get("ended") else None)(
        room_state(guest)), "the first tab told", guest.seen)
    before = guest.screen()
    guest.send("0\n")
    after = room_state(guest)
    if guest.screen() != before or "another tab" not in state["status"] or \
            after["room"]["connects"] != 1 or "Not sent" not in after["caption"]:
        problems.append(f"the first tab after the second: {after}")
    driver.switch_to.window(driver.window_handles[-1])
    second.send("0\n")
    played.append("0")
    at_line(host, len(played))
    native, _ = harness.native_play(context.game, [t + "\n" for t in played])
    for name, page in (("host", host), ("second tab", second)):
        if not native.startswith(page.screen()):
            problems.append(f"{name}'s screen ends {page.screen()[-100:]!r}")
    driver.close()
    driver.switch_to.window(first)
    return problems


# The rectangles of elements (null where none is drawn), against the window, at one moment.
PLACES_JS = """
return arguments[0].map((s) => {
    const e = document.querySelector(s);
    const r = e && e.getClientRects().length ? e.getBoundingClientRect() : null;
    return r && {top: r.top, bottom: r.bottom, left: r.left, right: r.right,
                 inView: r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight &&
                         r.right <= innerWidth};
});"""


def in_view(page, selectors: list, when: str) -> list:
    places = page.js(PLACES_JS, selectors)
    return [f"{when}: {s} at {p}" for s, p in zip(selectors, places)
            if p is None or not p["inView"]]


def room_on_a_phone(context, relay, screen, guest_browser) -> list:
    """On each phone, by a finger: Play a friend and the computer's toggle in view as the
    page opens; the room's status, its link and Copy link in view at once after Play a
    friend; and at the friend's turn, whose turn it is said in the answers' own box, in view,
    with the answers idle."""
    browser = harness.Browser(f"room-{screen.name}", setup=harness.touch_screen(screen))
    problems = []
    try:
        host = harness.Page(browser.driver, f"{context.url}?relay={relay.url}")
        host.wait()
        problems += in_view(host, ['[data-action="play-friend"]', TOGGLE], screen.name)
        harness.tap(host.driver, '[data-action="play-friend"]')
        link = harness.wait_until(lambda: host.js("return window.arenaRoomLink()"),
                                  "the room's link", host.seen)
        host.frames(2)
        problems += in_view(host, ["#room-status", "#room-link", '[data-action="room-copy"]'],
                            f"{screen.name}, the room opened")
        guest = harness.Page(guest_browser.driver, link)
        harness.wait_until(lambda: room_state(guest)["role"] == "guest", "the guest",
                           guest.seen)
        host.js("window.arenaType(arguments[0])", "".join(t + "\r" for t in SETUP + ["4"]))
        at_line(host, len(SETUP) + 1)
        host.frames(2)
        state = room_state(host)
        if not state["caption"].startswith("Your friend's turn") or state["live"]:
            problems.append(f"{screen.name}, the friend's turn: {state['caption']!r}, "
                            f"{state['live']} answers live")
        problems += in_view(host, ["#answers .answers-caption"],
                            f"{screen.name}, the friend's turn")
        # The same phone as a watcher of the room (the host's key forgotten): no control that
        # would do nothing.
        host.js("localStorage.clear()")
        watcher = harness.Page(browser.driver, link)
        harness.wait_until(lambda: room_state(watcher)["role"] == "watcher" and
                           room_state(watcher)["waiting"], "the watcher", watcher.seen)
        watcher.frames(2)
        shown = watcher.js("""return ['#end-ask', '#keypad', '#keypad-ask',
            '[data-action="undo"]', '#answers button', '[data-action="versus-computer"]',
            '[data-action="play-friend"]'].filter((s) => [...document.querySelectorAll(s)]
                .some((e) => e.getClientRects().length > 0))""")
        if shown:
            problems.append(f"{screen.name}: the watcher is offered {shown}")
        if not room_state(watcher)["caption"].startswith("You are watching."):
            problems.append(f"{screen.name}: the watcher's answers say "
                            f"{room_state(watcher)['caption']!r}")
    finally:
        browser.quit()
    return problems


class FakeRelay:
    """A relay of the test's own, on 127.0.0.1 on a free port, in a thread of this process:
    each connection is played by script(relay, socket, index), which speaks the protocol as a
    hostile or a failing relay would. times: when each connection came (monotonic s);
    received: every message a page sent."""

    def __init__(self, script):
        self.script, self.times, self.received = script, [], []
        self.loop = asyncio.new_event_loop()
        ready = threading.Event()

        async def start():
            self.server = await websockets.serve(self.connection, "127.0.0.1", 0)
            self.url = f"ws://127.0.0.1:{self.server.sockets[0].getsockname()[1]}"
            ready.set()

        def run():
            asyncio.set_event_loop(self.loop)
            self.loop.run_until_complete(start())
            self.loop.run_forever()
        self.thread = threading.Thread(target=run, daemon=True)
        self.thread.start()
        if not ready.wait(harness.TIMEOUT):
            raise AssertionError("the test's relay did not start")

    async def connection(self, socket, path=None):
        index = len(self.times)
        self.times.append(time.monotonic())
        try:
            await self.script(self, socket, index)
            await socket.wait_closed()
        except websockets.ConnectionClosed:
            pass

    async def next(self, socket) -> dict:
        message = json.loads(await socket.recv())
        self.received.append(message)
        return message

    def page(self, context, driver, keep=False) -> harness.Page:
        return harness.Page(driver, f"{context.url}?relay={self.url}&room={CODE}", keep=keep)

    def stop(self):
        async def close():
            self.server.close()
            await self.server.wait_closed()
        asyncio.run_coroutine_threadsafe(close(), self.loop).result(harness.TIMEOUT)
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(harness.TIMEOUT)


def welcome(role: str, lines: list, **extra) -> str:
    return json.dumps({"t": "welcome", "room": CODE, "role": role,
                       "key": None if role == "watcher" else "K" * 22,
                       "lines": [line + "\n" for line in lines], "held": None, "turn": None,
                       **extra})


def with_fake_relay(script, test):
    relay = FakeRelay(script)
    try:
        return test(relay)
    finally:
        relay.stop()


def own_game_first(context, driver) -> list:
    """The player's own game, a few lines in, before the room's link is opened in this tab."""
    page = harness.Page(driver, context.url)
    page.play(["1\n", "2\n", "1\n"], end=False)
    page.wait()
    return page.js("return window.arenaLines()")


def host_claims_the_guests_question(context, driver) -> list:
    """A host's page (a script) names the guest's bonus its own and answers it: the guest's
    page plays not that line, keeps its question and says why; its keys go nowhere."""
    lines = SETUP + ["4"]

    async def script(relay, socket, index):
        await relay.next(socket)
        await socket.send(welcome("guest", lines, turn={"n": 15, "who": "host"}))
        await socket.send(json.dumps({"t": "peers", "host": True, "guest": True, "watchers": 0}))
        await socket.send(json.dumps({"t": "lines", "n": 15, "lines": ["0\n"]}))
        async for message in socket:
            relay.received.append(json.loads(message))

    def test(relay):
        guest = relay.page(context, driver)
        seen = harness.wait_until(
            lambda: (lambda s: s if s["waiting"] and s["room"].get("claimed") is not None and
                     "not played" in s["room"]["status"] else None)(room_state(guest)),
            "the claim seen", guest.seen)
        guest.send("4\n")
        problems = []
        native, _ = harness.native_play(context.game, [t + "\n" for t in lines])
        screen = guest.screen()
        if not native.startswith(screen) or not screen.endswith("Defence) :"):
            problems.append(f"the guest's screen ends {screen[-120:]!r}")
        if seen["lines"] != 15 or seen["room"].get("claimed") != 15 or seen["canType"]:
            problems.append(f"the guest's page: {seen}")
        sent = [m for m in relay.received if m.get("t") == "line"]
        if sent:
            problems.append(f"the guest's page sent {sent}")
        if "Not sent" not in room_state(guest)["caption"]:
            problems.append(f"keys typed then: {room_state(guest)['caption']!r}")
        return problems
    return with_fake_relay(script, test)


def room_gone(context, driver) -> list:
    """The relay restarts and has lost the room: the page says so once, tries no more, and
    offers the player's own game, kept as it was, and a new room."""
    own = own_game_first(context, driver)

    async def script(relay, socket, index):
        await relay.next(socket)
        if index == 0:
            await socket.send(welcome("guest", ["1"]))
            await socket.close(1011)
        else:
            await socket.send(json.dumps({"t": "error", "why": "no such room"}))

    def test(relay):
        page = relay.page(context, driver, keep=True)
        state = harness.wait_until(
            lambda: (lambda s: s if s["room"].get("ended") or len(relay.times) > 2
                     else None)(room_state(page)), "the room's end", page.seen)
        problems = []
        if len(relay.times) != 2 or "gone" not in (state["room"].get("ended") or ""):
            problems.append(f"after the room was lost: {state['room']}, "
                            f"{len(relay.times)} connections")
        offered = page.js("""return ['[data-action="own-game"]', '[data-action="play-friend"]']
            .map((s) => document.querySelector(s).getClientRects().length > 0)""")
        if offered != [True, True]:
            problems.append(f"My game and Play a friend shown: {offered}")
        page.driver.find_element("css selector", '[data-action="own-game"]').click()
        harness.wait_until(lambda: page.js("return window.arenaLines()") == own and page.wait(),
                           "the player's own game back", page.seen)
        if "room=" in page.js("return location.href") or room_state(page)["room"].get("role"):
            problems.append("still in the room after My game")
        return problems
    return with_fake_relay(script, test)


def idle_end(context, driver) -> list:
    """A room ended for idleness says the relay's own limit."""
    async def script(relay, socket, index):
        await relay.next(socket)
        await socket.send(welcome("host", [], idle=12, turn={"n": 0, "who": "host"}))
        await socket.close(4000)

    def test(relay):
        page = relay.page(context, driver)
        state = harness.wait_until(lambda: (lambda s: s if "ended" in s["status"] else None)(
            room_state(page)), "the room's end", page.seen)
        page.send("1\n")
        problems = []
        if "nobody played in it for 12 s" not in state["status"]:
            problems.append(f"the room's end said {state['status']!r}")
        if room_state(page)["lines"] != 0 or "Not sent" not in room_state(page)["caption"]:
            problems.append(f"keys after the end: {room_state(page)}")
        return problems
    return with_fake_relay(script, test)


def waits_grow(context, driver) -> list:
    """A relay that takes each connection and drops it at once: the page tries again after
    1 s, then 2, then 4 (each wait at least that long), never starting again from 1."""
    async def script(relay, socket, index):
        await relay.next(socket)
        await socket.close(1011)

    def test(relay):
        page = relay.page(context, driver)
        harness.wait_until(lambda: len(relay.times) >= 4, "four connections", page.seen)
        gaps = [b - a for a, b in zip(relay.times, relay.times[1:])][:3]
        if any(gap < 0.9 * 2 ** i for i, gap in enumerate(gaps)):
            return [f"the waits between connections {[round(g, 2) for g in gaps]} s"]
        return []
    return with_fake_relay(script, test)


def tests(args, context):
    browsers = [BROWSERS[0], BROWSERS[1], BROWSERS[2]]
    engines = args.engines.split(",") if args.engines else [context.engine] * 3
    if len(engines) != 3 or not set(engines) <= set(harness.ENGINES):
        raise SystemExit(f"--engines: three of {', '.join(harness.ENGINES)}, not {args.engines!r}")
    for browser, engine in zip(browsers, engines):
        browser.engine = engine
    yield f"two browsers and a watcher through the relay ({', '.join(engines)})", \
        lambda: with_relay(args.relay, lambda relay: play(context, browsers, relay))
    yield "typed at full speed, a build among it, and the friend's keys", \
        lambda: with_relay(args.relay,
                           lambda relay: typed_at_full_speed(context, browsers, relay))
    yield "keys in a room: Enter alone, a minus sign, a second tab", \
        lambda: with_relay(args.relay, lambda relay: keys_in_a_room(context, browsers, relay))
    yield "the room on a phone: its controls and news in view", \
        lambda: with_relay(args.relay, lambda relay: [
            p for screen in harness.PHONES
            for p in room_on_a_phone(context, relay, screen, BROWSERS[1])])
    yield "hostile: a host's page claims the guest's question", \
        lambda: host_claims_the_guests_question(context, BROWSERS[1].driver)
    yield "a room gone: said, no more tries, the player's own game back", \
        lambda: room_gone(context, BROWSERS[1].driver)
    yield "a room ended idle says the relay's limit", \
        lambda: idle_end(context, BROWSERS[0].driver)
    yield "a lost room tried again after 1, 2, 4 s", \
        lambda: waits_grow(context, BROWSERS[2].driver)
    if len(set(engines)) == 1:
        # Once, in the run of one engine: the balancer's part is the same in every engine.
        yield f"two browsers and a watcher through the balancer, two of three relays killed " \
            f"mid-fight ({engines[0]})", lambda: through_many(context, browsers)


BROWSERS = [harness.Browser("host"), harness.Browser("guest"), harness.Browser("watcher")]

if __name__ == "__main__":
    sys.exit(harness.main(__doc__, BROWSERS, tests, extra=[
        ("relay", {}),
        ("--engines", {"default": "", "help": "the host's, the guest's and the watcher's "
                       "engines, HOST,GUEST,WATCHER (by default --engine's for all three)"})]))
