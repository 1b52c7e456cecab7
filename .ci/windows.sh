#!/usr/bin/env bash
# The Windows build (cross-compiled with MinGW-w64, tested under Wine) and the libc++ build,
# each through its workflow preset; then the Windows zip. Usage: .ci/windows.sh [SUMMARIES]
# appends ctest's summary lines to SUMMARIES, for .ci/run to add up.
set -euo pipefail
cd "$(dirname "$0")/.."
summaries=${1:-/dev/null}

need=()
for pkg in g++-mingw-w64-x86-64-posix wine wine64 libc++-14-dev libc++abi-14-dev; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if ((${#need[@]})); then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

# The tests start and stop the build's own Wine server; should a run break off between the two,
# the server is stopped here.
stop_wine() {
    WINEPREFIX=$PWD/build/windows/wine wineserver -k >/dev/null 2>&1 || true
}
trap stop_wine EXIT

echo "== Windows build, tests under Wine, and the zip"
cmake --workflow --preset windows | tee -a "$summaries"
ls -l build/windows/package/arena-1.0-win64.zip

echo "== tests built with clang and libc++"
cmake --workflow --preset libcxx | tee -a "$summaries"
