#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a program in the working directory with tf.txt a FIFO, written (or
# not) by a writer started beside it, and exits with the program's status.
#
#   fifo.sh <writer> <statement file> <program> [arguments...]
#
#   none          no program ever opens the FIFO for writing
#   slow          the writer waits a fifth of a second before each half of the
#                 statement and then closes it: the reader waits each time,
#                 and a tenth of its 2 s bound leaves a margin that a busy
#                 machine's scheduling does not eat
#   never-closes  the writer writes the statement and keeps the FIFO open
#   late          the writer opens the FIFO, which waits for the first reader,
#                 then pauses a quarter of the reader's 2 s bound before it
#                 writes the statement and closes it: one writer, for the
#                 first reader to open it
set -u
writer=$1
statement=$2
shift 2
mkfifo tf.txt || exit 125

case $writer in
    none) ;;
    slow) { sleep 0.2; head -c 5 "$statement"; sleep 0.2; tail -c +6 "$statement"; } >tf.txt & ;;
    never-closes) { cat "$statement"; exec sleep 60; } >tf.txt & ;;
    late) { sleep 0.5; cat "$statement"; } >tf.txt & ;;
    *) echo "fifo.sh: unknown writer '$writer'" >&2; exit 125 ;;
esac

"$@"
status=$?
[ "$writer" = none ] || { kill $! 2>/dev/null; wait; }
exit $status
