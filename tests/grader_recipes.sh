#!/bin/sh
# SPDX-License-Identifier: MIT
# The grader recipes of docs/checker.md, taken from that page itself and run on a
# small folder of submissions: one that adds up to 15, one with a final line
# feed, one that adds up to 16 and one with no tf.txt. The Gradescope recipe
# needs jq: without it that part is a skip (status 77) that names it.
#
#   tests/grader_recipes.sh <folder of kelvash-check> <work dir> <docs/checker.md>
set -eu
bin=$1
work=$2
readme=$3
PATH=$bin:$PATH
export PATH
rm -rf "$work" && mkdir -p "$work"
subs=$work/submissions
mkdir -p "$subs/alice" "$subs/bob" "$subs/carol" "$subs/dave"
printf 'printcal([12+3]);' > "$subs/alice/tf.txt"
printf 'printcal([12+3]);\n' > "$subs/bob/tf.txt"
printf 'printcal([12+4]);' > "$subs/carol/tf.txt"
failed=0
fail() { echo "$*"; failed=1; }

# GitHub Classroom: the "run" command of autograding.json in each submission.
run=$(sed -n 's/.*"run": "\([^"]*\)".*/\1/p' "$readme")
[ -n "$run" ] || fail "README: no autograding.json run command"
for who in alice:0 bob:1 carol:1 dave:1; do
    name=${who%:*}
    want=${who#*:}
    status=0
    (cd "$subs/$name" && sh -c "$run") > "$work/$name.out" 2>&1 || status=$?
    [ "$status" = "$want" ] || fail "GitHub Classroom: $name's test ended with $status, not $want"
done

# Gradescope: run_autograder as README gives it, /autograder a scratch folder.
if ! command -v jq >/dev/null; then
    [ "$failed" = 0 ] || exit 1
    echo "GitHub Classroom's recipe passed; skipped: jq is not installed (Gradescope's recipe)"
    exit 77
fi
sed -n '/^#!\/bin\/sh$/,/^```$/p' "$readme" | sed '$d' |
    sed "s|/autograder|$work/autograder|g" > "$work/run_autograder"
grep -q 'results.json' "$work/run_autograder" || fail "README: no run_autograder"
expected() {
    case $1 in
    alice) echo '{"tests":[{"name":"./tf.txt","max_score":1,"score":1,"output":"results: 15"}]}' ;;
    bob) echo '{"tests":[{"name":"./tf.txt","max_score":1,"score":0,"output":"terminator missing at line 1, column 18"}]}' ;;
    carol) echo '{"tests":[{"name":"./tf.txt","max_score":1,"score":0,"output":"results: 16"}]}' ;;
    dave) echo '{"tests":[{"name":"./tf.txt","max_score":1,"score":0,"output":"cannot open: No such file or directory"}]}' ;;
    esac
}
for name in alice bob carol dave; do
    rm -rf "$work/autograder" && mkdir -p "$work/autograder/results"
    cp -R "$subs/$name" "$work/autograder/submission"
    sh "$work/run_autograder" > "$work/$name.gradescope" 2>&1 ||
        fail "Gradescope: run_autograder failed for $name: $(cat "$work/$name.gradescope")"
    got=$(jq -c . "$work/autograder/results/results.json" 2>&1) || true
    [ "$got" = "$(expected $name)" ] || fail "Gradescope: $name's results.json is $got"
done
[ "$failed" = 0 ] && echo "the grader recipes give each submission its due"
exit $failed
