#!/usr/bin/env bash
# The Windows build (cross-compiled with MinGW-w64, tested under Wine) and the libc++ build,
# each through its workflow preset (which also makes the Windows zip). .ci/run adds up the
# ctest summaries that it prints.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install_missing g++-mingw-w64-x86-64-posix wine wine64 libc++-14-dev libc++abi-14-dev

# The tests start and stop the build's own Wine server; should a run break off between the two,
# the server is stopped here.
stop_wine() {
    WINEPREFIX=$PWD/build/windows/wine wineserver -k >/dev/null 2>&1 || true
}
trap stop_wine EXIT

# A zip from an earlier build must not be taken for this one's.
rm -f build/windows/package/arena-*-win64.zip
echo "== Windows build, tests under Wine, and the zip"
cmake --workflow --preset windows
# The zip holds the game, its text and its rules in one folder, and nothing else.
python3 - build/windows/package/arena-*-win64.zip <<'CHECK'
import pathlib, sys, zipfile
names = sorted(zipfile.ZipFile(sys.argv[1]).namelist())
print(sys.argv[1] + ":", " ".join(names))
folder = pathlib.Path(sys.argv[1]).stem
want = [f"{folder}/README.txt", f"{folder}/RULES.txt", f"{folder}/arena.exe"]
sys.exit(0 if names == want else f"the zip should hold {want}")
CHECK

echo "== tests built with clang and libc++"
cmake --workflow --preset libcxx
