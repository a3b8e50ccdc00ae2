#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a program with its standard output in one of the conditions that make
# writing it fail, or with its standard input closed, and exits with the program's status (128 + the signal's
# number when a signal ended it, as a shell reports it).
#
#   stream.sh <condition> <scratch dir> <program> [arguments...]
#
#   closed              standard output is not open at all
#   broken-pipe         a pipe whose reading end is closed before the start
#   broken-pipe-ignored the same, with SIGPIPE ignored, as a parent may leave it
#   full                /dev/full: every write fails with ENOSPC
#   file-size-limit     a file, with a file-size limit of 100 bytes
#   file-size-ignored   the same, with SIGXFSZ ignored, as a parent may leave it
#   stdin-closed        standard input is not open: the first file opened gets
#                       descriptor 0
#   close-fails         a file whose close fails with ENOSPC after every write
#                       went well, as on a network or FUSE file system (a
#                       library preloaded into the program; its path in
#                       KELVASH_CLOSE_FAILS)
#   few-descriptors     at most 5 open descriptors: 2 besides the standard ones
#   fstat-fails         fstat of the open tf.txt fails with EIO, as a network or
#                       FUSE file system may fail it (a library preloaded into
#                       the program; its path in KELVASH_INPUT_FAILS_LIBRARY)
#   no-memory-stream    the C library can make no stream in memory (ENOMEM),
#                       nor can /dev/null be opened (the same library)
#   hung-up, sealed, write-sizes, typed-late
#                       set up by streams.py, which tells what they are
set -u
condition=$1
scratch=$2
shift 2

# A FIFO opened for reading and writing at once lets the writing end open
# without waiting; closing the first leaves a pipe that no one will read.
broken_pipe() {
    rm -f "$scratch/pipe" && mkfifo "$scratch/pipe" || exit 125
    exec 3<>"$scratch/pipe" 4>"$scratch/pipe" 3<&-
    "$@" >&4 4>&-
}

# Each signal is set as the condition says, whatever the test runner left.
case $condition in
    closed) "$@" >&- ;;
    stdin-closed) "$@" <&- ;;
    close-fails) env LD_PRELOAD="$KELVASH_CLOSE_FAILS" "$@" >"$scratch/closed" ;;
    fstat-fails) env KELVASH_INPUT_FAILS=fstat LD_PRELOAD="$KELVASH_INPUT_FAILS_LIBRARY" "$@" ;;
    no-memory-stream) env KELVASH_INPUT_FAILS=memory LD_PRELOAD="$KELVASH_INPUT_FAILS_LIBRARY" "$@" ;;
    few-descriptors) prlimit --nofile=5 "$@" 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- ;;
    hung-up|sealed|write-sizes|typed-late) python3 "$(dirname "$0")/streams.py" "$condition" "$@" ;;
    broken-pipe) broken_pipe env --default-signal=PIPE "$@" ;;
    broken-pipe-ignored) broken_pipe env --ignore-signal=PIPE "$@" ;;
    full) "$@" >/dev/full ;;
    file-size-limit) env --default-signal=XFSZ prlimit --fsize=100 "$@" >"$scratch/limited" ;;
    file-size-ignored) env --ignore-signal=XFSZ prlimit --fsize=100 "$@" >"$scratch/limited" ;;
    *) echo "stream.sh: unknown condition '$condition'" >&2; exit 125 ;;
esac
