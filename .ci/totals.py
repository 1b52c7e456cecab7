#!/usr/bin/env python3
"""The total of a CI run: the tests of every ctest run, read from their JUnit files (every test
preset writes build/junit/PRESET.xml), and the cases of the steps that run a script of their
own, read from its "N cases, F failed" lines; then the steps that failed. Prints one line per
source and then "ci: P passed, F failed" (and the failed steps); exits 1 if anything failed.

Usage: .ci/totals.py JUNIT_FOLDER [--cases LOG]... [--failed-step NAME]..."""

from __future__ import annotations

import argparse
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

CASES = re.compile(r"^(\d+) cases, (\d+) failed$", re.MULTILINE)


def junit_counts(path: pathlib.Path) -> tuple[int, int]:
    """(passed, failed) of one ctest run: a test that did not run, or ran and failed, failed."""
    suite = ElementTree.parse(path).getroot()
    passed = failed = 0
    for case in suite.iter("testcase"):
        ok = case.get("status") == "run" and case.find("failure") is None \
            and case.find("error") is None
        passed += ok
        failed += not ok
    return passed, failed


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("junit", type=pathlib.Path)
    parser.add_argument("--cases", action="append", default=[], type=pathlib.Path)
    parser.add_argument("--failed-step", action="append", default=[])
    args = parser.parse_args()

    passed = failed = 0
    for path in sorted(args.junit.glob("*.xml")):
        try:
            p, f = junit_counts(path)
        except ElementTree.ParseError as error:
            print(f"ci: {path}: unreadable ({error})")
            p, f = 0, 1
        print(f"ci: ctest --preset {path.stem}: {p} passed, {f} failed")
        passed, failed = passed + p, failed + f
    for log in args.cases:
        for count, fails in CASES.findall(log.read_text(errors="replace")):
            print(f"ci: {count} cases, {fails} failed")
            passed, failed = passed + int(count) - int(fails), failed + int(fails)

    steps = f"; steps failed: {', '.join(args.failed_step)}" if args.failed_step else ""
    print(f"ci: {passed} passed, {failed} failed{steps}")
    return 1 if failed or args.failed_step else 0


if __name__ == "__main__":
    sys.exit(main())
