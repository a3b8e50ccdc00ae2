#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks what lands where, that
# the installed program runs, that the manual page renders, and, when a
# .deb was made in <build>/packages, that it holds the same files.
#
#   tests/packaging/install_check.sh <build dir>
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix/usr" >/dev/null
files="usr/bin/kelvash usr/bin/kelvash-debug usr/bin/kelvash-check usr/share/man/man1/kelvash.1.gz
usr/share/man/man1/kelvash-debug.1.gz usr/share/man/man1/kelvash-check.1.gz
usr/share/doc/kelvash/copyright"
for f in $files; do
    [ -f "$prefix/$f" ] || { echo "install: $f is missing"; exit 1; }
done

mkdir "$prefix/run"
printf 'printcal([10-4*2/1]);' > "$prefix/run/tf.txt"
last=$(cd "$prefix/run" && "$prefix/usr/bin/kelvash" | tail -n 1)
[ "$last" = "results: 17" ] || { echo "install: the installed kelvash printed '$last'"; exit 1; }

if command -v man >/dev/null; then
    for page in kelvash kelvash-debug kelvash-check; do
        file=$prefix/usr/share/man/man1/$page.1.gz
        warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
        [ -z "$warnings" ] || { echo "install: $page(1) has warnings: $warnings"; exit 1; }
        MANWIDTH=80 man -l "$file" | grep -q 'tf.txt' ||
            { echo "install: $page(1) does not render"; exit 1; }
    done
fi

# The sessions in the pages' EXAMPLES, run with the installed programs: a
# "$ " line is a command, the lines after it what it prints. The sessions of
# one page run in one folder, in order.
for page in kelvash kelvash-debug kelvash-check; do
    dir=$prefix/examples-$page
    mkdir "$dir"
    # Each .EX to .EE block into a file of its own, the escapes undone.
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' "$build/$page.1" |
        awk -v dir="$dir" '/^\.EX$/ { n++; inside = 1; next } /^\.EE$/ { inside = 0 }
            inside { print > (dir "/block" n) }'
    n=1
    while [ -f "$dir/block$n" ]; do
        block=$dir/block$n
        n=$((n + 1))
        grep -q '^\$ ' "$block" || continue
        sed -n 's/^\$ //p' "$block" > "$dir/commands"
        grep -v '^\$ ' "$block" > "$dir/expected" || true
        (cd "$dir" && PATH=$prefix/usr/bin:$PATH sh ./commands) > "$dir/actual" 2>&1 || true
        cmp -s "$dir/expected" "$dir/actual" || {
            echo "install: an example of $page(1) prints otherwise:"
            diff "$dir/expected" "$dir/actual" || true
            exit 1
        }
    done
done

for deb in "$build"/packages/*.deb; do
    [ -f "$deb" ] || continue
    listing=$(dpkg-deb -c "$deb")
    for f in $files; do
        echo "$listing" | grep -q "\./$f\$" || { echo "package: $deb lacks $f"; exit 1; }
    done
done
echo "install check passed"
