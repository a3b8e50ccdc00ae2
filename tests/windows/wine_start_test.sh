#!/bin/sh
# SPDX-License-Identifier: MIT
# tests/windows/wine_start.sh, the emulator of a Windows build, over a stand-in for
# Wine that fails to start the program the first few times as Wine's loader
# does (its message and status, taken from Wine 8), then runs it. A failed
# start is started again, told, and leaves nothing of its own on the
# program's outputs; three failed starts are Wine's failure, status 125; the
# program's own failures, whatever they print, are never started again.
#
#   tests/windows/wine_start_test.sh <work dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$1
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1
message='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'

cat > wine <<EOF
#!/bin/sh
starts=\$((\$(cat starts) + 1))
echo "\$starts" > starts
if [ "\$starts" -le "\$FAILS" ]; then
    echo '$message' >&2
    exit 1
fi
exec "\$@"
EOF
chmod +x wine

failed=0
# failed starts | the program | status | standard output | standard error | notices
# (lines of the last two ended by a /)
while IFS='|' read -r fails program status out err notices; do
    echo 0 > starts
    rm -f notices
    got_status=0
    FAILS=$fails KELVASH_WINE_NOTICES=$PWD/notices sh "$here/wine_start.sh" ./wine sh -c "$program" \
        > out 2> err || got_status=$?
    touch notices
    got_notices=$(sed 's/^wine_start\.sh: //' notices | tr '\n' '/')
    got_err=$(tr '\n' '/' < err)
    if [ "$got_status" != "$status" ] || [ "$(cat out)" != "$out" ] || [ "$got_err" != "$err" ] ||
        [ "$got_notices" != "$notices" ]; then
        echo "FAILED: $fails failed starts of [$program]:"
        echo "  expected status $status, output [$out], errors [$err], notices [$notices]"
        echo "  got      status $got_status, output [$(cat out)], errors [$got_err], notices [$got_notices]"
        failed=1
    else
        echo "ok: $fails failed starts of [$program]: status $status, notices [$notices]"
    fi
done <<EOF
0|echo "\$WINEDEBUG"; echo e >&2; exit 3|3|-all,err+virtual|e/|
1|echo o; echo e >&2|0|o|e/|Wine failed to start sh ($message); starting it again (2 of 3)/
2|echo o|0|o||Wine failed to start sh ($message); starting it again (2 of 3)/Wine failed to start sh ($message); starting it again (3 of 3)/
3|echo o|125||$message/|Wine failed to start sh ($message); starting it again (2 of 3)/Wine failed to start sh ($message); starting it again (3 of 3)/Wine did not start sh in 3 starts, the last one saying: $message/
0|echo e >&2; echo '$message' >&2; exit 1|1||e/$message/|
0|echo '$message' >&2|0||$message/|
EOF
exit "$failed"
