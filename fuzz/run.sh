#!/usr/bin/env bash
# Fuzzes the whole game for a bounded time: fuzz/run.sh FUZZER [SECONDS]
# Seeds: the committed corpus and every end-to-end session. New inputs stay in a temporary
# folder; a crash, hang, leak or sanitizer report fails the run and is left as crash-* or
# timeout-* here, to be added to fuzz/regressions/.
set -euo pipefail
fuzzer=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$here"/corpus/* "$work/corpus/"
for f in "$here"/../tests/e2e/cases/*.in "$here"/regressions/*; do
    [ -f "$f" ] && cp "$f" "$work/corpus/e2e-$(basename "$f")"
done
# The regressions first, one by one: each must now pass.
for f in "$here"/regressions/*; do
    if [ -f "$f" ] && ! "$fuzzer" "$f" >"$work/regression.log" 2>&1; then
        cat "$work/regression.log"
        echo "regression $(basename "$f") fails"
        exit 1
    fi
done
"$fuzzer" "$work/corpus" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$PWD/"
