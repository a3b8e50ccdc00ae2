#!/bin/sh
# SPDX-License-Identifier: MIT
# kelvash-check --lesson over a class of five, graded against the shipped
# lesson on files (examples/lessons/files.md): its report as text, CSV, JSON
# Lines and one student's Gradescope results.json, each against the expected
# file in tests/lessons/. Then both shipped lessons, each with a student who
# solves every exercise (status 0) and one who solves none (status 1), and
# the example of docs/lessons.md.
#
#   tests/checker/lesson_class.sh <kelvash-check> <work dir> <source dir>
set -eu
check=$1
work=$2
source=$3
expected=$source/tests/lessons
rm -rf "$work" && mkdir -p "$work/class"
failed=0
fail() { echo "$*"; failed=1; }

# Each answer's exact bytes.
answer() { mkdir -p "$work/class/${1%/*}" && printf "$2" > "$work/class/$1"; }
answer ann/line-feed.txt 'printcal([12+3]);'
answer ann/bom.txt 'printcal([5]);'
answer ann/utf-16.txt 'printcal([40+2]);'
answer ann/crlf.txt 'printcal([1]);\r\n'
answer ann/cr-inside.txt '1\n'
answer ben/line-feed.txt 'printcal([12+3]);\n'
answer ben/bom.txt 'printcal([5]);'
answer ben/utf-16.txt 'printcal([42]);'
answer ben/crlf.txt 'printcal([1]);\n'
answer ben/cr-inside.txt '8\n'
answer cat/line-feed.txt 'printcal([12+3]);\r'
answer cat/bom.txt '\357\273\277printcal([5]);'
answer cat/utf-16.txt 'printcal([40 + 2]);'
answer cat/crlf.txt 'printcal([1]);\r\n'
answer cat/cr-inside.txt 'results: 1'
answer dan/line-feed.txt.txt 'printcal([12+3]);'
answer dan/cr-inside.txt 'one'
answer eve/line-feed.txt 'printcal([12+3]);'
answer eve/bom.txt 'printcal([5])'
answer eve/utf-16.txt '\376\377\000p\000r\000i\000n\000t\000c\000a\000l\000(\000[\0004\0000\000+\0002\000]\000)\000;'
answer eve/crlf.txt 'printcal([1]);\r'
answer eve/cr-inside.txt '1'

# Runs kelvash-check in the class folder; compares its output with `want`
# and its status with `status`.
graded() {
    want=$1
    status=$2
    shift 2
    got=0
    (cd "$work/class" && "$check" "$@") > "$work/out" 2> "$work/err" || got=$?
    [ "$got" = "$status" ] || fail "$*: status $got, not $status"
    [ ! -s "$work/err" ] || fail "$*: $(cat "$work/err")"
    cmp -s "$work/out" "$want" || { fail "$*: not as $want"; diff "$want" "$work/out" || true; }
}
lesson=$source/examples/lessons/files.md
graded "$expected/class.txt" 1 --lesson="$lesson" ann ben cat dan eve
# With one descriptor besides the standard three, the same report: the lesson
# and each answer are closed once read.
got=0
(cd "$work/class" && prlimit --nofile=4 "$check" --lesson="$lesson" ann ben cat dan eve \
    3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-) > "$work/out" 2> "$work/err" || got=$?
[ "$got" = 1 ] && [ ! -s "$work/err" ] && cmp -s "$work/out" "$expected/class.txt" ||
    fail "one descriptor to spare: status $got: $(cat "$work/out" "$work/err")"
graded "$expected/class.csv" 1 --lesson="$lesson" --format=csv ann ben cat dan eve
graded "$expected/class.jsonl" 1 --lesson="$lesson" --format=json ann ben cat dan eve
graded "$expected/eve.results.json" 1 --lesson="$lesson" --format=gradescope eve/
graded "$expected/ann.results.json" 0 --lesson="$lesson" --format=gradescope ann
# The JSON lines and results.json as the schema of lessons' grades says.
python3 - "$source/schema/kelvash-lesson-grades.schema.json" "$expected/class.jsonl" \
    "$expected/eve.results.json" "$expected/ann.results.json" <<'END' || fail "not as the schema says"
import json, sys
schema = json.load(open(sys.argv[1], encoding="utf-8"))
lines = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8")]
results = [json.load(open(f, encoding="utf-8")) for f in sys.argv[3:]]
try:
    import jsonschema
