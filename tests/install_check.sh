#!/bin/sh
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
for f in usr/bin/kelvash usr/bin/kelvash-debug usr/share/man/man1/kelvash.1; do
    [ -f "$prefix/$f" ] || { echo "install: $f is missing"; exit 1; }
done

mkdir "$prefix/run"
printf 'printcal([10-4*2/1]);' > "$prefix/run/tf.txt"
last=$(cd "$prefix/run" && "$prefix/usr/bin/kelvash" | tail -n 1)
[ "$last" = "results: 17" ] || { echo "install: the installed kelvash printed '$last'"; exit 1; }

if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/usr/share/man/man1/kelvash.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "install: the manual page has warnings: $warnings"; exit 1; }
    MANWIDTH=80 man -l "$prefix/usr/share/man/man1/kelvash.1" | grep -q 'tf.txt' ||
        { echo "install: the manual page does not render"; exit 1; }
fi

for deb in "$build"/packages/*.deb; do
    [ -f "$deb" ] || continue
    listing=$(dpkg-deb -c "$deb")
    for f in usr/bin/kelvash usr/bin/kelvash-debug usr/share/man/man1/kelvash.1; do
        echo "$listing" | grep -q "\./$f\$" || { echo "package: $deb lacks $f"; exit 1; }
    done
done
echo "install check passed"
