#!/bin/sh
# SPDX-License-Identifier: MIT
# kelvash.exe under Wine on a pseudo-terminal: Wine gives it a console of its
# own, without a window, and the program must end without waiting for Enter.
# Wine redraws the output with its own cursor moves, so only its text is
# compared: the last line of the run, and no question about Enter.
#
#   wine_terminal.sh <scratch dir> <kelvash.exe> <emulator...>
set -u
dir=$1
program=$2
shift 2
# script(1) takes one shell command: the emulator's words and the program,
# each quoted.
command=exec
for word in "$@" "$program"; do
    command="$command '$(printf '%s' "$word" | sed "s/'/'\\\\''/g")'"
done
rm -rf "$dir" && mkdir -p "$dir/run" || exit 1
printf 'printcal([12+3]);' >"$dir/run/tf.txt"
cd "$dir/run" || exit 1
timeout 120 script -q -e -c "$command" /dev/null </dev/null >"$dir/terminal"
status=$?
# The text less escape sequences, carriage returns and the spaces that Wine
# writes as cursor moves.
text=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$dir/terminal" | tr -d '\r ')
if [ "$status" -ne 0 ] || ! printf '%s\n' "$text" | grep -qx 'results:15' ||
    printf '%s\n' "$text" | grep -q 'PressEnter'; then
    echo "expected status 0, 'results: 15' and no question about Enter; got status $status and:"
    printf '%s\n' "$text"
    exit 1
fi
