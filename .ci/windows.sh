#!/usr/bin/env bash
# The Windows build (cross-compiled with MinGW-w64, tested under Wine) and the libc++ build,
# each through its workflow preset (which also makes the Windows zip), then the zip's check
# (ctest --preset windows-package). .ci/run adds up the ctest summaries that it prints.
set -euo pipefail
cd "$(dirname "$0")/.."

.ci/install_missing g++-mingw-w64-x86-64-posix wine wine64 libc++-14-dev libc++abi-14-dev zip unzip

# The tests start and stop the build's own Wine server; should a run break off between the two,
# the server is stopped here.
stop_wine() {
    WINEPREFIX=$PWD/build/windows/wine wineserver -k >/dev/null 2>&1 || true
}
trap stop_wine EXIT

# The zip, as the Debian packages (.ci/package.sh), is the same for every build of a commit:
# the linker stamps arena.exe with SOURCE_DATE_EPOCH and cpack the zip's members.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

# A zip from an earlier build must not be taken for this one's.
rm -f build/windows/package/arena-*-win64.zip
echo "== Windows build, tests under Wine, and the zip"
cmake --workflow --preset windows
ctest --preset windows-package

echo "== tests built with clang and libc++"
cmake --workflow --preset libcxx
