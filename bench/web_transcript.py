#!/usr/bin/python3
"""The web page's terminal under the load of a long session, in headless Chromium, for
doc/benchmark.md:

- paste: a 5 MB line pasted at the first prompt, until its echo is on the screen; then its
  Ctrl-U, until the line is back to the prompt on the screen;
- heap: the page's JavaScript heap (after a garbage collection) and its DOM nodes after a
  short game (20 lines) and after a session of 100,000 lines (wrong answers pasted).

Each figure is the median of REPEATS runs (and the range). Run on Debian's /usr/bin/python3
after the web build: bench/web_transcript.py build/web/site [--repeats 3]"""

import argparse
import pathlib
import statistics
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "tests"), str(ROOT / "tests" / "web")]

import harness  # noqa: E402

# The cursor's line's length, on this page or on one whose terminal scripts read as rows.
CURSOR_LINE_JS = """
if (window.arenaScreenText) {
    const text = window.arenaScreenText();
    return text.length - text.lastIndexOf('\\n') - 1;
}
const buffer = window.arenaTerminal.buffer.active;
let y = buffer.cursorY + buffer.baseY;
let length = buffer.getLine(y).translateToString(true).length;
while (y > 0 && buffer.getLine(y).isWrapped) {
    length += buffer.getLine(--y).translateToString().length;
}
return length;
"""

# Runs `action`, then waits, a frame at a time, until the cursor's line is `length` long (or,
# with length null, the same for three frames: a line longer than the terminal keeps is cut
# at its start) and drawn: the ms it took.
TIMED_JS = """
const [action, length] = arguments;
const done = arguments[arguments.length - 1];
const lineLength = new Function(arguments[2]);
const start = performance.now();
new Function(action)();
let last = lineLength(), same = 0, at = start;
const check = () => {
    const now = lineLength();
    same = now === last ? same + 1 : 0;
    if (same === 0) {
        at = performance.now();
    }
    last = now;
    if (length === null ? same === 3 : now === length) {
        requestAnimationFrame(() => done((length === null ? at : performance.now()) - start));
    } else {
        requestAnimationFrame(check);
    }
};
requestAnimationFrame(check);
"""


def figure(values: list, unit: str = "ms", scale: float = 1) -> str:
    values = [v / scale for v in values]
    return (f"{statistics.median(values):.1f} {unit} "
            f"({min(values):.1f} to {max(values):.1f})")


def paste(driver, url: str) -> tuple:
    page = harness.Page(driver, url)
    page.wait()
    driver.set_script_timeout(600)
    pasted = driver.execute_async_script(
        TIMED_JS, "window.arenaTerminal.paste('7'.repeat(5 << 20))", None, CURSOR_LINE_JS)
    # (The prompt went with the start of the line, beyond what the terminal keeps.)
    erased = driver.execute_async_script(TIMED_JS, "window.arenaType('\\x15')", 0,
                                         CURSOR_LINE_JS)
    return pasted, erased


def heap(driver) -> tuple:
    driver.execute_cdp_cmd("HeapProfiler.enable", {})
    for _ in range(2):
        driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    used = driver.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"]
    nodes = driver.execute_cdp_cmd("Memory.getDOMCounters", {})["nodes"]
    return used, nodes


def session(driver, url: str, lines: int) -> tuple:
    page = harness.Page(driver, url)
    page.wait()
    # Waiting again only once every line pasted is answered.
    page.js("window.arenaWaiting = false; window.arenaTerminal.paste(arguments[0])",
            "9\n" * lines)
    harness.wait_until(lambda: page.js("return window.arenaWaiting"), "the session's end",
                       page.seen, timeout=1200)
    time.sleep(1)
    page.frames(5)
    return heap(driver)


def measure(site: pathlib.Path, repeats: int = 3) -> dict:
    """{"paste": [ms], "erase": [ms], "heap": {lines: ([bytes], [DOM nodes])}}."""
    server, url = harness.serve(site.resolve())
    browser = harness.Browser("bench-transcript", harness.DESKTOP.size)
    figures = {"paste": [], "erase": [], "heap": {}}
    try:
        for _ in range(repeats):
            pasted, erased = paste(browser.driver, url)
            figures["paste"].append(pasted)
            figures["erase"].append(erased)
        for lines in (20, 100000):
            used, nodes = [], []
            for _ in range(repeats):
                u, n = session(browser.driver, url, lines)
                used.append(u)
                nodes.append(n)
            figures["heap"][lines] = (used, nodes)
    finally:
        browser.quit()
        server.shutdown()
    return figures


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    figures = measure(pathlib.Path(args.site), args.repeats)
    print(f"5 MB paste until drawn: {figure(figures['paste'])}; "
          f"its Ctrl-U: {figure(figures['erase'])}")
    for lines, (used, nodes) in figures["heap"].items():
        print(f"heap after {lines} lines: {figure(used, 'MB', 1 << 20)}, "
              f"DOM nodes {figure(nodes, 'nodes')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
