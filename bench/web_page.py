#!/usr/bin/python3
"""The web page's two speeds, in headless Chromium, for doc/benchmark.md:

- first-prompt: when the game first waits for the keyboard (window.arenaFirstPrompt, ms from
  the navigation's start) with the CPU slowed (the DevTools protocol's
  Emulation.setCPUThrottlingRate), on a phone-sized and a desktop-sized page, on a first
  visit (nothing cached) and on a visit the service worker serves; each first visit beside
  one of a page that only streams and compiles the same game.wasm, its floor (the two in
  turn, so that both see the machine's same moments); and on a first visit when the rest of
  the page (the board, the answers, ...), loaded after that prompt, is set up
  (window.arenaPageReady);
- restore: how long a kept game of N fights takes to come back after a reload
  (window.arenaRestored), against N, at full speed and with the CPU slowed.

Each figure is the median of REPEATS runs (and the range). Run on Debian's /usr/bin/python3
after the web build: bench/web_page.py build/web/site [--repeats 5] [--rate 6]"""

import argparse
import pathlib
import shutil
import statistics
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "tests"), str(ROOT / "tests" / "web")]

import harness  # noqa: E402


# A page that does only what the page's head does first: stream and compile the game's module.
FLOOR_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>The module compiled</title>
<script src="compile.js"></script></head><body></body></html>
"""
FLOOR_SCRIPT = """WebAssembly.compileStreaming(fetch("game.wasm"))
    .then(() => { window.arenaFirstPrompt = performance.now(); });
"""


def floor_site(site: pathlib.Path, folder: pathlib.Path) -> pathlib.Path:
    """The compile-only page in folder, with the site's game.wasm."""
    (folder / "index.html").write_text(FLOOR_PAGE)
    (folder / "compile.js").write_text(FLOOR_SCRIPT)
    shutil.copy(site / "game.wasm", folder / "game.wasm")
    return folder


def figure(values: list) -> str:
    return f"{statistics.median(values):.0f} ms ({min(values):.0f} to {max(values):.0f})"


# What the load transferred: the page and everything it fetched.
TRANSFERRED_JS = ("return performance.getEntries().filter(e => 'transferSize' in e)"
                  ".reduce((sum, e) => sum + e.transferSize, 0)")


def first_prompt(browser, url: str, rate: float, served_by_worker: bool,
                 whole: bool = False) -> tuple:
    """(ms, bytes transferred, ms until the whole page is set up where whole, else None); a
    first visit is a new browser's, with nothing cached."""
    if served_by_worker:
        driver = browser.driver
        driver.get(url)
        harness.worker_ready(driver)
    else:
        browser.quit()
        driver = browser.driver
    driver.get("about:blank")
    driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
    try:
        driver.get(url)
        harness.wait_until(lambda: driver.execute_script("return window.arenaFirstPrompt"),
                           "the first prompt", lambda: "none")
        ready = None
        if whole:
            harness.wait_until(lambda: driver.execute_script("return window.arenaPageReady"),
                               "the whole page", lambda: "not yet")
            ready = driver.execute_script("return window.arenaPageReady")
        worker = driver.execute_script(
            "return performance.getEntriesByType('navigation')[0].workerStart > 0")
        if worker != served_by_worker:
            raise AssertionError(f"served by the worker: {worker}")
        return (driver.execute_script("return window.arenaFirstPrompt"),
                driver.execute_script(TRANSFERRED_JS), ready)
    finally:
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})


def restore(driver, url: str, fights: int, slowed: float) -> tuple:
    harness.clear_storage(driver, url)
    page = harness.Page(driver, url)
    page.wait()
    lines = harness.play_long_game(driver, fights)
    page.wait()
    link = len(page.js("return window.arenaShareLink()"))
    times = {}
    for rate in (1, slowed):
        times[rate] = []
        for _ in range(3):
            driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
            try:
                driver.refresh()
                page = harness.Page(driver)
                page.wait()
                times[rate].append(page.js("return window.arenaRestored.ms"))
            finally:
                driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
    return lines, link, times


def measure(site: pathlib.Path, repeats: int = 5, rate: float = 6, only: str | None = None,
            report=print) -> dict:
    """The figures: {"site": {file: bytes}, "first_prompt": {(screen, how): [ms]} with how
    "first visit", "compile only", "service worker" or "whole page" (a first visit's page all
    set up), "transferred": {screen: bytes a first
    visit took}, "restores": [{fights, lines, link, "full": [ms], "slowed": [ms]}]};
    report(text) is told each figure as it comes."""
    site = site.resolve()
    figures = {"site": {f.name: f.stat().st_size for f in sorted(site.iterdir())},
               "first_prompt": {}, "transferred": {}, "restores": []}
    server, url = harness.serve(site)
    floor_folder = tempfile.TemporaryDirectory(prefix="arena-compile-only-")
    floor_server, floor_url = harness.serve(floor_site(site, pathlib.Path(floor_folder.name)))
    browsers = []
    try:
        if only != "restore":
            for name, screen in (("phone", harness.PHONE), ("desktop", harness.DESKTOP)):
                setup = (lambda d, s=screen: harness.emulate(d, s)) if screen.mobile else None
                browser = harness.Browser(f"bench-{name}", screen.size, setup)
                browsers.append(browser)
                page, floor, transferred, whole = [], [], [], []
                for _ in range(repeats):
                    ms, sent, ready = first_prompt(browser, url, rate, False, whole=True)
                    page.append(ms)
                    transferred.append(sent)
                    whole.append(ready)
                    floor.append(first_prompt(browser, floor_url, rate, False)[0])
                worker = [first_prompt(browser, url, rate, True)[0] for _ in range(repeats)]
                figures["transferred"][name] = max(transferred)
                for how, times in (("first visit", page), ("compile only", floor),
                                   ("service worker", worker), ("whole page", whole)):
                    figures["first_prompt"][(name, how)] = times
                    report(f"first prompt at {rate:g}x, {name}, {how}: {figure(times)}")
                report(f"first visit against compile only, {name}: "
                       f"{statistics.median(page) / statistics.median(floor):.2f}")
        if only != "first-prompt":
            browser = harness.Browser("bench-restore", harness.DESKTOP.size)
            browsers.append(browser)
            for fights in (10, 100, 300, 1000):
                lines, link, times = restore(browser.driver, url, fights, rate)
                figures["restores"].append({"fights": fights, "lines": lines, "link": link,
                                            "full": times[1], "slowed": times[rate]})
                report(f"restore, {fights} fights ({lines} lines, a link of {link} characters): "
                       f"{figure(times[1])}; at {rate:g}x {figure(times[rate])}")
    finally:
        for browser in browsers:
            browser.quit()
        server.shutdown()
        floor_server.shutdown()
        floor_folder.cleanup()
    return figures


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--rate", type=float, default=6)
    parser.add_argument("--only", choices=["first-prompt", "restore"])
    args = parser.parse_args()
    site = pathlib.Path(args.site)
    print(f"site: {sum(f.stat().st_size for f in site.iterdir()) / 1000:.0f} KB, index.html "
          f"{(site / 'index.html').stat().st_size / 1000:.0f} KB")
    measure(site, args.repeats, args.rate, args.only)
    return 0


if __name__ == "__main__":
    sys.exit(main())
