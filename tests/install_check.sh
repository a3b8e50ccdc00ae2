#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks what lands where, that
# the installed program runs, that the manual page renders, and, when a
# .deb was made in <build>/packages, that it holds the same files.
#
#   tests/install_check.sh <build dir>
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix/usr" >/dev/null
files="usr/bin/kelvash usr/bin/kelvash-debug usr/share/man/man1/kelvash.1.gz
usr/share/man/man1/kelvash-debug.1.gz usr/share/doc/kelvash/copyright"
for f in $files; do
    [ -f "$prefix/$f" ] || { echo "install: $f is missing"; exit 1; }
done

mkdir "$prefix/run"
printf 'printcal([10-4*2/1]);' > "$prefix/run/tf.txt"
last=$(cd "$prefix/run" && "$prefix/usr/bin/kelvash" | tail -n 1)
[ "$last" = "results: 17" ] || { echo "install: the installed kelvash printed '$last'"; exit 1; }

if command -v man >/dev/null; then
    for page in kelvash kelvash-debug; do
        file=$prefix/usr/share/man/man1/$page.1.gz
        warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
        [ -z "$warnings" ] || { echo "install: $page(1) has warnings: $warnings"; exit 1; }
        MANWIDTH=80 man -l "$file" | grep -q 'tf.txt' ||
            { echo "install: $page(1) does not render"; exit 1; }
    done
fi

for deb in "$build"/packages/*.deb; do
    [ -f "$deb" ] || continue
    listing=$(dpkg-deb -c "$deb")
    for f in $files; do
        echo "$listing" | grep -q "\./$f\$" || { echo "package: $deb lacks $f"; exit 1; }
    done
done
echo "install check passed"
