#!/usr/bin/python3
"""The terminal as a transcript, in Chromium, WebKit or Firefox (Selenium, --engine), on a
desktop page, against the native game on a pseudo-terminal.

- The transcript is the page's text: the browser's find finds a line scrolled out of view,
  and a screen reader's tree holds every line;
  Ctrl-A in the terminal selects the whole game, and what it copies is the native game's
  transcript; a line that wraps copies as one line; a selection stays on its text while the
  view scrolls and output arrives.
- The browser's shortcuts stay the browser's (not cancelled, nothing typed); Ctrl-D and
  Ctrl-U are the game's.
- The view stays where the player reads while output arrives, also when the oldest lines go
  at the bound; PageUp, PageDown, Shift+PageUp and Ctrl+Home/End scroll it; an answer clicked
  while scrolled up brings it back to the prompt.
- An input method's composition shows at the cursor; Escape cancels it, the focus staying.
- Wide characters take two cells; in forced colours the cursor shows, focused or not.

Prints one verdict per test, then "N cases, F failed". Run by ctest (ctest --preset web).
Usage: transcript_test.py SITE_DIR NATIVE_GAME CASES_DIR [--only TEXT]"""

import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import harness

# What the view shows: the text at its top left, where that text is, and whether it shows the
# last line.
VIEW_JS = """
const viewport = document.querySelector('#terminal .terminal-viewport');
const box = viewport.getBoundingClientRect();
// (Firefox has the standard caretPositionFromPoint alone.)
const caret = document.caretRangeFromPoint ? document.caretRangeFromPoint(box.left + 8, box.top + 4)
    : document.caretPositionFromPoint(box.left + 8, box.top + 4);
const range = caret && (caret.startContainer ? caret
    : {startContainer: caret.offsetNode, startOffset: caret.offset});
let top = null;
if (range && range.startContainer.nodeType === Node.TEXT_NODE) {
    const text = range.startContainer.data;
    const start = text.lastIndexOf('\\n', range.startOffset - 1) + 1;
    const end = text.indexOf('\\n', range.startOffset);
    const line = document.createRange();
    line.setStart(range.startContainer, start);
    line.setEnd(range.startContainer, start + 1);
    top = {text: text.slice(start, end < 0 ? text.length : end),
           y: line.getBoundingClientRect().top - box.top};
}
return {top, scrollTop: viewport.scrollTop,
        atBottom: viewport.scrollTop >= viewport.scrollHeight - viewport.clientHeight - 1,
        prompt: document.querySelector('#terminal .terminal-line').getBoundingClientRect().bottom
            <= box.bottom + 1};
"""

# The text selected in the page. (Firefox's Selection.toString() gives nothing for a selection
# that window.find has just made: its ranges hold the text, which a copy copies.)
SELECTED_JS = """
const s = getSelection();
return s.toString() || Array.from({length: s.rangeCount}, (_, i) => s.getRangeAt(i).toString())
    .join('');
"""

SCROLL_JS = """
const viewport = document.querySelector('#terminal .terminal-viewport');
viewport.scrollTop = arguments[0] === null ? viewport.scrollHeight : arguments[0];
return viewport.scrollTop;
"""

# A key pressed in the terminal's text box as the browser sends it: whether the page
# cancelled it.
KEY_JS = """
const [key, ctrl, shift, meta] = arguments;
const event = new KeyboardEvent('keydown', {key, ctrlKey: ctrl, shiftKey: shift, metaKey: meta,
                                           bubbles: true, cancelable: true});
return !document.querySelector('.terminal-input').dispatchEvent(event);
"""

# What the browser does to a view on its own: the terminal's box taller for a moment, laid out
# (the browser pulls the view up to the new end), then as it was, all before the next frame,
# as when one answer's buttons give way to the next question's.
LAYOUT_SCROLL_JS = """
const viewport = document.querySelector('#terminal .terminal-viewport');
const before = viewport.scrollTop;
viewport.style.height = 'calc(100% + 200px)';
const pulled = viewport.scrollTop;
viewport.style.height = '';
return before - pulled;
"""

# The game's output as the game writes it (bytes), a piece a frame, `lines` lines in all.
FLOOD_JS = """
const [lines, perFrame] = arguments;
const done = arguments[arguments.length - 1];
const encoder = new TextEncoder();
let n = 0;
const step = () => {
    let text = '';
    for (let k = 0; k < perFrame && n < lines; k++, n++) {
        text += `output line ${n}\\n`;
    }
    window.arenaTerminal.write(encoder.encode(text));
    if (n < lines) {
        requestAnimationFrame(step);
    } else {
        requestAnimationFrame(() => requestAnimationFrame(() => done(n)));
    }
};
step();
"""


