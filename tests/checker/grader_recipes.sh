#!/bin/sh
# SPDX-License-Identifier: MIT
# The grader recipes of docs/checker.md, taken from that page itself and run on a
# small folder of submissions: one that adds up to 15, one with a final line
# feed, one that adds up to 16 and one with no tf.txt; and again with the
# checker missing, which must fail every submission and say so. The Gradescope
# recipe needs jq: without it that part is a skip (status 77) that names it.
#
#   tests/checker/grader_recipes.sh <folder of kelvash-check> <work dir> <docs/checker.md>
set -eu
bin=$1
work=$2
doc=$3
rm -rf "$work" && mkdir -p "$work"
subs=$work/submissions
mkdir -p "$subs/alice" "$subs/bob" "$subs/carol" "$subs/dave"
printf 'printcal([12+3]);' > "$subs/alice/tf.txt"
printf 'printcal([12+3]);\n' > "$subs/bob/tf.txt"
printf 'printcal([12+4]);' > "$subs/carol/tf.txt"
failed=0
fail() { echo "$*"; failed=1; }

# A PATH with the tools the recipes use and no kelvash-check, whatever is
# installed on this machine.
tools=$work/tools
mkdir -p "$tools"
for tool in sh jq sed tar gzip mkdir; do
    if command -v $tool >/dev/null; then
        ln -s "$(command -v $tool)" "$tools/$tool"
    fi
done

# GitHub Classroom: the setup command and the command of the workflow, run in
# each submission's checkout with the release archive where the page says.
setup=$(sed -n 's/^ *setup-command: //p' "$doc")
run=$(sed -n 's/^ *command: //p' "$doc")
if [ -z "$setup" ] || [ -z "$run" ]; then
    fail "docs/checker.md: no Classroom setup-command or command"
fi
archive() {  # <archive> <programs...>: the static release's layout
    top=$work/archive/kelvash-0.1.0-linux-x86_64-static
    rm -rf "$work/archive" && mkdir -p "$top/bin"
    out=$1
    shift
    for program in "$@"; do cp "$bin/$program" "$top/bin/"; done
    tar czf "$out" -C "$work/archive" kelvash-0.1.0-linux-x86_64-static
}
archive "$work/full.tar.gz" kelvash kelvash-debug kelvash-check
archive "$work/no-checker.tar.gz" kelvash kelvash-debug
classroom() {  # <archive or "none"> <name:status...>
    given=$1
    shift
    for who in "$@"; do
        name=${who%:*}
        want=${who#*:}
        checkout=$work/classroom/$name
        rm -rf "$checkout" && mkdir -p "$checkout/.github"
        cp -R "$subs/$name/." "$checkout/"
        [ "$given" = none ] || cp "$work/$given" "$checkout/.github/kelvash-static.tar.gz"
        status=0
        (cd "$checkout" && PATH=$tools sh -c "$setup" && PATH=$tools sh -c "$run") \
            > "$work/$name.classroom" 2>&1 || status=$?
        case $want in
        0) [ "$status" = 0 ] || fail "Classroom ($given): $name's test ended with $status, not 0" ;;
        *) [ "$status" != 0 ] || fail "Classroom ($given): $name's test passed" ;;
        esac
    done
}
classroom full.tar.gz alice:0 bob:1 carol:1 dave:1
classroom no-checker.tar.gz alice:1 bob:1
classroom none alice:1

# Gradescope: run_autograder as the page gives it, /autograder a scratch folder.
if ! command -v jq >/dev/null; then
    [ "$failed" = 0 ] || exit 1
    echo "GitHub Classroom's recipe passed; skipped: jq is not installed (Gradescope's recipe)"
    exit 77
fi
sed -n '/^#!\/bin\/sh$/,/^```$/p' "$doc" | sed '$d' |
    sed "s|/autograder|$work/autograder|g" > "$work/run_autograder"
grep -q 'results.json' "$work/run_autograder" || fail "docs/checker.md: no run_autograder"
expected() {
    case $1 in
    alice) echo '{"tests":[{"name":"./tf.txt","max_score":1,"score":1,"output":"results: 15"}]}' ;;
    bob) echo '{"tests":[{"name":"./tf.txt","max_score":1,"score":0,"output":"a line feed follows the '"';'"' at line 1, column 18\\nhint: the '"';'"' must be the last character (an editor adds a line feed at the end of a file); write the file without it: printf '"'printcal([12+3]);'"' > ./tf.txt"}]}' ;;
    carol) echo '{"tests":[{"name":"./tf.txt","max_score":1,"score":0,"output":"expected results: 15, got results: 16"}]}' ;;
    dave) echo '{"tests":[{"name":"./tf.txt","max_score":1,"score":0,"output":"cannot open: No such file or directory\\nhint: a folder is read through the tf.txt in it"}]}' ;;
    missing) echo '{"score":0,"output":"kelvash-check is not installed: install it in setup.sh"}' ;;
    esac
}
gradescope() {  # <submission> <PATH> <status>
    rm -rf "$work/autograder" && mkdir -p "$work/autograder/results"
    cp -R "$subs/$1" "$work/autograder/submission"
    status=0
    PATH=$2 sh "$work/run_autograder" > "$work/$1.gradescope" 2>&1 || status=$?
    [ "$status" = "$3" ] ||
        fail "Gradescope: run_autograder ended with $status for $1: $(cat "$work/$1.gradescope")"
}
for name in alice bob carol dave; do
    gradescope $name "$bin:$tools" 0
    got=$(jq -c . "$work/autograder/results/results.json" 2>&1) || true
    [ "$got" = "$(expected $name)" ] || fail "Gradescope: $name's results.json is $got"
done
gradescope alice "$tools" 1
got=$(jq -c . "$work/autograder/results/results.json" 2>&1) || true
[ "$got" = "$(expected missing)" ] || fail "Gradescope without the checker: results.json is $got"

[ "$failed" = 0 ] && echo "the grader recipes give each submission its due, and none without the checker"
exit $failed
