#!/usr/bin/env python3
"""The Windows zip holds the game, its text and its rules in one folder named as the zip,
and nothing else. Usage: check_zip.py ZIP"""

import pathlib
import sys
import zipfile

from support.game import run_cases


def members(path: pathlib.Path) -> list[str]:
    if not path.exists():
        return [f"{path}: no such zip (cpack makes it: cmake --workflow --preset windows)"]
    names = sorted(zipfile.ZipFile(path).namelist())
    print(f"{path}:", " ".join(names))
    want = [f"{path.stem}/README.txt", f"{path.stem}/RULES.txt", f"{path.stem}/arena.exe"]
    return [] if names == want else [f"the zip holds {names}, expected {want}"]


def main() -> int:
    path = pathlib.Path(sys.argv[1])
    return run_cases([("the zip holds the game, README.txt and RULES.txt in one folder",
                       lambda: members(path))])


if __name__ == "__main__":
    sys.exit(main())
