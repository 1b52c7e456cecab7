#!/usr/bin/python3
"""The web page's two speeds, in headless Chromium, for doc/benchmark.md:

- first-prompt: when the game first waits for the keyboard (window.arenaFirstPrompt, ms from
  the navigation's start) with the CPU slowed (the DevTools protocol's
  Emulation.setCPUThrottlingRate), on a phone-sized and a desktop-sized page, on a first
  visit (nothing cached) and on a visit the service worker serves;
- restore: how long a kept game of N fights takes to come back after a reload
  (window.arenaRestored), against N, at full speed and with the CPU slowed.

Each figure is the median of REPEATS runs (and the range). Run on Debian's /usr/bin/python3
after the web build: bench/web_page.py build/web/site [--repeats 5] [--rate 6]"""

import argparse
import pathlib
import statistics
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "tests"), str(ROOT / "tests" / "web")]

import harness  # noqa: E402


def figure(values: list) -> str:
    return f"{statistics.median(values):.0f} ms ({min(values):.0f} to {max(values):.0f})"


def first_prompt(browser, url: str, rate: float, served_by_worker: bool) -> float:
    """A first visit is a new browser's, with nothing cached."""
    if served_by_worker:
        driver = browser.driver
        driver.get(url)
        driver.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[0]())")
    else:
        browser.quit()
        driver = browser.driver
    driver.get("about:blank")
    driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
    try:
        driver.get(url)
        harness.wait_until(lambda: driver.execute_script("return window.arenaFirstPrompt"),
                           "the first prompt", lambda: "none")
        worker = driver.execute_script(
            "return performance.getEntriesByType('navigation')[0].workerStart > 0")
        if worker != served_by_worker:
            raise AssertionError(f"served by the worker: {worker}")
        return driver.execute_script("return window.arenaFirstPrompt")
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


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--rate", type=float, default=6)
    parser.add_argument("--only", choices=["first-prompt", "restore"])
    args = parser.parse_args()
    server, url = harness.serve(pathlib.Path(args.site).resolve())
    size = sum(f.stat().st_size for f in pathlib.Path(args.site).iterdir())
    print(f"site: {size / 1000:.0f} KB, index.html "
          f"{(pathlib.Path(args.site) / 'index.html').stat().st_size / 1000:.0f} KB")
    browsers = []
    try:
        if args.only != "restore":
            for name, screen in (("phone", harness.PHONE), ("desktop", harness.DESKTOP)):
                setup = (lambda d, s=screen: harness.emulate(d, s)) if screen.mobile else None
                browser = harness.Browser(f"bench-{name}", screen.size, setup)
                browsers.append(browser)
                for worker in (False, True):
                    times = [first_prompt(browser, url, args.rate, worker)
                             for _ in range(args.repeats)]
                    how = "served by the service worker" if worker else "first visit"
                    print(f"first prompt at {args.rate:g}x, {name}, {how}: {figure(times)}")
        if args.only != "first-prompt":
            browser = harness.Browser("bench-restore", harness.DESKTOP.size)
            browsers.append(browser)
            for fights in (10, 100, 300, 1000):
                lines, link, times = restore(browser.driver, url, fights, args.rate)
                print(f"restore, {fights} fights ({lines} lines, a link of {link} characters): "
                      f"{figure(times[1])}; at {args.rate:g}x {figure(times[args.rate])}")
    finally:
        for browser in browsers:
            browser.quit()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
