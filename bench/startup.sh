#!/bin/sh
# Instructions for one whole run of kelvash on the shipped example, beside
# those of an empty C program, counted by callgrind over the whole process.
#
#   bench/startup.sh [path/to/kelvash]    (default: build/kelvash)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/kelvash}
case $program in /*) ;; *) program=$PWD/$program ;; esac
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : *//p'
}

printf 'int main(void){return 0;}\n' > "$scratch/empty.c"
${CC:-cc} -O2 -o "$scratch/empty" "$scratch/empty.c"
cp "$here/../examples/tf.txt" "$scratch/tf.txt"

empty=$(cd "$scratch" && count ./empty)
run=$(cd "$scratch" && count "$program")
printf '%-28s %10s instructions\n' "empty C program" "$empty"
printf '%-28s %10s instructions\n' "kelvash on examples/tf.txt" "$run"
printf '%-28s %10s instructions\n' "start-up and run overhead" "$((run - empty))"
