#!/bin/sh
# SPDX-License-Identifier: MIT
# kelvash.exe on a Windows console that refuses virtual-terminal processing
# (a test build whose SetConsoleMode always fails), under Wine on a terminal:
# it must write no ANSI sequence at all, neither colour nor clear, every
# other byte as before, and clear the console through the console's calls.
#
#   tests/windows/windows_console_without_sequences.sh <work dir> <case dir>
#       <refused build .exe> <kelvash.exe> <script> <emulator...>
#
# The case (a terminal case whose output is cleared and coloured) gives the
# tf.txt and the bytes that a console taking sequences gets. Wine draws its
# console on the terminal with sequences of its own: the cursor hidden and
# shown around each character, a space as "erase, one column right", the
# clear as a blank line for each row of the screen buffer and the cursor
# home. Those are read back into text; what is left is what the program
# wrote.
set -eu
work=$1 case=$2 refused=$3 plain=$4 script=$5
shift 5
esc=$(printf '\033')
rm -rf "$work" && mkdir -p "$work/run"
cp "$case/tf.txt" "$work/run/tf.txt"
# Wine's own notices (a start again, tests/windows/wine_start.sh) kept off the
# program's output, and shown at the end.
export KELVASH_WINE_NOTICES="$work/wine-notices"
trap 'cat "$KELVASH_WINE_NOTICES" 2>/dev/null || true' EXIT

emulator="$*"

# The program's bytes as Wine's console drew them on the terminal.
drawn() {  # <program.exe>
    (cd "$work/run" && "$script" -q -e -c "stty -onlcr && exec env -u NO_COLOR -u TERM $emulator '$1' < /dev/null" \
        /dev/null) < /dev/null > "$work/raw" 2>&1
    sed -e "s/$esc\[?25[lh]//g" -e "s/$esc\[K$esc\[1C/ /g" -e "s/$esc\[K//g" "$work/raw" | tr -d '\r'
}

# What a console without sequences must show: the case's output less the
# clear and the colours.
sed -e "s/$esc\[H$esc\[2J$esc\[3J//" -e "s/$esc\[[0-9;]*m//g" "$case/stdout" > "$work/expected"

failed=0
drawn "$refused" > "$work/refused"
# The clear: the screen's rows blanked, then the cursor home, before the
# first byte of the run; after it the run's bytes and nothing else.
# Wine puts the cursor home when it starts drawing, too: the run's own home
# is the last.
home=$(grep -n "^$esc\[H" "$work/refused" | tail -n 1 | cut -d: -f1)
blanked=$(head -n "${home:-1}" "$work/refused" | grep -c '^$' || true)
if [ -z "$home" ] || [ "$blanked" -lt 2 ]; then
    echo "FAIL: the console was not cleared (blanked rows, then the cursor home, before the run)"
    failed=1
fi
tail -n "+${home:-1}" "$work/refused" | sed "1s/^$esc\[H//" > "$work/shown"
if grep -q "$esc" "$work/shown"; then
    echo "FAIL: an ANSI sequence reached a console that refuses them:"
    cat -v "$work/shown"
    failed=1
elif ! cmp -s "$work/expected" "$work/shown"; then
    echo "FAIL: the console shows another text than the run's:"
    diff "$work/expected" "$work/shown" | cat -v
    failed=1
fi

# The same reading of a console that takes sequences keeps them: the
# reading does not hide a sequence the program wrote.
drawn "$plain" > "$work/plain"
if ! grep -q "$esc\[31m" "$work/plain"; then
    echo "FAIL: the reading of Wine's console lost the colour sequences of kelvash.exe"
    failed=1
fi
[ "$failed" = 0 ] && echo "a console without virtual-terminal processing gets no sequence"
exit "$failed"
