#!/usr/bin/env python3
"""The Windows zip holds the game, its text and its rules in one folder named as the zip,
and nothing else; both texts have Windows line ends, and the README's exit statuses are the
manual page's, as RULES.txt has them. Usage: check_zip.py ZIP"""

from __future__ import annotations

import pathlib
import re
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


def text(path: pathlib.Path, name: str) -> str:
    with zipfile.ZipFile(path) as zip_file:
        return zip_file.read(f"{path.stem}/{name}").decode("ascii")


def windows_lines(path: pathlib.Path) -> list[str]:
    return [f"{name} has a line end that is not CR LF" for name in ("README.txt", "RULES.txt")
            if re.search(r"(?<!\r)\n|\r(?!\n)", text(path, name))]


def section(rules: str, heading: str) -> list[str]:
    """A section of the manual page's text, without its heading and trailing blank lines."""
    lines = rules.split("\r\n")
    start = lines.index(heading) + 1
    end = next(at for at in range(start, len(lines)) if re.match(r"[A-Z]", lines[at]))
    while lines[end - 1] == "":
        end -= 1
    return lines[start:end]


def readme_statuses(path: pathlib.Path) -> list[str]:
    readme = text(path, "README.txt").split("\r\n")
    statuses = section(text(path, "RULES.txt"), "EXIT STATUS")
    # The README indents by four where the page's text indents by seven.
    told = [line[3:] if line else line for line in statuses]
    problems = []
    if not any(readme[at:at + len(told)] == told for at in range(len(readme))):
        problems.append(f"README.txt does not hold RULES.txt's EXIT STATUS section {told}")
    problems += [f"RULES.txt's exit statuses do not say {needed!r}"
                 for needed in ("arena: out of memory", "A game writes nothing else")
                 if not any(needed in line for line in told)]
    problems += [f"README.txt holds a placeholder: {line!r}" for line in readme if "@" in line]
    return problems


def main() -> int:
    path = pathlib.Path(sys.argv[1])
    return run_cases([
        ("the zip holds the game, README.txt and RULES.txt in one folder",
         lambda: members(path)),
        ("README.txt and RULES.txt have Windows line ends", lambda: windows_lines(path)),
        ("README.txt's exit statuses are the manual page's", lambda: readme_statuses(path)),
    ])


if __name__ == "__main__":
    sys.exit(main())
