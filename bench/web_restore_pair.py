#!/usr/bin/python3
"""Two builds of the web page side by side: how long a kept game of N fights takes to come
back after a reload (window.arenaRestored.ms), each build's page reloaded in turn with the
other's, so that both see the same machine at the same moments.

The game is played once, in the first build's page (harness.play_long_game); then both
builds' pages open it from its link (window.arenaShareLink()), each in a browser whose
storage was emptied, so both keep and replay the same lines. Each figure is the median of ROUNDS reloads (and the range), at full speed and
with the CPU slowed (Emulation.setCPUThrottlingRate). Run on Debian's /usr/bin/python3 after
the web builds: bench/web_restore_pair.py SITE OTHER_SITE [--fights 300 1000] [--rounds 6]
[--rate 6]"""

import argparse
import pathlib
import statistics
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "tests"), str(ROOT / "tests" / "web")]

import harness  # noqa: E402


def figure(values: list) -> str:
    return f"{statistics.median(values):.0f} ms ({min(values):.0f} to {max(values):.0f})"


def restored(driver, rate: float) -> dict:
    driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
    try:
        driver.refresh()
        page = harness.Page(driver)
        page.wait()
        return page.js("return window.arenaRestored")
    finally:
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("other")
    parser.add_argument("--fights", type=int, nargs="+", default=[300, 1000])
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--rate", type=float, default=6)
    args = parser.parse_args()
    sites = [pathlib.Path(args.site).resolve(), pathlib.Path(args.other).resolve()]
    served = [harness.serve(site) for site in sites]
    browsers = [harness.Browser(f"bench-pair-{i}", harness.DESKTOP.size) for i in range(2)]
    try:
        drivers = [b.driver for b in browsers]
        for fights in args.fights:
            for driver, (_, url) in zip(drivers, served):
                harness.clear_storage(driver, url)
            page = harness.Page(drivers[0], served[0][1])
            page.wait()
            harness.play_long_game(drivers[0], fights)
            page.wait()
            link = page.js("return window.arenaShareLink()")
            fragment = link[link.index("#"):]
            # Both pages from the link, each browser's storage emptied first, so that each
            # keeps the game alone, as it came.
            harness.clear_storage(drivers[0], served[0][1])
            for driver, (_, url) in zip(drivers, served):
                harness.Page(driver, url + fragment, keep=True).wait()
            times = {rate: ([], []) for rate in (1, args.rate)}
            lines = set()
            for rate, (first, second) in times.items():
                for _ in range(args.rounds):
                    for driver, kept in zip(drivers, (first, second)):
                        got = restored(driver, rate)
                        lines.add(got["lines"])
                        kept.append(got["ms"])
            if len(lines) != 1:
                raise AssertionError(f"the two pages restored different games: {lines} lines")
            count = lines.pop()
            for i, site in enumerate(sites):
                print(f"restore, {fights} fights ({count} lines), {site}: "
                      f"{figure(times[1][i])}; at {args.rate:g}x {figure(times[args.rate][i])}")
    finally:
        for browser in browsers:
            browser.quit()
        for server, _ in served:
            server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
