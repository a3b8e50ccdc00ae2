#!/bin/sh
# SPDX-License-Identifier: MIT
# kelvash with its standard output closed must not report success.
set -u
program=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir/run" || exit 1
printf 'printcal([12+3]);' > "$dir/run/tf.txt"
cd "$dir/run" || exit 1
"$program" >&- 2>"$dir/stderr"
status=$?
expected='kelvash: write error: Bad file descriptor'
if [ "$status" -ne 1 ] || [ "$(cat "$dir/stderr")" != "$expected" ]; then
    echo "expected status 1 and '$expected', got $status and '$(cat "$dir/stderr")'"
    exit 1
fi
