#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs workflow presets on a busy machine: beside them, stress-ng keeps two
# busy processes per core (or KELVASH_LOAD_WORKERS of them), from before the
# first preset's start (once the load average has climbed to their number)
# to the last one's end, and is stopped whatever happens.
# Says how each preset went, and the load average seen while they ran.
#
#   tests/project/under_load.sh PRESET...  e.g. tests/project/under_load.sh default web
#
# The windows preset runs as ./check runs it: one Wine prefix in
# build-windows/wine, made first, and one wineserver for the whole suite,
# ended at the end.
set -u
cd "$(dirname "$0")/../.." || exit 1
if [ $# -eq 0 ]; then
    echo "usage: tests/project/under_load.sh PRESET..." >&2
    exit 2
fi
if ! command -v stress-ng >/dev/null; then
    echo "under_load.sh: stress-ng is not installed: sudo apt-get install stress-ng" >&2
    exit 1
fi
cores=$(nproc)
workers=${KELVASH_LOAD_WORKERS:-$((2 * cores))}
log=$(mktemp -d "${TMPDIR:-/tmp}/under_load.XXXXXX") || exit 1

stress=""
sampler=""
wine=""
stop() {
    # stress-ng leads a session of its own: the group is its workers too.
    [ -z "$stress" ] || kill -TERM "-$stress" 2>/dev/null
    [ -z "$sampler" ] || kill "$sampler" 2>/dev/null
    wait 2>/dev/null
    [ -z "$wine" ] || wineserver -k 2>/dev/null
    stress="" sampler="" wine=""
}
trap 'stop; rm -rf "$log"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

setsid stress-ng --cpu "$workers" --quiet > "$log/stress" 2>&1 &
stress=$!
# The 1-minute load average, every 5 s, while the presets run.
(while :; do cut -d' ' -f1 /proc/loadavg; sleep 5; done) > "$log/load" &
sampler=$!
echo "under_load.sh: stress-ng with $workers busy processes on $cores cores"
# The load average takes a minute or so to climb: the presets start once it
# has reached the number of busy processes, or after two minutes.
warmed=$(($(date +%s) + 120))
until awk -v want="$workers" '{ exit !($1 >= want) }' /proc/loadavg || [ "$(date +%s)" -ge "$warmed" ]; do
    sleep 2
done
echo "under_load.sh: load average $(cut -d' ' -f1 /proc/loadavg) at the start"

failed=0
summary=""
for preset in "$@"; do
    if [ "$preset" = windows ] && [ -z "$wine" ]; then
        export WINEDEBUG=-all WINEPREFIX="$PWD/build-windows/wine"
        mkdir -p "$WINEPREFIX"
        wineserver -p
        wine=on
        cmake "-DEMULATOR=sh;$PWD/tests/windows/wine_start.sh;wine" -P tests/windows/wine_prefix.cmake
    fi
    began=$(date +%s)
    if cmake --workflow --preset "$preset"; then
        outcome=passed
    else
        outcome=FAILED
        failed=1
    fi
    summary="$summary
under_load.sh: $preset $outcome in $(($(date +%s) - began)) s"
done
if ! kill -0 "$stress" 2>/dev/null; then
    echo "under_load.sh: stress-ng stopped before the presets ended:"
    cat "$log/stress"
    failed=1
fi
stop
echo "$summary"
awk -v cores="$cores" 'NR == 1 { low = high = $1 } { sum += $1; if ($1 < low) low = $1; if ($1 > high) high = $1 }
    END { if (NR) printf "under_load.sh: load average (1 min) seen: %.1f to %.1f, %.1f on the whole, on %d cores\n",
              low, high, sum / NR, cores }' "$log/load"
exit "$failed"
