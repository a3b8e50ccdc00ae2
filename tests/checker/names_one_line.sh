#!/bin/sh
# SPDX-License-Identifier: MIT
# A name that holds a line feed or an escape sequence is written on one line,
# quoted as the text diagnostics quote it, wherever kelvash-check names it:
# the rows of a lesson's text report, its messages on standard error, a
# lesson's own errors, the errors of a list of paths, and of an option. A student's folder
# named to read as another student's row forges none, and its CSV and JSON
# rows hold its name as those formats escape it. Such folders cannot be
# checked out on every system, so they are made here.
#
#   tests/checker/names_one_line.sh <kelvash-check> <work dir> <source dir>
set -eu
check=$1
work=$2
source=$3
rm -rf "$work" && mkdir -p "$work"
failed=0
fail() { echo "$*"; failed=1; }

esc=$(printf '\033')
forger="zed
ann: 1 of 1 solved${esc}[8m"
# The folder's name with $1 after it, quoted.
quoted() { printf "%s%s'" "'zed'\$'\\n''ann: 1 of 1 solved'\$'\\033''[8m" "${1-}"; }
mkdir -p "$work/$forger" "$work/ann"
printf 'printcal(7);' > "$work/ann/seven.txt"
cp "$source/tests/lessons/seven.md" "$work/l.md"

# Runs kelvash-check in the work folder; its status must be $1, its
# standard output $2 and its standard error $3, to the byte.
ran() {
    printf '%s' "$2" > "$work/want-out"
    printf '%s' "$3" > "$work/want-err"
    status=$1
    shift 3
    got=0
    (cd "$work" && "$check" "$@") > "$work/out" 2> "$work/err" || got=$?
    for stream in out err; do
        cmp -s "$work/want-$stream" "$work/$stream" ||
            fail "$*: std$stream $(od -An -c "$work/$stream")"
    done
    [ "$got" = "$status" ] || fail "$*: status $got, not $status"
}

ran 1 "$(quoted /seven.txt): not solved: no-answer: there is no answer: the file is not there
$(quoted): 0 of 1 solved
ann/seven.txt: solved
ann: 1 of 1 solved
" "" --lesson=l.md "$forger" ann
ran 1 'student,exercise,solved,fault,detail
"zed
ann: 1 of 1 solved'"$esc"'[8m",seven,no,no-answer,there is no answer: the file is not there
' "" --lesson=l.md --format=csv "$forger"
ran 1 '{"student":"zed\u000aann: 1 of 1 solved\u001b[8m","exercise":"seven","kind":"write","path":"zed\u000aann: 1 of 1 solved\u001b[8m/seven.txt","solved":false,"fault":"no-answer","detail":"there is no answer: the file is not there"}
' "" --lesson=l.md --format=json "$forger"

# A student that is not a folder, a lesson that cannot be opened, a lesson's
# errors, and a lesson's own line.
ran 2 "" "kelvash-check: $(quoted /x) is not there: each student is a folder holding an answer per exercise
" --lesson=l.md "$forger/x"
ran 2 "" "kelvash-check: cannot open $(quoted .md): No such file or directory
" --lesson="$forger.md"
printf '# Seven\n' > "$work/$forger.md"
ran 2 "" "$(quoted .md):2:1: error: a lesson holds at least one exercise, headed '## TITLE'
" --lesson="$forger.md"
cp "$work/l.md" "$work/$forger.md"
ran 0 "$(quoted .md): a lesson of 1 exercises: seven
" "" --lesson="$forger.md"

# A list of paths that cannot be opened, and one with a fault in a line.
ran 1 "" "kelvash-check: cannot open $(quoted .none): No such file or directory
" --files-from="$forger.none"
printf 'ann/seven.txt\0x\n' > "$work/$forger.lst"
ran 1 "" "kelvash-check: $(quoted .lst):1: a NUL byte in the line, which no path holds (a list from find -print0 goes with --files0-from); the rest of the list is not read
" --files-from="$forger.lst"
# A folder whose name begins with '-', given by a glob, is told as an option.
ran 2 "" "kelvash-check: unknown option '-zed'\$'\\n''ann: 1 of 1 solved'\$'\\033''[8m'
usage: kelvash-check [OPTIONS] [PATH...]
Try 'kelvash-check --help' for more.
" "-$forger"
exit $failed
