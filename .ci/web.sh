#!/usr/bin/env bash
# The game's web page: built with emscripten, then played in headless Chromium against the
# native game on a pseudo-terminal. Each suite's last line, "N passed, N failed", goes into
# .ci/run's total.
set -euo pipefail
cd "$(dirname "$0")/.."

# Tools the page's build and its tests need; installed only where missing. Debian's
# python3-selenium is for Debian's /usr/bin/python3, which the tests run on.
# npm comes with some Node.js packages and is a package of its own in Debian.
npm=()
command -v npm >/dev/null || npm=(npm)
.ci/install_missing emscripten chromium chromium-driver python3-selenium strace g++ cmake ninja-build "${npm[@]}"

echo "== web page (emscripten): build/web/site/index.html"
cmake --preset web >/dev/null
cmake --build --preset web

echo "== native game, the reference terminal's"
cmake --preset release >/dev/null
cmake --build --preset release

# Both suites run, whatever the first one finds.
failed=0
echo "== web page in headless Chromium"
/usr/bin/python3 -u tests/web/browser_test.py build/web/site build/release/bin/arena tests/e2e/cases ||
    failed=1

echo "== the page's board, keypad, rules and accessibility in headless Chromium"
/usr/bin/python3 -u tests/web/page_test.py build/web/site build/release/bin/arena tests/e2e/cases \
    build/web/web/npm/node_modules/axe-core/axe.min.js || failed=1
exit "$failed"
