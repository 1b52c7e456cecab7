#!/usr/bin/python3
"""The kept game of the web page, in Chromium, WebKit or Firefox (Selenium, --engine): a game
that is never lost, its undo and its link, and the site as an app that opens offline.

- Reloads at several waits of several sessions: the game comes back on the same screen, and
  the rest of the session ends on the native game's screen with its exit status.
- The Rules page and its link back, the browser's Back (over HTTP and from file://), a new
  tab (the game played last), two tabs each with a game of its own.
- Undo mid-game, after Exit, after the end of input, and again and again back to the start:
  each time the native game's screen at that point, and the board's state.
- A shared link opened in a second browser profile: the same screen, and the rest of the
  session to the native game's end. A table of hostile links: each a new game and a notice.
- Storage that throws (its methods replaced before the page loads) or is full: the game plays
  on unkept, and the page says so once.
- The service worker: offline through the DevTools protocol after a first visit, the page
  opens and plays; a newly published site, its page and its scripts, is taken at the next
  load; no installability error.
- A 300-fight game restored: its time is reported (a benchmark, not a timed test).

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: kept_test.py SITE_DIR NATIVE_GAME CASES_DIR [--only TEXT]"""

import functools
import hashlib
import json
import pathlib
import re
import shutil
import sys
import tempfile

import harness
from support import terminal

UNDO = '[data-action="undo"]'

# Sessions reloaded, and after how many of their lines (the last: the game is over).
RELOADS = [
    ("long_session", (1, 7, 19)),
    ("both_fall_second_wins", (3, 14)),
    ("worked_example_attack", (5, 100)),
    ("bad_answers_in_creation", (2, 6)),
    ("exit_first", (0, 1)),
]

# Sessions whose every line is taken back, one at a time, at waits along the way.
UNDO_SESSIONS = ["long_session", "refused_pairs", "end_of_input_in_fight"]


def native_at(game: str, chunks: list) -> tuple:
    """The native game's screen once it has taken chunks and waits again (or has ended), and
    whether it waits."""
    t = terminal.Terminal(game, echo=False)
    try:
        waits = t.wait_until_waiting()
        for keys in chunks:
            if not waits:
                break
            t.type(keys.encode())
            waits = t.wait_until_waiting()
        screen = terminal.screen_text(t.shown().decode("utf-8", "replace"))
    finally:
        t.kill()
    return "\n".join(line.expandtabs(8) for line in screen.split("\n")), waits


def screen_problems(page: harness.Page, expected: str, what: str) -> list:
    got = page.screen()
    if got == expected:
        return []
    problems = harness.compare(got, None, expected, None)
    return [f"{what}: {p}" for p in problems]


def rest_problems(page: harness.Page, rest: list, native: tuple, what: str) -> list:
    """Plays the rest of a session; how its end differs from the native game's (its screen
    and exit status), each said as what it follows."""
    page.play(rest)
    return [f"{what}, to the end: {p}" for p in
            harness.compare(page.screen(), page.exit_status(), *native)]


def notice(page: harness.Page) -> str:
    return page.js("const n = document.getElementById('notice');"
                   "return n.hidden ? '' : n.textContent")


def undo(page: harness.Page) -> None:
    page.js(f"document.querySelector('{UNDO}').click()")