except ImportError:
    sys.exit(0)  # read as JSON all the same
line = jsonschema.Draft202012Validator(schema)
gradescope = line.evolve(schema=schema["$defs"]["gradescope_results"])
for each in lines:
    line.validate(each)
for each in results:
    gradescope.validate(each)
END

# The language lesson: one student right throughout, one wrong throughout.
mkdir -p "$work/class/right" "$work/class/wrong"
answer right/first.txt 'printcal([3+4]);'
answer right/semicolon.txt 'rejected'
answer right/place-values.txt '10 6\n'
answer right/last-line.txt '5'
answer right/two-lines.txt 'printcal([99\n+12]);'
answer right/wrap-around.txt 'printcal([4294967295]);'
answer wrong/first.txt 'printcal([3+4]);\n'
answer wrong/semicolon.txt 'accepted'
answer wrong/place-values.txt 'not a digit'
answer wrong/last-line.txt '105'
answer wrong/two-lines.txt 'printcal([12]);'
answer wrong/wrap-around.txt 'printcal([-1]);'
lesson=$source/examples/lessons/language.md
graded "$expected/language-right.txt" 0 --lesson="$lesson" right
graded "$expected/language-wrong.txt" 1 --lesson="$lesson" wrong

# A CSV cell that starts with = + - @ (the case check_lesson_csv_formula), a
# tab or a CR is not run by a spreadsheet: it starts with '; one that only
# holds one later is as it is. Folders so named are made here: a checkout
# on Windows could not hold them.
tab=$(printf '\t')
cr=$(printf '\r')
mkdir -p "$work/class/${tab}ann" "$work/class/${cr}ben" "$work/class/x${tab}y${cr}z"
printf 'printcal(7);' > "$work/class/${tab}ann/seven.txt"
printf 'printcal(8);' > "$work/class/${cr}ben/seven.txt"
printf 'printcal(7);' > "$work/class/x${tab}y${cr}z/seven.txt"
graded "$expected/guard.csv" 1 --lesson="$expected/seven.md" --format=csv "${tab}ann" "${cr}ben" \
    "x${tab}y${cr}z"

# The root folder as a student: it has no last name, so it is named as
# given, '/', never by an empty name.
got=0
"$check" --lesson="$expected/seven.md" --format=csv / > "$work/out" 2> "$work/err" || got=$?
[ "$got" = 1 ] && [ ! -s "$work/err" ] && [ "$(cat "$work/out")" = "student,exercise,solved,fault,detail
/,seven,no,no-answer,there is no answer: the file is not there" ] ||
    fail "the root folder as a student: status $got: $(cat "$work/out" "$work/err")"

# A lesson of 1 MiB is read; one byte more, and it cannot be used.
{
    printf '# Seven\n\n'
    head -c $((1048576 - 2 - $(wc -c < "$expected/seven.md"))) /dev/zero | tr '\0' x
    printf '\n\n'
    tail -n +3 "$expected/seven.md"
} > "$work/largest.md"
[ "$(wc -c < "$work/largest.md")" = 1048576 ] || fail "largest.md: $(wc -c < "$work/largest.md") bytes"
got=0
"$check" --lesson="$work/largest.md" > "$work/out" 2>&1 || got=$?
[ "$got" = 0 ] && [ "$(cat "$work/out")" = "$work/largest.md: a lesson of 1 exercises: seven" ] ||
    fail "a lesson of 1 MiB: status $got: $(cat "$work/out")"
printf x >> "$work/largest.md"
got=0
"$check" --lesson="$work/largest.md" > "$work/out" 2> "$work/err" || got=$?
[ "$got" = 2 ] && [ ! -s "$work/out" ] &&
    [ "$(cat "$work/err")" = "$work/largest.md: error: a lesson is at most 1 MiB (1048576 bytes); this file is longer" ] ||
    fail "a lesson of 1 MiB and a byte: status $got: $(cat "$work/out" "$work/err")"

# The example of docs/lessons.md is a lesson that can be used.
sed -n '/^````markdown$/,/^````$/p' "$source/docs/lessons.md" | sed '1d;$d' > "$work/example.md"
[ -s "$work/example.md" ] || fail "docs/lessons.md: no example"
"$check" --lesson="$work/example.md" > "$work/out" 2>&1 || fail "docs/lessons.md: $(cat "$work/out")"
exit $failed
