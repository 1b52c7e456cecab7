#!/usr/bin/env bash
# The browser gate on a machine with no core to spare: two fresh clones of the commit each run
# .ci/web.sh at the same time, while one busy loop per core runs besides. Prints how each run
# ended and how long it took; both must pass. Usage: bench/web_under_load.sh [COMMIT]
set -euo pipefail
top=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=${1:-HEAD}
work=$(mktemp -d /tmp/arena-web-load-XXXXXX)
busy=()
stop() {
    ((${#busy[@]})) && kill "${busy[@]}" 2>/dev/null
    wait 2>/dev/null || true
}
trap stop EXIT

for copy in 1 2; do
    git clone -q "$top" "$work/$copy"
    git -C "$work/$copy" checkout -q "$(git -C "$top" rev-parse "$commit")"
done
for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    busy+=($!)
done
echo "$(nproc) busy loops; two runs of .ci/web.sh at once, logs in $work/N.log"
runs=()
for copy in 1 2; do
    (
        start=$SECONDS
        if bash "$work/$copy/.ci/web.sh" >"$work/$copy.log" 2>&1; then verdict=passed; else verdict=FAILED; fi
        echo "run $copy: $verdict in $((SECONDS - start)) s"
        [ "$verdict" = passed ]
    ) &
    runs+=($!)
done
failed=0
for run in "${runs[@]}"; do
    wait "$run" || failed=1
done
exit "$failed"
