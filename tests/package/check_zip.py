#!/usr/bin/env python3
"""The Windows zip holds the game, its text and its rules in one folder named as the zip,
and nothing else. Usage: check_zip.py ZIP"""

import pathlib
import sys
import zipfile


def main() -> int:
    path = pathlib.Path(sys.argv[1])
    if not path.exists():
        print(f"{path}: no such zip (cpack makes it: cmake --workflow --preset windows)")
        return 1
    names = sorted(zipfile.ZipFile(path).namelist())
    print(f"{path}:", " ".join(names))
    want = [f"{path.stem}/README.txt", f"{path.stem}/RULES.txt", f"{path.stem}/arena.exe"]
    if names != want:
        print(f"the zip should hold {want}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
