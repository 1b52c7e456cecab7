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

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: relay_test.py SITE_DIR NATIVE_GAME CASES_DIR RELAY [--engine E | --engines H,G,W]
       [--only TEXT]"""

import asyncio
import json
import sys

import websockets

import harness
from support.relay import Relay

ROOM = "#room"
MASK = "*"

# The host's lines before the fight: two Human Wariors (both asked in the direct exchange,
# the first hero first), the fight menu, a fight of slots 1 and 2.
SETUP = ["1", "1", "1", "12", "4", "1", "1", "1", "12", "4", "3", "2", "1", "2"]


def room_state(page) -> dict:
    return page.js("""
        const box = document.querySelector(arguments[0]);
        const status = document.getElementById('room-status');
        return {role: box.dataset.role, turn: box.dataset.turn,
                canType: box.dataset.canType === 'true',
                status: status.hidden ? '' : status.textContent,
                waiting: window.arenaWaiting, over: window.arenaExitStatus,
                question: window.arenaState().question};""", ROOM)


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
                while True:
                    reply = json.loads(await asyncio.wait_for(socket.recv(), 60))
                    if reply["t"] != "peers":
                        break
                if reply["t"] != "error":
                    problems.append(f"{text!r} was answered with {reply}")
        return problems
    return asyncio.run(run())


def whole_game(context, browsers, relay_program) -> list:
    relay = Relay(program=relay_program)
    try:
        return play(context, browsers, relay)
    finally:
        relay.stop()


def play(context, browsers, relay) -> list:
    problems = []
    url = f"{context.url}?relay={relay.url}"
    host = harness.Page(browsers[0].driver, url)
    host.wait()
    host.driver.find_element("css selector", '[data-action="play-friend"]').click()
    link = harness.wait_until(lambda: host.js("return window.arenaRoomLink()"),
                              "the room's link", host.seen)
    if "relay=" not in link or "room=" not in link:
        problems.append(f"the link {link!r}")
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
        if turn == "guest" and held is not None:
            held_waits += 1
            said = room_state(guest)["status"]
            if not said.startswith("Your turn"):
                problems.append(f"the guest's screen says {said!r} on its turn")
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


def tests(args, context):
    browsers = [BROWSERS[0], BROWSERS[1], BROWSERS[2]]
    engines = args.engines.split(",") if args.engines else [context.engine] * 3
    if len(engines) != 3 or not set(engines) <= set(harness.ENGINES):
        raise SystemExit(f"--engines: three of {', '.join(harness.ENGINES)}, not {args.engines!r}")
    for browser, engine in zip(browsers, engines):
        browser.engine = engine
    yield f"two browsers and a watcher through the relay ({', '.join(engines)})", \
        lambda: whole_game(context, browsers, args.relay)


BROWSERS = [harness.Browser("host"), harness.Browser("guest"), harness.Browser("watcher")]

if __name__ == "__main__":
    sys.exit(harness.main(__doc__, BROWSERS, tests, extra=[
        ("relay", {}),
        ("--engines", {"default": "", "help": "the host's, the guest's and the watcher's "
                       "engines, HOST,GUEST,WATCHER (by default --engine's for all three)"})]))
