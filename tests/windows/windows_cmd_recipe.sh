#!/bin/sh
# SPDX-License-Identifier: MIT
# The Command Prompt lines of README.txt, run as a Windows user would: each
# is written into a .bat file, run by Wine's cmd in a fresh folder, and then
# kelvash.exe runs on the tf.txt it wrote. The recipe must write exactly the
# statement; echo, which README.txt warns against, must add the CR LF that
# gets the statement rejected.
#
#   tests/windows/windows_cmd_recipe.sh <work dir> <kelvash.exe> <emulator...>
set -eu
work=$1
program=$2
shift 2
statement='printcal([12+3]);'
failed=0
# Wine's own notices (a start again, tests/windows/wine_start.sh) kept off the
# program's output, and shown at the end.
export KELVASH_WINE_NOTICES="$work/wine-notices"
trap 'cat "$KELVASH_WINE_NOTICES" 2>/dev/null || true' EXIT

# line written into the .bat | bytes tf.txt must hold | end of kelvash's output
cases="<nul set /p =$statement>tf.txt|$statement|results: 15
echo $statement> tf.txt|$statement\r\n|unexpected event has occured!"

run_case() {
    line=$1 bytes=$2 ending=$3
    shift 3
    dir=$work/case
    rm -rf "$dir" && mkdir -p "$dir"
    printf '@echo off\r\n%s\r\n' "$line" > "$dir/x.bat"
    (cd "$dir" && "$@" cmd /c x.bat) < /dev/null > "$dir/cmd.out" 2>&1 ||
        { echo "FAIL [$line]: cmd /c x.bat failed: $(cat "$dir/cmd.out")"; return 1; }
    rm "$dir/x.bat" "$dir/cmd.out"
    # shellcheck disable=SC2059  # the expected bytes hold \r\n escapes
    printf "$bytes" > "$work/expected"
    cmp -s "$dir/tf.txt" "$work/expected" ||
        { echo "FAIL [$line]: tf.txt holds $(od -An -c "$dir/tf.txt")"; return 1; }
    status=0
    (cd "$dir" && env NO_COLOR=1 "$@" "$program") < /dev/null > "$work/output" 2>&1 ||
        status=$?
    # The output goes to a file: CR LF line ends, and no line feed after a
    # results line.
    last=$(tr -d '\r' < "$work/output" | tail -n 1)
    [ "$status" = 0 ] && [ "$last" = "$ending" ] ||
        { echo "FAIL [$line]: status $status, last line '$last', not '$ending'"; return 1; }
    echo "ok   [$line]"
}

while IFS='|' read -r line bytes ending; do
    run_case "$line" "$bytes" "$ending" "$@" || failed=1
done <<EOF
$cases
EOF
exit $failed
