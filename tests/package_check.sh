#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the packages as a user or a distribution meets them.
#
#   tests/package_check.sh deb <file.deb>      lintian: no error, no warning
#   tests/package_check.sh zip <file.zip>      what a Windows user unpacks
#   tests/package_check.sh tgz <file.tar.gz>   a static build that runs anywhere
set -eu
kind=$1
package=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $package: $*"; exit 1; }

case $kind in
deb)
    # Errors and warnings fail; the informational tags do not.
    status=0
    report=$(lintian --fail-on error,warning "$package" 2>&1) || status=$?
    report=$(echo "$report" | grep -v 'running with root privileges' || true)
    [ "$status" = 0 ] || fail "lintian reports:
$report"
    [ -z "$report" ] || echo "$report"
    ;;
zip)
    cd "$scratch" && cmake -E tar xf "$package"
    top=$(ls "$scratch")
    for f in kelvash.exe kelvash-debug.exe README.txt LICENSE.txt example/tf.txt; do
        [ -f "$scratch/$top/$f" ] || fail "lacks $f"
    done
    for f in kelvash.exe kelvash-debug.exe; do
        x86_64-w64-mingw32-objdump -h "$scratch/$top/$f" | grep -q '\.debug' && fail "$f is not stripped"
        [ -z "$(x86_64-w64-mingw32-nm "$scratch/$top/$f" 2>/dev/null)" ] || fail "$f has symbols"
    done
    for f in README.txt LICENSE.txt; do
        # Every line feed comes after a carriage return.
        lf=$(tr -cd '\n' < "$scratch/$top/$f" | wc -c)
        crlf=$(grep -c "$(printf '\r')\$" "$scratch/$top/$f" || true)
        [ "$lf" -gt 0 ] && [ "$lf" = "$crlf" ] || fail "$f does not have CRLF line ends"
    done
    [ -z "$(find "$scratch/$top" -name '*.1' -o -name '*.1.gz')" ] || fail "holds a manual page"
    ;;
tgz)
    cd "$scratch" && tar xzf "$package"
    top=$(ls "$scratch")
    for f in kelvash kelvash-debug; do
        program=$scratch/$top/bin/$f
        [ -x "$program" ] || fail "lacks bin/$f"
        # No program interpreter and no shared library: nothing to load.
        readelf -lW "$program" | grep -q INTERP && fail "bin/$f is dynamically linked"
        readelf -dW "$program" 2>/dev/null | grep -q NEEDED && fail "bin/$f needs a shared library"
        readelf -SW "$program" | grep -q '\.symtab' && fail "bin/$f is not stripped"
    done
    [ -f "$scratch/$top/share/doc/kelvash/copyright" ] || fail "lacks the licence"
    mkdir "$scratch/run"
    printf 'printcal([12+3]);' > "$scratch/run/tf.txt"
    last=$(cd "$scratch/run" && env -i "$scratch/$top/bin/kelvash" | tail -n 1)
    [ "$last" = "results: 15" ] || fail "the unpacked kelvash printed '$last'"
    ;;
*)
    echo "usage: $0 deb|zip|tgz <package>"
    exit 2
    ;;
esac
echo "package check passed: $(basename "$package")"
