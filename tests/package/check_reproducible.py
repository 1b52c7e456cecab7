#!/usr/bin/env python3
"""The packages are reproducible: every member of each carries one time, the SOURCE_DATE_EPOCH
that cpack was given, and a second build, of a copy of the sources at another path and at
another time, gives the very same bytes.

Usage: check_reproducible.py SOURCE BUILD WORK PRESET [-DNAME=VALUE...] PACKAGE...
SOURCE and BUILD are the first build's source and build folders, PACKAGE its packages (under
BUILD); the copy goes into WORK and is built there with the configure, build and package
presets PRESET, and -D options that leave the packages as they are (tests off, for speed)."""

from __future__ import annotations

import calendar
import io
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tarfile
import zipfile

from support.game import run_cases

HINT = ("a build of sources with no git commit and without SOURCE_DATE_EPOCH stamps the time "
        "of the build (the package preset takes the commit's time itself); the windows preset "
        "needs it exported, as .ci/windows.sh does: SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)")


def ar_members(data: bytes) -> list[tuple[str, int, bytes]]:
    """A .deb's ar members: name, time, contents."""
    assert data[:8] == b"!<arch>\n", "not an ar archive"
    members, at = [], 8
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        members.append((header[:16].decode().strip().rstrip("/"), int(header[16:28]),
                        data[at + 60:at + 60 + size]))
        at += 60 + size + size % 2
    return members


def tar_times(packed: bytes) -> list[tuple[str, int]]:
    with tarfile.open(fileobj=io.BytesIO(packed)) as archive:
        return [(member.name, int(member.mtime)) for member in archive.getmembers()]


def pe_time(program: bytes) -> int:
    """The link time in a Windows program's header."""
    header = struct.unpack_from("<I", program, 0x3C)[0]
    assert program[header:header + 4] == b"PE\0\0", "not a Windows program"
    return struct.unpack_from("<I", program, header + 8)[0]


def stamps(package: pathlib.Path) -> list[tuple[str, int]]:
    """Every time that the package holds: of its members, their members, gzip headers and
    the program's link time. A zip's times have a resolution of two seconds."""
    data = package.read_bytes()
    found = []
    if package.suffix == ".deb":
        for name, mtime, contents in ar_members(data):
            found.append((name, mtime))
            if name.endswith(".tar.gz"):
                found += [(f"{name}: {member}", t) for member, t in tar_times(contents)]
    elif package.suffix == ".zip":
        with zipfile.ZipFile(package) as archive:
            for info in archive.infolist():
                found.append((info.filename, calendar.timegm(info.date_time + (0, 0, 0))))
                if info.filename.endswith(".exe"):
                    found.append((f"{info.filename}'s link time", pe_time(archive.read(info))))
    else:
        found += tar_times(data)
    return found


def one_time(package: pathlib.Path) -> tuple[int, list[str]]:
    """The one time of the package, and the stamps that carry another. A zip's times, made in
    UTC, are to two seconds; the program's link time in it is exact."""
    found = stamps(package)
    coarse = package.suffix == ".zip"
    exact = [t for name, t in found if not coarse or name.endswith("link time")]
    epoch = exact[0] if exact else found[0][1]
    others = [f"{name} carries {t}, not {epoch}" for name, t in found
              if abs(t - epoch) > (1 if coarse and not name.endswith("link time") else 0)]
    return epoch, others


def copy_sources(source: pathlib.Path, copy: pathlib.Path) -> None:
    shutil.rmtree(copy, ignore_errors=True)
    top_level = {"build", ".git", ".cache"}
    shutil.copytree(source, copy, symlinks=True, ignore=lambda folder, names: [
        name for name in names if name == "node_modules"
        or (pathlib.Path(folder) == source and name in top_level)])


def rebuild(source: pathlib.Path, work: pathlib.Path, preset: str, options: list[str],
            epoch: int) -> list[str]:
    copy = work / "source"
    copy_sources(source, copy)
    environment = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    for command in (["cmake", "--preset", preset, *options],
                    ["cmake", "--build", "--preset", preset], ["cpack", "--preset", preset]):
        run = subprocess.run(command, cwd=copy, env=environment, capture_output=True, text=True,
                             timeout=1200)
        if run.returncode != 0:
            return [f"{' '.join(command)} failed: {(run.stdout + run.stderr)[-3000:]}"]
    return []


def main() -> int:
    source, build, work, preset, *rest = sys.argv[1:]
    options = [argument for argument in rest if argument.startswith("-D")]
    packages = [pathlib.Path(argument) for argument in rest if not argument.startswith("-D")]
    source, build, work = pathlib.Path(source), pathlib.Path(build), pathlib.Path(work)
    epochs = {}

    def members_at_one_time(package: pathlib.Path):
        def check() -> list[str]:
            epoch, others = one_time(package)
            epochs[package] = epoch
            return others[:10] + ([HINT] if others else [])
        return check

    def same_bytes(package: pathlib.Path):
        def check() -> list[str]:
            again = work / "source" / "build" / preset / package.relative_to(build)
            if not again.exists():
                return [f"the second build made no {again}"]
            if again.read_bytes() == package.read_bytes():
                return []
            return [f"{again} differs from {package}", HINT]
        return check

    def second_build() -> list[str]:
        if len(set(epochs.values())) != 1:
            return [f"the packages carry different times: {sorted(set(epochs.values()))}"]
        return rebuild(source, work, preset, options, next(iter(epochs.values())))

    cases = [(f"every time in {package.name} is one, SOURCE_DATE_EPOCH's",
              members_at_one_time(package)) for package in packages]
    cases.append((f"a second build, of a copy of the sources in {work}", second_build))
    cases += [(f"the second build's {package.name} is the first's, byte for byte",
               same_bytes(package)) for package in packages]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
