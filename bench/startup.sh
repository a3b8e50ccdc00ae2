#!/bin/sh
# SPDX-License-Identifier: MIT
# What a run costs, counted by callgrind over the whole process (start-up,
# the run and its output), summed over three statements: the example, one of
# 96 characters with two forty-digit numbers, and a rejected one. Beside it,
# the same behaviour as plain C with printf (bench/reference.c) and empty C
# programs, static and dynamic. It first checks that the reference prints what
# each kelvash prints, and stops when it does not.
#
#   bench/startup.sh [dynamic kelvash [static kelvash]]
#                    (default: build/kelvash and build-static/kelvash)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
dynamic=$(absolute "${1:-$here/../build/kelvash}")
static=$(absolute "${2:-$here/../build-static/kelvash}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

nines=9999999999999999999999999999999999999999
sevens=7777777777777777777777777777777777777777
mkdir "$scratch/1" "$scratch/2" "$scratch/3"
printf '%s' 'printcal([12+3]);' > "$scratch/1/tf.txt"
printf '%s' "printcal([$nines+$sevens-5]);" > "$scratch/2/tf.txt"
printf '%s' 'print(5)' > "$scratch/3/tf.txt"

# Instructions of one program, summed over the three statements.
count() {
    total=0
    for d in 1 2 3; do
        n=$(cd "$scratch/$d" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
            2>&1 >/dev/null | sed -n 's/.*Collected : *//p')
        total=$((total + n))
    done
    echo "$total"
}

printf 'int main(void){return 0;}\n' > "$scratch/empty.c"
cc=${CC:-cc}
$cc -O2 -o "$scratch/empty" "$scratch/empty.c"
$cc -O2 -static -o "$scratch/empty-static" "$scratch/empty.c"
$cc -O2 -o "$scratch/reference" "$here/reference.c"

# The yardstick is only worth counting while it does what kelvash does: the
# same bytes and the same exit status for each statement.
output_of() {  # <program> <statement> <file>
    (cd "$scratch/$2" && env -u NO_COLOR -u TERM "$1" > "$3"; printf '\n(exit status %s)\n' "$?" >> "$3")
}
same_as_reference() {
    for d in 1 2 3; do
        output_of "$scratch/reference" "$d" "$scratch/reference.out"
        output_of "$1" "$d" "$scratch/kelvash.out"
        if ! cmp -s "$scratch/reference.out" "$scratch/kelvash.out"; then
            echo "startup.sh: bench/reference.c and $1 differ on $(cat "$scratch/$d/tf.txt"):" >&2
            cat -v "$scratch/reference.out" > "$scratch/reference.txt"
            cat -v "$scratch/kelvash.out" > "$scratch/kelvash.txt"
            diff "$scratch/reference.txt" "$scratch/kelvash.txt" >&2 || true
            echo "startup.sh: bring bench/reference.c in line with kelvash before measuring" >&2
            exit 1
        fi
    done
}
for program in "$dynamic" "$static"; do
    if [ -x "$program" ]; then
        same_as_reference "$program"
    fi
done

reference=$(count "$scratch/reference")
row() {
    printf '%-34s %10s instructions  %5s\n' "$1" "$2" \
        "$(awk -v a="$2" -v b="$reference" 'BEGIN { printf "%.2fx", a / b }')"
}
echo "whole runs of three statements, against plain C with printf:"
row "empty C program, dynamic" "$(count "$scratch/empty")"
row "empty C program, static" "$(count "$scratch/empty-static")"
row "plain C (bench/reference.c)" "$reference"
[ -x "$dynamic" ] && row "kelvash, dynamic ($(basename "$(dirname "$dynamic")"))" "$(count "$dynamic")"
[ -x "$static" ] && row "kelvash, static ($(basename "$(dirname "$static")"))" "$(count "$static")"
exit 0
