#!/usr/bin/env bash
# Mutation testing: faults put into the code one at a time, each of which the tests should
# find. Long, and outside the CI gate (.ci/run does not call it).
#
# - js: the page's modules that the Node tests cover (those tests/web/unit imports), by
#   StrykerJS (web/package.json's devDependencies, web/stryker.config.mjs); every module's
#   score and surviving mutants are printed, the whole report is build/mutation/js.html
#   (and js.json);
# - cpp: .ci/mutation_cpp.sh, where there is one: a table of C++ mutants, each built and run
#   against ctest.
#
# Usage: .ci/mutation.sh [js|cpp|all] [STRYKER_OPTION...]   (all by default; for instance
#        .ci/mutation.sh js --concurrency 4)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
(($#)) && shift

out=build/mutation
mkdir -p "$out"

js() {
    npm=()
    command -v npm >/dev/null || npm=(npm)
    .ci/install_missing nodejs "${npm[@]}"
    # StrykerJS exactly as web/package-lock.json names it, installed again when it changes.
    tools=$out/npm
    if ! cmp -s web/package-lock.json "$tools/package-lock.json" ||
        [ ! -x "$tools/node_modules/.bin/stryker" ]; then
        rm -rf "$tools" && mkdir -p "$tools"
        cp web/package.json web/package-lock.json "$tools"
        (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
    fi
    modules=$(grep -ho 'from "\(\.\./\)*web/page/[a-z_/]*\.js"' tests/web/unit/*.test.mjs |
        sed 's|^from "\(\.\./\)*||; s|"$||' | sort -u | paste -sd, -)
    echo "== StrykerJS on ${modules//,/ }"
    ARENA_MUTATE=$modules ARENA_MUTATION_DIR=$out ARENA_NODE_MODULES=$PWD/$tools/node_modules \
        "$tools/node_modules/.bin/stryker" run web/stryker.config.mjs "$@"
    node .ci/mutation_report.mjs "$out/js.json"
}

cpp() {
    if [ -f .ci/mutation_cpp.sh ]; then
        echo "== C++ mutants (.ci/mutation_cpp.sh)"
        bash .ci/mutation_cpp.sh
    else
        echo "== no C++ mutants: .ci/mutation_cpp.sh is missing"
    fi
}

case $what in
    js) js "$@" ;;
    cpp) cpp ;;
    all) js "$@" && cpp ;;
    *) echo "usage: $0 [js|cpp|all] [STRYKER_OPTION...]" >&2; exit 2 ;;
esac