class Suite(harness.Suite):
    # Through Chromium's DevTools protocol: storage replaced and keys typed before the page's
    # scripts run, the network cut, what Chromium finds against installing the site.
    CHROMIUM_ONLY = ("kept.storage_throws", "kept.keys_during_restore", "kept.offline",
                     "kept.installable")

    def reloaded(self) -> harness.Page:
        """The page loaded again, once its game waits (or is over)."""
        self.driver().refresh()
        page = harness.Page(self.driver())
        page.wait()
        return page

    def fresh(self, driver=None, url=None) -> harness.Page:
        """A new game on a page that keeps none."""
        driver = driver or self.driver()
        harness.clear_storage(driver, url or self.url)
        page = harness.Page(driver, url or self.url)
        page.wait()
        return page

    def reload(self, name: str, at: tuple) -> list:
        chunks = harness.session(self.cases, name)
        native_screen, native_status = harness.native_play(self.game, chunks)
        problems = []
        for count in at:
            page = self.fresh()
            page.play(chunks[:count], end=False)
            page.wait()
            before = page.screen()
            page = self.reloaded()
            problems += screen_problems(page, before, f"after {count} lines, the reload")
            problems += rest_problems(page, chunks[count:], (native_screen, native_status),
                                      f"after {count} lines and a reload")
        return problems

    def reload_twice_mid_paste(self) -> list:
        """Lines typed ahead in one paste are kept as they are given; two reloads in a row."""
        chunks = harness.session(self.cases, "long_session")
        native_screen, native_status = harness.native_play(self.game, chunks)
        page = self.fresh()
        page.js("window.arenaType(arguments[0])", "".join(chunks[:9]).replace("\n", "\r"))
        page.wait()
        for _ in range(2):
            page = self.reloaded()
        page.play(chunks[9:])
        return harness.compare(page.screen(), page.exit_status(), native_screen, native_status)

    def rules_and_back(self) -> list:
        chunks = harness.session(self.cases, "long_session")
        native_screen, native_status = harness.native_play(self.game, chunks)
        problems = []
        for start in (self.url, (self.site / "index.html").as_uri()):
            for way in ("link", "Back"):
                page = self.fresh(url=start)
                page.play(chunks[:8], end=False)
                page.wait()
                before = page.screen()
                self.driver().find_element("link text", "Rules").click()
                harness.wait_until(lambda: "rules" in self.driver().current_url, "the rules page",
                                   lambda: self.driver().current_url)
                if way == "link":
                    self.driver().find_element("link text", "Back to the game").click()
                else:
                    self.driver().back()
                page = harness.Page(self.driver())
                page.wait()
                what = f"{start.split(':')[0]}, Rules and {way}"
                problems += screen_problems(page, before, what)
                problems += rest_problems(page, chunks[8:], (native_screen, native_status),
                                          what)
        return problems

    def typed_ahead(self) -> list:
        """What the player types while earlier keys still wait for their turn (a paste longer
        than the page types at once, here) is kept the moment it is typed, before the page
        can go: the game kept then, opened again, has every line the page went on to type."""
        page = self.fresh()
        page.play(["1\n", "1\n", "1\n"], end=False)
        page.wait()
        paste = " " * 100_000 + "12\r" + "4\r"
        code = page.driver.execute_async_script("""
            const [paste, done] = arguments;
            window.arenaType(paste);
            window.arenaType("1\\r");
            // As the page could go, once what it was given is done.
            queueMicrotask(() => done(sessionStorage.getItem('arena.game')));""", paste)
        harness.wait_until(lambda: len(page.js("return window.arenaLines()")) == 6,
                           "the page to type the paste and the key after it", page.seen)
        page.wait()
        lines = page.js("return window.arenaLines()")
        page.js("sessionStorage.setItem('arena.game', arguments[0])", code)
        kept = self.reloaded().js("return window.arenaLines()")
        if kept != lines:
            return [f"{len(kept)} lines kept as they were typed, {len(lines)} typed: "
                    f"{[line[-8:] for line in kept]}"]
        return []

    def tabs(self) -> list:
        """A new tab opens the game played last; then each tab keeps its own."""
        problems = []
        page = self.fresh()
        page.play(["1\n", "1\n", "1\n", "12\n", "4\n"], end=False)
        page.wait()
        first = self.driver().current_window_handle
        first_screen = page.screen()
        self.driver().switch_to.new_window("tab")
        second = harness.Page(self.driver(), self.url, keep=True)
        second.wait()
        problems += screen_problems(second, first_screen, "the new tab")
        second.play(["3\n", "1\n"], end=False)
        second.wait()
        second_screen = second.screen()
        self.driver().switch_to.window(first)
        page = harness.Page(self.driver())
        page.play(["2\n"], end=False)
        page.wait()
        first_screen = page.screen()
        for handle, screen, what in ((first, first_screen, "the first tab"),
                                     (None, second_screen, "the second tab")):
            if handle is None:
                handle = [h for h in self.driver().window_handles if h != first][0]
            self.driver().switch_to.window(handle)
            page = self.reloaded()
            problems += screen_problems(page, screen, f"{what} reloaded")
        self.driver().close()
        self.driver().switch_to.window(first)
        return problems

    def undo_cases(self) -> list:
        """Undo mid-game, after Exit and after the end of input: the native game's screen
        before the line taken back, and the same board, each time."""
        start = ["1\n", "1\n", "1\n", "12\n", "4\n", "1\n", "2\n", "3\n", "5\n", "5\n"]
        cases = [
            ("mid-game", start, start[:-1], False),
            ("after Exit", start[:5] + ["4\n"], start[:5], True),
            ("after the end of input", start + [harness.CTRL_D], start, True),
            ("after a line ended by Ctrl-D", start + ["3" + harness.CTRL_D], start, False),
        ]
        problems = []
        for what, typed, expected, over in cases:
            page = self.fresh()
            page.play(typed, end=False)
            page.wait()
            if over:
                panel = page.js("return document.querySelector('#game-over').hidden ? null : "
                                f"!!document.querySelector('#game-over {UNDO}')")
                if page.exit_status() is None or not panel:
                    problems.append(f"{what}: the game is not over with Undo beside New game")
            undo(page)
            if not page.wait():
                problems.append(f"{what}: after Undo the game does not wait")
                continue
            native_screen, _ = native_at(self.game, expected)
            problems += screen_problems(page, native_screen, f"{what}, Undo")
            state = page.js("return window.arenaState()")
            expected_state = self.state_after(expected)
            if state != expected_state:
                problems.append(f"{what}: after Undo the board is {state}, not {expected_state}")
        return problems

    def state_after(self, chunks: list):
        page = self.fresh()
        page.play(chunks, end=False)
        page.wait()
        return page.js("return window.arenaState()")

    def undo_to_start(self, name: str) -> list:
        """Every line taken back in turn, from the session's end to its start; along the way,
        the native game's screen at a few of the points; at the start, the first screen and
        no Undo."""
        chunks = harness.session(self.cases, name)
        page = self.fresh()
        first_screen = page.screen()
        lines = 0
        for keys in chunks:
            if not page.wait():
                break
            page.send(keys)
            lines += 1
        page.wait()
        problems = []
        checks = {lines - 1, lines // 2, 1}
        while page.js(f"return !document.querySelector('{UNDO}').disabled"):
            undo(page)
            lines -= 1
            if not page.wait():
                return problems + [f"after Undo back to {lines} lines the game does not wait"]
            if lines in checks:
                native_screen, _ = native_at(self.game, chunks[:lines])
                problems += screen_problems(page, native_screen, f"Undo back to {lines} lines")
            if lines < -5:
                return problems + ["Undo goes on past the start"]
        problems += screen_problems(page, first_screen, "Undo back to the start")
        state = page.js("return window.arenaState()")
        if state["slots"] != [None] * 10 or state["fight"] is not None:
            problems.append(f"at the start the board is {state}")
        page = self.reloaded()
        problems += screen_problems(page, first_screen, "a reload at the start")
        return problems

    def new_game_drops(self) -> list:
        page = self.fresh()
        first_screen = page.screen()
        page.play(["1\n", "1\n", "1\n", "12\n", "4\n", "4\n"], end=False)
        page.wait()
        self.driver().find_element("id", "new-game").click()
        page.wait()
        page = self.reloaded()
        problems = screen_problems(page, first_screen, "New game, then a reload")
        if not page.js(f"return document.querySelector('{UNDO}').disabled"):
            problems.append("a new game offers Undo")
        return problems

    def shared_link(self) -> list:
        """The link opens the same game in another browser, at the same question; the rest of
        the session ends on the native game's screen."""
        chunks = harness.session(self.cases, "long_session")
        native_screen, native_status = harness.native_play(self.game, chunks)
        problems = []
        for count in (5, 20):
            page = self.fresh()
            page.play(chunks[:count], end=False)
            page.wait()
            link = page.js("return window.arenaShareLink()")
            if not link.startswith(self.url + "#"):
                problems.append(f"the link {link[:80]!r}")
            harness.clear_storage(self.driver("other"), self.url)
            harness.blank(self.driver("other"))
            other = harness.Page(self.driver("other"), link, keep=True)
            other.wait()
            problems += screen_problems(other, page.screen(), f"the link after {count} lines")
            if other.js("return location.hash"):
                problems.append("the link's fragment stays in the address bar")
            problems += rest_problems(other, chunks[count:], (native_screen, native_status),
                                      f"the link after {count} lines")
        return problems

    def share_control(self) -> list:
        """Share puts the link on the clipboard where there is no share sheet."""
        page = self.fresh()
        page.play(["1\n", "1\n"], end=False)
        page.wait()
        chromium = harness.engine_of(self.driver()) == "chromium"
        if chromium:
            self.driver().execute_cdp_cmd("Browser.grantPermissions", {
                "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
                "origin": self.url.rsplit("/", 1)[0]})
            page.js("navigator.share = undefined;"
                    "document.querySelector('[data-action=share]').click()")
        else:
            # (Clicked as by the player: WebKit writes to the clipboard only for a gesture.)
            harness.clipboard_put(self.driver(), "(nothing copied)")
            page.js("navigator.share = undefined;")
            self.driver().find_element("css selector", "[data-action=share]").click()
        harness.wait_until(lambda: notice(page), "a notice", lambda: "none")
        copied = self.driver().execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], (e) => arguments[0](String(e)))"
        ) if chromium else harness.clipboard(self.driver())
        link = page.js("return window.arenaShareLink()")
        if copied != link:
            return [f"the clipboard holds {copied[:80]!r}, not {link[:80]!r} ({notice(page)!r})"]
        return []

    def hostile_links(self) -> list:
        """Each opens a new game, with a notice of one line; the game plays."""
        page = self.fresh()
        page.play(["1\n", "2\n", "3\n"], end=False)
        page.wait()
        code = page.js("return window.arenaShareLink()").split("#game=")[1]
        version, check, payload = code.split(".")
        cases = [
            ("not a code", "#game=hello"),
            ("not numbers", "#game=one.two.three"),
            ("no check", f"#game=1..{payload}"),
            ("not base64url", f"#game=1.{check}.{payload[:-1]}%25"),
            ("cut short", f"#game={code[:-2]}"),
            ("altered", f"#game=1.{check}.{'B' if payload[0] == 'A' else 'A'}{payload[1:]}"),
            ("wrong check", f"#game=1.00000000.{payload}"),
            ("wrong version", f"#game=9.{check}.{payload}"),
            # (Beyond what the page takes, within the 1 MiB of a link that Firefox opens.)
            ("huge", "#game=1.00000000." + "A" * 1_040_000),
            ("markup", "#game=<img src=x onerror=alert(1)>"),
        ]
        first_screen = self.fresh().screen()
        problems = []
        for what, fragment in cases:
            harness.clear_storage(self.driver(), self.url)
            # From another page: a fragment alone would not load the page again.
            harness.blank(self.driver())
            page = harness.Page(self.driver(), self.url + fragment, keep=True)
            if not page.wait():
                problems.append(f"{what}: the game does not wait")
                continue
            said = notice(page)
            if "link" not in said or "\n" in said:
                problems.append(f"{what}: the notice is {said!r}")
            problems += screen_problems(page, first_screen, what)
            page.send("4\n")
            if page.wait() or page.exit_status() != 0:
                problems.append(f"{what}: 4 does not end the game")
        return problems

    def storage_throws(self) -> list:
        """Storage whose every call throws, or that is full, or forbidden: the game plays on
        unkept, Undo still works, and the page says so once."""
        chunks = harness.session(self.cases, "both_fall_second_wins")
        native_screen, native_status = harness.native_play(self.game, chunks)
        cases = [
            ("every call throws", """
                for (const name of ['getItem', 'setItem', 'removeItem', 'clear', 'key'])
                    Storage.prototype[name] = () => { throw new Error('refused'); };"""),
            ("full", """
                Storage.prototype.setItem = () => {
                    throw new DOMException('full', 'QuotaExceededError'); };"""),
            ("forbidden", """
                for (const name of ['localStorage', 'sessionStorage'])
                    Object.defineProperty(window, name, {get() { throw new DOMException(
                        'forbidden', 'SecurityError'); }});"""),
        ]
        problems = []
        for what, script in cases:
            harness.clear_storage(self.driver(), self.url)
            added = self.driver().execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                                {"source": script})
            try:
                # (The storage is empty already: the page alone is loaded, storage broken.)
                page = harness.Page(self.driver(), self.url, keep=True)
                page.play(chunks[:6], end=False)
                page.wait()
                said = notice(page)
                if "not kept" not in said:
                    problems.append(f"{what}: the notice is {said!r}")
                undo(page)
                page.wait()
                page.play(chunks[5:])
                problems += [f"{what}: {p}" for p in harness.compare(
                    page.screen(), page.exit_status(), native_screen, native_status)]
            finally:
                self.driver().execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                            {"identifier": added["identifier"]})
        return problems

    def storage_fails_later(self) -> list:
        """Storage that kept the game, then is full from a line on: the game plays on unkept,
        said once, and the next load brings back no older game as if it were the latest (a
        new game: the lines since cannot be kept)."""
        chunks = harness.session(self.cases, "long_session")
        page = self.fresh()
        page.play(chunks[:4], end=False)
        page.wait()
        # Every write refused from now on, until the next load.
        page.js("""Storage.prototype.setItem = () => {
                       throw new DOMException('full', 'QuotaExceededError'); };""")
        page.play(chunks[4:8], end=False)
        page.wait()
        problems = []
        said = notice(page)
        if "not kept" not in said:
            problems.append(f"the notice is {said!r}")
        lines = self.reloaded().js("return window.arenaLines()")
        if lines not in ([], chunks[:8]):
            problems.append(f"the next load brings back {len(lines)} lines of the "
                            f"{len(chunks[:8])} played: {lines}")
        return problems

    def keys_during_restore(self) -> list:
        """Keys typed while a kept game comes back (as the page begins, before the game has
        read a kept line) wait for it: the game reads the kept lines, then the keys, and
        plays on to the native game's end."""
        chunks = harness.session(self.cases, "long_session")
        # The keys typed ahead, echoed at once as a terminal does, before the game reads them.
        native = harness.native_play(self.game, chunks[:6] + ["".join(chunks[6:9])] + chunks[9:])
        page = self.fresh()
        page.play(chunks[:6], end=False)
        page.wait()
        # The keys typed the moment the page gives a way to type them.
        script = """
            let type;
            Object.defineProperty(window, 'arenaType', { configurable: true,
                get() { return type; },
                set(value) { type = value; queueMicrotask(() => value(%s)); } });""" % (
            json.dumps("".join(chunks[6:9]).replace("\n", "\r")))
        added = self.driver().execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                              {"source": script})
        try:
            page = self.reloaded()
        finally:
            self.driver().execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                          {"identifier": added["identifier"]})
        harness.wait_until(lambda: len(page.js("return window.arenaLines()")) == 9,
                           "the kept lines and the keys typed", page.seen)
        page.wait()
        return rest_problems(page, chunks[9:], native, "keys typed as the kept game comes back")

    def too_long_to_keep(self) -> list:
        """A paste beyond what is kept: said once; the game goes on; what was kept before it
        stays, and a reload opens it."""
        page = self.fresh()
        page.play(["1\n", "1\n", "1\n"], end=False)
        page.wait()
        kept_screen = page.screen()
        page.js("window.arenaType('7'.repeat(3000000) + '\\r')")
        page.wait()
        problems = []
        if "not kept" not in notice(page):
            problems.append(f"the notice is {notice(page)!r}")
        page.send("4\n")
        page.wait()
        page = self.reloaded()
        problems += screen_problems(page, kept_screen, "a reload")
        return problems

    def offline(self) -> list:
        """After a first visit, the page opens and plays with no network, and the Rules page
        too; opened from disk, the page plays without a service worker."""
        chunks = harness.session(self.cases, "long_session")
        native_screen, native_status = harness.native_play(self.game, chunks)
        server, url = harness.serve(self.site)
        problems = []
        try:
            page = self.fresh(url=url)
            harness.worker_ready(self.driver())
            self.driver().execute_cdp_cmd("Network.enable", {})
            self.driver().execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            server.shutdown()
            server.server_close()
            for address in (url, url.replace("index.html", "")):
                page = harness.Page(self.driver(), address)
                page.play(chunks)
                problems += [f"offline, {address}: {p}" for p in harness.compare(
                    page.screen(), page.exit_status(), native_screen, native_status)]
            self.driver().get(url.replace("index.html", "rules.html"))
            if "Streinght" not in self.driver().find_element("tag name", "body").text:
                problems.append("offline, the Rules page does not open")
        finally:
            self.driver().execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            self.driver().execute_cdp_cmd("Network.disable", {})
        page = harness.Page(self.driver(), (self.site / "index.html").as_uri())
        page.play(chunks)
        problems += [f"from disk: {p}" for p in harness.compare(
            page.screen(), page.exit_status(), native_screen, native_status)]
        if page.js("return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"):
            problems.append("from disk, a service worker controls the page")
        return problems

    def new_site_taken(self) -> list:
        """A site published anew is what the next load shows, not the copy kept."""
        folder = pathlib.Path(tempfile.mkdtemp(prefix="arena-site-"))
        shutil.copytree(self.site, folder, dirs_exist_ok=True)
        server, url = harness.serve(folder)
        try:
            self.fresh(url=url)
            harness.worker_ready(self.driver())
            page = self.reloaded()
            index = folder / "index.html"
            problems = scripts_named_by_content(index)
            # A new build: another page script, named by its new digest.
            script = folder / "page.js"
            script.write_text(script.read_text() + ";window.arenaNewBuild = true;\n")
            text = index.read_text().replace("<title>Arena</title>", "<title>Arena, again</title>")
            text = re.sub(r"page\.js\?v=\w+", f"page.js?v={digest(script)}", text)
            index.write_text(text)
            self.reloaded()
            title = self.driver().title
            if title != "Arena, again":
                problems.append(f"the next load shows {title!r}")
            if not self.driver().execute_script("return window.arenaNewBuild === true"):
                problems.append("the next load runs the page script kept before")
            return problems
        finally:
            server.shutdown()
            server.server_close()
            shutil.rmtree(folder, ignore_errors=True)

    def installable(self) -> list:
        """Chromium finds nothing against installing the site, and no request of the page
        fails (the favicon, the icons, the manifest)."""
        page = self.fresh()
        harness.worker_ready(self.driver())
        self.driver().get_log("browser")
        page = self.reloaded()
        problems = []
        errors = self.driver().execute_cdp_cmd("Page.getInstallabilityErrors", {})
        if errors.get("installabilityErrors"):
            problems.append(f"installability errors: {errors['installabilityErrors']}")
        manifest = self.driver().execute_cdp_cmd("Page.getAppManifest", {})
        if manifest.get("errors"):
            problems.append(f"the manifest's errors: {manifest['errors']}")
        failed = [entry["message"] for entry in self.driver().get_log("browser")
                  if entry["level"] == "SEVERE"]
        if failed:
            problems.append(f"the console: {failed[:3]}")
        return problems

    def long_game_restored(self, fights: int = 300) -> list:
        """A long game comes back whole: the same screen's end and board after a reload; the
        time it took is printed (a benchmark: no bound is tested)."""
        page = self.fresh()
        lines = harness.play_long_game(self.driver(), fights)
        page.wait()
        before = page.screen().split("\n")[-40:]
        state = page.js("return window.arenaState()")
        link = page.js("return window.arenaShareLink()")
        page = self.reloaded()
        restored = page.js("return window.arenaRestored")
        problems = []
        if page.screen().split("\n")[-40:] != before:
            problems.append("the screen's end differs after the reload")
        if page.js("return window.arenaState()") != state:
            problems.append("the board differs after the reload")
        print(f"     {fights} fights, {lines} lines, a link of {len(link)} characters: "
              f"restored in {restored['ms']:.0f} ms")
        return problems

    def tests(self) -> list:
        named = [(f"kept.reload.{name}", functools.partial(self.reload, name, at))
                 for name, at in RELOADS]
        named += [(f"kept.undo_to_start.{name}", functools.partial(self.undo_to_start, name))
                  for name in UNDO_SESSIONS]
        return named + [
            ("kept.reload_twice_after_a_paste", self.reload_twice_mid_paste),
            ("kept.rules_and_back", self.rules_and_back),
            ("kept.typed_ahead", self.typed_ahead),
            ("kept.tabs", self.tabs),
            ("kept.undo", self.undo_cases),
            ("kept.new_game_drops", self.new_game_drops),
            ("kept.shared_link", self.shared_link),
            ("kept.share_control", self.share_control),
            ("kept.hostile_links", self.hostile_links),
            ("kept.storage_throws", self.storage_throws),
            ("kept.storage_fails_later", self.storage_fails_later),
            ("kept.keys_during_restore", self.keys_during_restore),
            ("kept.too_long_to_keep", self.too_long_to_keep),
            ("kept.offline", self.offline),
            ("kept.new_site_taken", self.new_site_taken),
            ("kept.installable", self.installable),
            ("kept.long_game_restored", self.long_game_restored),
        ]


def digest(path: pathlib.Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()[:16]


def scripts_named_by_content(index: pathlib.Path) -> list:
    """The page names each of its scripts, and the game's module, with a digest of the file
    (NAME?v=DIGEST), so that no cache can give a page another build's."""
    names = re.findall(r'"([\w.]+)\?v=(\w+)"', index.read_text())
    problems = [] if names else ["the page names no script by its digest"]
    for name, named in names:
        if named != digest(index.parent / name):
            problems.append(f"the page names {name} by {named}, its digest is "
                            f"{digest(index.parent / name)}")
    return problems


BROWSER = harness.Browser("kept", harness.DESKTOP.size)
OTHER_BROWSER = harness.Browser("kept-other", harness.DESKTOP.size)


if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"kept": BROWSER, "other": OTHER_BROWSER}))
