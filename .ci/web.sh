#!/usr/bin/env bash
# The game's web page: built with emscripten, then tested (ctest --preset web): the page's
# modules in Node.js, then the page played in Chromium, WebKit (WebKitGTK's MiniBrowser on an
# X server of the suite's own) and Firefox against the native game on a pseudo-terminal (the
# release preset's, which ctest builds first). ctest's summary goes into .ci/run's total.
set -euo pipefail
cd "$(dirname "$0")/.."

# Tools the page's build and its tests need; installed only where missing. Debian's
# python3-selenium is for Debian's /usr/bin/python3, which the tests run on; the browsers are
# Debian's (webkit2gtk-driver brings WebKitWebDriver and MiniBrowser, xvfb its X server).
# npm comes with some Node.js packages and is a package of its own in Debian.
npm=()
command -v npm >/dev/null || npm=(npm)
.ci/install_missing emscripten chromium chromium-driver webkit2gtk-driver xvfb firefox-esr \
    python3-selenium python3-websockets python3-uvloop \
    strace mandoc g++ cmake redis-server python3-redis python3-hiredis haproxy \
    ninja-build "${npm[@]}"

echo "== web page (emscripten): build/web/site/index.html"
cmake --preset web >/dev/null
cmake --build --preset web

echo "== the native game (the reference), the page's modules in Node.js, the page in Chromium, WebKit and Firefox"
ctest --preset web
