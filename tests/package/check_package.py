#!/usr/bin/env python3
"""Checks of the built packages, each a subcommand run by ctest:

  unpack DEB TGZ DIR        dpkg -x the package into DIR/deb, the archive into DIR/tgz
  metadata DEB VERSION ARCH the control fields: name, version, section, dependencies...
  contents DEB DIR PAGE VERSION
                            the file list with owners and modes, the tree of the archive,
                            the manual page and the changelog compressed as Debian does
                            (gzip -9n), the changelog's newest entry
  manual DIR                `man -l` shows the unpacked page without a warning
  lint PAGE                 groff and mandoc find nothing to warn about in the page
  install CMAKE BUILD DIR VERSION
                            `cmake --install BUILD --prefix DIR` gives bin/arena, the
                            manual page in share/man/man6 and the package's documents"""

from __future__ import annotations

import gzip
import os
import pathlib
import re
import shutil
import subprocess
import sys

from support.game import run_cases

PAGE = "usr/share/man/man6/arena.6.gz"
CHANGELOG = "usr/share/doc/arena/changelog.gz"
BINARY = "usr/games/arena"
# Every entry of the package: path, mode. Owner and group are root for all.
ENTRIES = {
    "./usr/": "drwxr-xr-x",
    "./usr/games/": "drwxr-xr-x",
    "./usr/games/arena": "-rwxr-xr-x",
    "./usr/share/": "drwxr-xr-x",
    "./usr/share/doc/": "drwxr-xr-x",
    "./usr/share/doc/arena/": "drwxr-xr-x",
    "./usr/share/doc/arena/changelog.gz": "-rw-r--r--",
    "./usr/share/doc/arena/copyright": "-rw-r--r--",
    "./usr/share/man/": "drwxr-xr-x",
    "./usr/share/man/man6/": "drwxr-xr-x",
    "./usr/share/man/man6/arena.6.gz": "-rw-r--r--",
}


class Checks:
    """The checks of one subcommand, each a case of the shared runner: a name that says what
    must hold, and whether it did."""

    def __init__(self) -> None:
        self.results: list[tuple[str, bool]] = []

    def expect(self, ok: bool, what: str) -> None:
        self.results.append((what, ok))

    def status(self) -> int:
        return run_cases((what, lambda ok=ok: [] if ok else ["it does not hold"])
                         for what, ok in self.results)


def output(*command: str, env: dict | None = None) -> subprocess.CompletedProcess:
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=120)


def unpack(deb: str, tgz: str, folder: str) -> int:
    root = pathlib.Path(folder)

    def unpacked() -> list[str]:
        shutil.rmtree(root, ignore_errors=True)
        (root / "tgz").mkdir(parents=True)
        subprocess.run(["dpkg", "-x", deb, str(root / "deb")], check=True)
        subprocess.run(["tar", "-xzf", tgz, "-C", str(root / "tgz")], check=True)
        return []

    return run_cases([(f"{deb} and {tgz} unpacked into {root}", unpacked)])


def metadata(deb: str, version: str, arch: str) -> int:
    checks = Checks()
    run = output("dpkg-deb", "--field", deb)
    fields: dict[str, str] = {}
    name = ""
    for line in run.stdout.splitlines():
        if line.startswith((" ", "\t")):
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    print(run.stdout)
    checks.expect(run.returncode == 0, "dpkg-deb reads the control fields")
    for field, value in (("Package", "arena"), ("Version", version),
                         ("Architecture", arch), ("Section", "games"),
                         ("Priority", "optional")):
        checks.expect(fields.get(field) == value, f"{field}: {value}")
    checks.expect(re.fullmatch(r"[^<>]+ <[^<>@ ]+@[^<>@ ]+>", fields.get("Maintainer", ""))
                  is not None, "Maintainer: a name and a mail address")
    depends = [d.strip() for d in fields.get("Depends", "").split(",")]
    # dpkg-shlibdeps names each shared library the binary needs, with a minimum version.
    for library in ("libc6", "libstdc++6", "libgcc-s1"):
        checks.expect(any(re.fullmatch(re.escape(library) + r" \(>= [0-9][^)]*\)", d)
                          for d in depends), f"Depends: {library} (>= version)")
    description = fields.get("Description", "").split("\n")
    checks.expect(0 < len(description[0]) <= 80 and not description[0].endswith("."),
                  "Description: a synopsis line of at most 80 characters")
    checks.expect(len(description) >= 3 and all(line.startswith(" ") and len(line) <= 80
                                                for line in description[1:]),
                  "Description: an extended description in lines of at most 80 characters")
    checks.expect(int(fields.get("Installed-Size", "0")) > 0, "Installed-Size")
    return checks.status()


def tree(folder: pathlib.Path) -> dict[str, bytes]:
    return {str(path.relative_to(folder)): path.read_bytes()
            for path in sorted(folder.rglob("*")) if path.is_file()}


