#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, and tells a failure of Wine itself apart
# from the program's: the suite's emulator for a Windows build.
#
#   wine_start.sh <wine> <program> [arguments...]
#
# Now and then (about once in some thousands of starts) Wine's loader finds
# the address it needs for the shared user data taken, prints
#   err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018
# and exits with status 1 before the program has run at all; Wine prints that
# only with its "err" messages of the "virtual" channel on, which this script
# turns on (every other message stays off, as with WINEDEBUG=-all). When Wine
# fails to start the program in such a way, nothing has been read or written
# yet, so the program is started again, at most three starts in all, and each
# start again is told. When the third fails too, it is told that Wine did not
# start the program, with Wine's message, and the status is 125.
#
# The notices go to the file KELVASH_WINE_NOTICES names (appended), else to
# standard error. The program's standard error is held in a file until it
# ends, so that a failed start leaves nothing behind: what it wrote there
# comes after what it wrote on standard output, even where the two are one.
set -u
wine=$1
shift
notices=${KELVASH_WINE_NOTICES:-/dev/stderr}
starts=3

# What Wine prints when it could not start the program: the loader's own
# failures, before the program's first instruction, so on the first line.
not_started='wine: failed to map the shared user data|wine: could not load ntdll\.so|could not exec the wine loader|could not exec wineserver|the wine server failed to run|wine: failed to start |wine: failed to load start\.exe'

errors=$(mktemp "${TMPDIR:-/tmp}/wine_start.XXXXXX") || exit 125
start=1
while :; do
    WINEDEBUG=-all,err+virtual "$wine" "$@" 2>"$errors"
    status=$?
    failure=""
    if [ "$status" != 0 ]; then
        failure=$(head -n 1 "$errors" | grep -E "$not_started")
    fi
    [ -n "$failure" ] || break
    if [ "$start" -ge "$starts" ]; then
        echo "wine_start.sh: Wine did not start $1 in $starts starts, the last one saying: $failure" >>"$notices"
        cat "$errors" >&2
        rm -f "$errors"
        exit 125
    fi
    start=$((start + 1))
    echo "wine_start.sh: Wine failed to start $1 ($failure); starting it again ($start of $starts)" >>"$notices"
done
cat "$errors" >&2
rm -f "$errors"
exit "$status"
