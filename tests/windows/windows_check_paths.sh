#!/bin/sh
# SPDX-License-Identifier: MIT
# kelvash-check.exe given Windows paths: folders and files named with
# backslashes, a folder's tf.txt joined with the separator its path uses, and
# a CRLF line end read as kelvash.exe reads it, in text mode (a line feed).
#
#   tests/windows/windows_check_paths.sh <work dir> <kelvash-check.exe> <emulator...>
set -eu
work=$1
program=$2
shift 2
rm -rf "$work" && mkdir -p "$work/sub/a" "$work/sub/b"
printf 'printcal([12+3]);' > "$work/sub/a/tf.txt"
printf 'printcal([5]);\r\n' > "$work/sub/b/tf.txt"
status=0
(cd "$work" && NO_COLOR='' "$@" "$program" 'sub\a' 'sub\b\tf.txt' 'sub/a/') < /dev/null \
    > "$work/out" || status=$?
tr -d '\r' < "$work/out" > "$work/got"
cat > "$work/expected" <<'END'
sub\a\tf.txt: results: 15
sub\b\tf.txt:1:15: error: a line feed follows the ';'
    1 | printcal([5]);
      |               ^
hint: the ';' must be the last character (an editor adds a line feed at the end of a file); write the file without it, in PowerShell: Set-Content sub\b\tf.txt 'printcal([5]);' -NoNewline -Encoding ascii
sub/a/tf.txt: results: 15
END
if [ "$status" != 1 ] || ! cmp -s "$work/expected" "$work/got"; then
    echo "kelvash-check.exe on Windows paths: status $status (expected 1)"
    diff "$work/expected" "$work/got" || true
    exit 1
fi
echo "kelvash-check.exe reads Windows paths as given"
