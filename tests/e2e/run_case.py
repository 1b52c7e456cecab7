#!/usr/bin/env python3
"""Runs one end-to-end case: pipes CASE.in into the game and compares, byte for byte, its
whole standard output with CASE.out and its exit status with CASE.status (0 when absent)."""

import difflib
import pathlib
import subprocess
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: run_case.py GAME CASE", file=sys.stderr)
        return 2
    game, case = sys.argv[1], pathlib.Path(sys.argv[2])
    given = case.with_suffix(".in").read_bytes()
    expected = case.with_suffix(".out").read_bytes()
    status_file = case.with_suffix(".status")
    expected_status = int(status_file.read_text().strip()) if status_file.exists() else 0

    run = subprocess.run([game], input=given, capture_output=True, timeout=60)
    failed = False
    if run.returncode != expected_status:
        print(f"exit status {run.returncode}, expected {expected_status}")
        failed = True
    if run.stdout != expected:
        print("output differs from", case.with_suffix(".out").name)
        diff = difflib.unified_diff(
            expected.decode("latin-1").splitlines(keepends=True),
            run.stdout.decode("latin-1").splitlines(keepends=True),
            "expected", "actual")
        sys.stdout.writelines(list(diff)[:200])
        failed = True
    if run.stderr:
        print("standard error:", run.stderr.decode("latin-1")[:4000])
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