def check_gzip_9n(checks: Checks, path: pathlib.Path, name: str) -> bytes:
    packed = path.read_bytes()
    # gzip -9n: no file name (flag byte 0), no time stamp, "maximum compression" (XFL 2).
    checks.expect(packed[:4] == b"\x1f\x8b\x08\x00", f"{name} is gzip without a file name")
    checks.expect(packed[4:8] == b"\0\0\0\0", f"{name} has no time stamp")
    checks.expect(packed[8] == 2, f"{name} is compressed at level 9")
    return gzip.decompress(packed)


def contents(deb: str, folder: str, page: str, version: str) -> int:
    checks = Checks()
    run = output("dpkg-deb", "--contents", deb)
    print(run.stdout)
    listed = {}
    for line in run.stdout.splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        listed[path] = (mode, owner)
    checks.expect(run.returncode == 0, "dpkg-deb lists the package")
    checks.expect(sorted(listed) == sorted(ENTRIES),
                  f"the package holds exactly {len(ENTRIES)} entries, all under /usr")
    for path, mode in ENTRIES.items():
        checks.expect(listed.get(path) == (mode, "root/root"), f"{path} is {mode} root/root")

    root = pathlib.Path(folder)
    binary = root / "deb" / BINARY
    checks.expect(os.access(binary, os.X_OK), f"dpkg -x gives an executable {BINARY}")
    described = output("file", "--brief", str(binary)).stdout
    checks.expect("ELF" in described and ", stripped" in described,
                  f"{BINARY} is a stripped ELF program ({described.strip()})")

    checks.expect(check_gzip_9n(checks, root / "deb" / PAGE, PAGE) ==
                  pathlib.Path(page).read_bytes(), f"{PAGE} is the manual page of the sources")
    changelog = check_gzip_9n(checks, root / "deb" / CHANGELOG, CHANGELOG).decode()
    checks.expect(changelog.startswith(f"arena ({version}) "),
                  f"the changelog's newest entry is version {version}")

    archives = list((root / "tgz").iterdir())
    checks.expect(len(archives) == 1, "the archive holds one folder")
    if len(archives) == 1:
        print(f"archive folder: {archives[0].name}")
        deb_tree = tree(root / "deb" / "usr")
        tgz_tree = tree(archives[0])
        checks.expect(sorted(deb_tree) == sorted(tgz_tree),
                      f"the archive has the package's files under /usr: {sorted(tgz_tree)}")
        checks.expect(deb_tree == tgz_tree, "the archive's files are the package's, byte for byte")
    return checks.status()


def manual(folder: str) -> int:
    checks = Checks()
    page = pathlib.Path(folder) / "deb" / PAGE
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    run = output("man", "--warnings", "-l", str(page), env=env)
    print(run.stdout[:1500])
    checks.expect(run.returncode == 0, f"man -l {page} succeeds")
    checks.expect(run.stderr == "", f"man -l writes no warning: {run.stderr.strip()!r}")
    text = run.stdout
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "HOW TO PLAY", "RULES", "INPUT",
                    "EXIT STATUS", "EXAMPLES"):
        checks.expect(re.search(rf"^{heading}$", text, re.MULTILINE) is not None,
                      f"the page shows its {heading} section")
    checks.expect(re.search(r"^ARENA\(6\)", text) is not None, "the page is arena(6)")
    checks.expect(all(len(line) <= 90 for line in text.splitlines()),
                  "no shown line is wider than the example's longest")
    return checks.status()


def lint(page: str) -> int:
    checks = Checks()
    groff = output("groff", "-t", "-man", "-ww", "-z", page)
    checks.expect(groff.returncode == 0 and groff.stderr == "",
                  f"groff -t -man -ww -z: {groff.stderr.strip()!r}")
    if shutil.which("mandoc"):
        mandoc = output("mandoc", "-T", "lint", "-W", "warning", page)
        checks.expect(mandoc.returncode == 0 and mandoc.stdout + mandoc.stderr == "",
                      f"mandoc -T lint -W warning: {(mandoc.stdout + mandoc.stderr).strip()!r}")
    else:
        print("mandoc not found: its lint skipped")
    return checks.status()


def install(cmake: str, build: str, folder: str, version: str) -> int:
    checks = Checks()
    root = pathlib.Path(folder)
    shutil.rmtree(root, ignore_errors=True)
    run = output(cmake, "--install", build, "--prefix", str(root))
    print(run.stdout + run.stderr)
    checks.expect(run.returncode == 0, "cmake --install succeeds")
    installed = sorted(tree(root)) if root.is_dir() else []
    expected = ["bin/arena", "share/doc/arena/changelog.gz", "share/doc/arena/copyright",
                "share/man/man6/arena.6.gz"]
    checks.expect(installed == expected, f"the installed files are {expected}: {installed}")
    if (root / "bin" / "arena").exists():
        game = output(str(root / "bin" / "arena"), "--version")
        checks.expect(game.stdout == f"arena {version}\n" and game.returncode == 0,
                      "the installed program runs and tells its version")
    return checks.status()


def main() -> int:
    command, *arguments = sys.argv[1:]
    return {"unpack": unpack, "metadata": metadata, "contents": contents, "manual": manual,
            "lint": lint, "install": install}[command](*arguments)


if __name__ == "__main__":
    sys.exit(main())