class Suite(harness.Suite):
    # Chromium's accessibility tree, input method and forced colours, through its DevTools
    # protocol.
    CHROMIUM_ONLY = ("transcript.screen_reader", "transcript.composition",
                     "transcript.forced_colours")

    def played(self, chunks: list) -> harness.Page:
        """A page that has played chunks, its game waiting and drawn."""
        driver = self.driver()
        page = harness.Page(driver, self.url)
        page.wait()
        page.play(chunks, end=False)
        page.wait()
        page.frames(2)
        return page

    def wheel_up(self, page) -> dict:
        """The player's wheel turned up over the transcript; the view once it has stopped."""
        viewport = page.driver.find_element("css selector", "#terminal .terminal-viewport")
        harness.wheel(page.driver, viewport, -400)
        views = []

        def still():
            page.frames(2)
            views.append(page.js(VIEW_JS))
            return len(views) > 1 and views[-1] == views[-2] and not views[-1]["atBottom"]
        harness.wait_until(still, "the view to stop above the prompt", lambda: views[-2:])
        return views[-1]

    def clipboard(self, page) -> str:
        return page.driver.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], (e) => arguments[0]('! ' + e))")

    def clear_clipboard(self, page) -> None:
        """A clipboard that holds none of the page's text, before anything is selected."""
        if harness.engine_of(page.driver) == "chromium":
            page.driver.execute_cdp_cmd("Browser.grantPermissions", {
                "origin": self.url.rsplit("/", 1)[0],
                "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
            page.js("return navigator.clipboard.writeText('')")
        else:
            harness.clipboard_put(page.driver, "(nothing copied)")

    def copy(self, page) -> str:
        """Ctrl-C as the player presses it, and what the clipboard holds after it (pasted
        back, outside Chromium)."""
        ActionChains(page.driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL) \
            .perform()
        if harness.engine_of(page.driver) == "chromium":
            return self.clipboard(page)
        return harness.clipboard(page.driver)

    def find(self) -> list:
        """window.find finds the game's first lines, scrolled far out of view, and shows them."""
        page = self.played(harness.session(self.cases, "long_session"))
        problems = []
        first = page.screen().split("\n")[0]
        if page.js(VIEW_JS)["top"]["text"] == first:
            problems.append("the first line is in view: nothing to find")
        page.js("getSelection().removeAllRanges()")
        found = [page.js("return window.find(arguments[0], true, false, true)", first),
                 page.js(SELECTED_JS)]
        if found != [True, first]:
            problems.append(f"window.find of {first!r} gave {found}")
        return problems

    def screen_reader(self) -> list:
        """The accessibility tree holds the whole transcript, its first lines far out of view
        included."""
        page = self.played(harness.session(self.cases, "long_session"))
        tree = page.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        texts = "\n".join(str(node.get("name", {}).get("value", "")) for node in tree)
        problems = [f"line {n + 1} {line!r} is not in the accessibility tree"
                    for n, line in enumerate(page.screen().split("\n")[:40])
                    if line.strip() and line.strip() not in texts][:3]
        return problems

    def select_all(self) -> list:
        """Ctrl-A in the terminal selects the whole game; copied, it is the native game's
        transcript, line for line."""
        chunks = harness.session(self.cases, "long_session")
        page = self.played(chunks)
        native, _ = harness.native_play(self.game, chunks)
        self.clear_clipboard(page)
        page.input.click()
        ActionChains(page.driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL) \
            .perform()
        problems = []
        if page.js("return document.activeElement") != page.input:
            problems.append("Ctrl-A took the focus from the terminal")
        selected = page.js(SELECTED_JS)
        copied = self.copy(page)
        for what, text in (("selected", selected), ("copied", copied)):
            shown = "\n".join(line.rstrip() for line in text.split("\n")).rstrip("\n")
            problems += [f"{what}: {p}" for p in harness.compare(shown, 0, native, 0)]
        if page.screen() != native:
            problems.append("arenaScreenText() is not the native game's transcript")
        return problems

    def wrapped_line(self) -> list:
        """A line wider than the terminal wraps on the page and copies as one line."""
        page = self.played(["1\n", "1\n", "1\n"])
        cols = page.js("return window.arenaTerminal.cols")
        name = "N" * (cols + 30)
        page.send(name + "\n")
        page.wait()
        page.frames(2)
        self.clear_clipboard(page)
        problems = []
        rows = page.js("""
            const walker = document.createTreeWalker(
                document.querySelector('.terminal-log'), NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                const at = node.data.indexOf(arguments[0]);
                if (at >= 0) {
                    const range = document.createRange();
                    range.setStart(node, node.data.lastIndexOf('\\n', at) + 1);
                    range.setEnd(node, node.data.indexOf('\\n', at));
                    getSelection().removeAllRanges();
                    getSelection().addRange(range);
                    const rects = Array.from(range.getClientRects(), (r) => r.top);
                    return new Set(rects.map(Math.round)).size;
                }
            }
            return 0;""", name)
        if rows < 2:
            problems.append(f"the long line takes {rows} rows on the page")
        copied = self.copy(page)
        lines = [line for line in page.screen().split("\n") if name in line]
        if [copied] != lines:
            problems.append(f"copied {copied!r}, the line is {lines}")
        return problems

    def selection_kept(self) -> list:
        """A selection stays on the text selected while the view scrolls and output arrives."""
        page = self.played(harness.session(self.cases, "long_session"))
        line = page.screen().split("\n")[5]
        # (From no selection: Firefox's window.find finds nothing from a caret in the terminal.)
        page.js("getSelection().removeAllRanges(); window.find(arguments[0], true, false, true)",
                line)
        problems = []
        for step in ("scrolled to the top", "scrolled to the bottom", "output arrived"):
            if step == "output arrived":
                page.driver.execute_async_script(FLOOD_JS, 500, 50)
            else:
                page.js(SCROLL_JS, 0 if step.endswith("top") else None)
                page.frames(2)
            selected = page.js(SELECTED_JS)
            if selected != line:
                problems.append(f"{step}: the selection is {selected!r}, was {line!r}")
        return problems

    def shortcuts(self) -> list:
        """In the terminal the browser's shortcuts are the browser's; Ctrl-D and Ctrl-U are the
        game's."""
        page = self.played(["1\n"])
        before = page.screen()
        problems = []
        for key, shift, meta in [(k, False, False) for k in "frlpstwngkcvxz"] + [
                ("R", True, False), ("f", False, True), ("r", False, True)]:
            if page.js(KEY_JS, key, not meta, shift, meta):
                problems.append(f"{'Meta' if meta else 'Ctrl'}-{'Shift-' if shift else ''}{key} "
                                "is cancelled")
        page.frames(2)
        if page.screen() != before:
            problems.append(f"the shortcuts typed: {page.screen()[-80:]!r}")
        page.send("12")
        page.frames(2)
        if not page.js(KEY_JS, "u", True, False, False):
            problems.append("Ctrl-U is not taken")
        page.frames(2)
        if page.screen() != before:
            problems.append(f"Ctrl-U left {page.screen()[-40:]!r}")
        if not page.js(KEY_JS, "d", True, False, False):
            problems.append("Ctrl-D is not taken")
        return problems + harness.status_shown(page, 1)

    def view_held(self) -> list:
        """Scrolled up, the view stays on the line the player reads while output arrives and
        the oldest lines go at the bound; scroll keys move it; at the bottom it follows."""
        page = self.played(harness.session(self.cases, "long_session"))
        problems = []
        # (Once the focus has come, and the view moved to it, as a player's keys find it.)
        page.js("arguments[0].focus()", page.input)
        page.frames(2)
        harness.press(page.driver, Keys.CONTROL, Keys.HOME)
        for keys, moved in (([Keys.PAGE_DOWN], "down"), ([Keys.SHIFT, Keys.PAGE_DOWN], "down"),
                            ([Keys.SHIFT, Keys.PAGE_UP], "up"), ([Keys.PAGE_UP], "up")):
            before = page.js(VIEW_JS)["scrollTop"]
            harness.press(page.driver, *keys)
            after = page.js(VIEW_JS)["scrollTop"]
            if (after > before) != (moved == "down") or after == before:
                problems.append(f"{keys} moved the view from {before} to {after}")
        harness.press(page.driver, Keys.CONTROL, Keys.END)
        if not page.js(VIEW_JS)["atBottom"]:
            problems.append("Ctrl+End left the view above the bottom")
        harness.press(page.driver, Keys.CONTROL, Keys.HOME)
        if page.js(VIEW_JS)["scrollTop"] != 0:
            problems.append("Ctrl+Home left the view below the top")
        # Past the bound (10,000 rows): the oldest lines go while the player reads below them.
        page.driver.execute_async_script(FLOOD_JS, 9000, 300)
        page.js("const v = document.querySelector('#terminal .terminal-viewport');"
                "v.scrollTop = v.scrollHeight - 3 * v.clientHeight;")
        page.frames(2)
        held = page.js(VIEW_JS)
        first = page.screen().split("\n")[0]
        page.driver.execute_async_script(FLOOD_JS, 6000, 300)
        after = page.js(VIEW_JS)
        if page.screen().split("\n")[0] == first:
            problems.append("no line went at the bound")
        if after["top"] != held["top"]:
            problems.append(f"the view moved from {held['top']} to {after['top']}")
        lines = page.js("return window.arenaScreenText().split('\\n').length")
        if lines > 10000:
            problems.append(f"{lines} lines kept")
        page.js(SCROLL_JS, None)
        page.frames(2)
        page.driver.execute_async_script(FLOOD_JS, 300, 100)
        if not page.js(VIEW_JS)["atBottom"]:
            problems.append("at the bottom, the view did not follow the output")
        # Once the flood is over, the page holds every line kept, in order.
        page.frames(60)
        shown = page.js("getSelection().selectAllChildren("
                        "document.querySelector('.terminal-log'));"
                        "return getSelection().toString()")
        shown = "\n".join(line.rstrip() for line in shown.split("\n")).rstrip("\n")
        if shown != page.screen():
            problems += [f"the page's text: {p}" for p in
                         harness.compare(shown, 0, page.screen(), 0)]
        return problems

    def place_held_from_the_prompt(self) -> list:
        """A view that follows the prompt stops following once the player's wheel moves it
        up: the game's output that arrives then leaves it on the line the player reads."""
        page = self.played(harness.session(self.cases, "long_session")[:-1])
        if not page.js(VIEW_JS)["atBottom"]:
            return ["the view is not at the prompt to begin with"]
        held = self.wheel_up(page)
        page.driver.execute_async_script(FLOOD_JS, 200, 20)
        after = page.js(VIEW_JS)
        if after["top"] != held["top"] or after["scrollTop"] != held["scrollTop"]:
            return [f"the view moved from {held} to {after}"]
        return []

    def prompt_kept_through_layout(self) -> list:
        """A view that follows the prompt still follows it after the browser has moved it on
        its own (the terminal's box taller for a moment, as between two answers in one
        frame): the game's output that arrives next shows at the prompt."""
        page = self.played(harness.session(self.cases, "long_session")[:-1])
        pulled = page.js(LAYOUT_SCROLL_JS)
        if pulled <= 0:
            return [f"the taller box did not move the view ({pulled} px)"]
        page.driver.execute_async_script(FLOOD_JS, 40, 4)
        view = page.js(VIEW_JS)
        if not (view["atBottom"] and view["prompt"]):
            return [f"the view is not at the prompt ({view})"]
        return []

    def answer_while_scrolled_up(self) -> list:
        """An answer clicked, or a key typed, while scrolled up brings the view to the prompt."""
        page = self.played(harness.session(self.cases, "long_session")[:-1])
        problems = []
        for how in ("an answer clicked", "a key typed"):
            self.wheel_up(page)
            if page.js(VIEW_JS)["prompt"]:
                problems.append(f"{how}: the prompt is in view at the top")
            if how == "a key typed":
                # (The focus where the player's is, the view left where it was.)
                page.js("arguments[0].focus({preventScroll: true})", page.input)
                harness.press(page.driver, "1")
            else:
                buttons = page.driver.find_elements("css selector", "#answers button")
                if not buttons:
                    return problems + ["no answer to click"]
                buttons[0].click()
            page.wait()
            page.frames(2)
            view = page.js(VIEW_JS)
            if not (view["atBottom"] and view["prompt"]):
                problems.append(f"{how}: the view is not at the prompt ({view})")
        return problems

    def composition(self) -> list:
        """A composition shows at the cursor as it is composed; committed, it is typed; Escape
        during one cancels it, the focus staying in the terminal."""
        page = self.played(["1\n", "1\n", "1\n"])
        driver = page.driver
        page.input.click()
        line = page.screen().split("\n")[-1]
        cursor_js = ("const c = document.querySelector('.terminal-cursor');"
                     "return c.getBoundingClientRect().left;")
        start = page.js(cursor_js)
        problems = []
        driver.execute_cdp_cmd("Input.imeSetComposition",
                               {"text": "\u306b\u307b", "selectionStart": 2, "selectionEnd": 2})
        page.frames(2)
        shown = page.js("const c = document.querySelector('.terminal-composition');"
                        "return c && [c.textContent, c.getBoundingClientRect().left];")
        if not shown or shown[0] != "\u306b\u307b" or abs(shown[1] - start) > 1:
            problems.append(f"the composition shows as {shown}, the cursor at {start}")
        driver.execute_cdp_cmd("Input.insertText", {"text": "\u65e5"})
        page.frames(2)
        typed = page.screen().split("\n")[-1]
        if not typed.startswith(line) or typed[len(line):].strip() != "\u65e5":
            problems.append(f"committed: {typed!r}")
        driver.execute_cdp_cmd("Input.imeSetComposition",
                               {"text": "\u306b", "selectionStart": 1, "selectionEnd": 1})
        page.frames(2)
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "rawKeyDown", "key": "Escape", "code": "Escape",
            "windowsVirtualKeyCode": 27, "nativeVirtualKeyCode": 27})
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyUp", "key": "Escape", "code": "Escape", "windowsVirtualKeyCode": 27,
            "nativeVirtualKeyCode": 27})
        page.frames(3)
        if page.js("return document.querySelector('.terminal-composition')") is not None:
            problems.append("Escape left the composition on the screen")
        if page.screen().split("\n")[-1] != typed:
            problems.append(f"Escape typed: {page.screen().split(chr(10))[-1]!r}")
        if page.js("return document.activeElement") != page.input:
            problems.append("Escape during the composition took the focus away")
        return problems

    def wide_characters(self) -> list:
        """A row of wide characters takes two cells each: it wraps at half the columns, and
        erasing one leaves none of it."""
        page = self.played(["1\n", "1\n", "1\n"])
        cols = page.js("return window.arenaTerminal.cols")
        problems = []
        cell = page.js("return parseFloat(getComputedStyle(document.querySelector('.terminal'))"
                       ".getPropertyValue('--cell'))")
        page.js("window.arenaType(arguments[0])", "\u6f22" * 3 + "\U0001F600")
        page.frames(2)
        widths = page.js("return Array.from(document.querySelectorAll("
                         "'.terminal-line .terminal-wide'), (e) => e.getBoundingClientRect().width)")
        if len(widths) != 4 or any(abs(w - 2 * cell) > 0.5 for w in widths):
            problems.append(f"wide characters {widths} px wide, a cell {cell} px")
        page.js("window.arenaType('\\x7f\\x7f')")
        page.frames(2)
        if not page.screen().endswith("\u6f22" * 2):
            problems.append(f"two Backspaces left {page.screen()[-10:]!r}")
        page.js("window.arenaType('\\x15' + arguments[0])", "\u5b57" * cols)
        page.frames(2)
        rows = page.js("const r = document.querySelector('.terminal-line').getClientRects();"
                       "return Math.round(r[0].height / parseFloat(getComputedStyle("
                       "document.querySelector('.terminal')).getPropertyValue('--row')))")
        prompt = len(page.screen().split("\n")[-1]) - cols
        wanted = -(-(prompt + 2 * cols + 1) // cols)
        if rows != wanted:
            problems.append(f"{cols} wide characters after the prompt take {rows} rows, "
                            f"not {wanted}")
        return problems

    def forced_colours(self) -> list:
        """In forced colours the cursor shows, focused or not."""
        page = self.played(["1\n"])
        driver = page.driver
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "forced-colors", "value": "active"}]})
        problems = []
        try:
            for focused in (True, False):
                if focused:
                    page.input.click()
                else:
                    page.js("document.activeElement.blur()")
                page.frames(2)
                look = page.js("""
                    const c = getComputedStyle(document.querySelector('.terminal-cursor'));
                    const t = getComputedStyle(document.querySelector('.terminal'));
                    return [c.backgroundColor, c.outlineStyle, c.outlineColor,
                            t.backgroundColor];""")
                background, outline, outline_colour, page_colour = look
                if background == page_colour and (outline == "none" or
                                                  outline_colour == page_colour):
                    problems.append(f"{'focused' if focused else 'not focused'}: the cursor "
                                    f"looks as the terminal does ({look})")
        finally:
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        return problems

    def tests(self) -> list:
        return [(f"transcript.{name}", getattr(self, name)) for name in (
            "find", "screen_reader", "select_all", "wrapped_line", "selection_kept", "shortcuts",
            "view_held", "place_held_from_the_prompt", "prompt_kept_through_layout",
            "answer_while_scrolled_up", "composition", "wide_characters", "forced_colours")]


DESKTOP_BROWSER = harness.Browser("transcript-desktop", harness.DESKTOP.size)


if __name__ == "__main__":
    sys.exit(Suite.run(__doc__, {"desktop": DESKTOP_BROWSER}))
