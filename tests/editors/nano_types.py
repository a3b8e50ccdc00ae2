#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# nano on a terminal of its own (80x24, TERM=xterm), typed into as a learner
# would: a statement, Ctrl-O, Enter to write the file under the name it was
# opened with, Ctrl-X. Each key is typed once nano has drawn what comes
# before it (its help lines, the statement, the prompt for the file name,
# the message that it wrote the file), each wait bounded by a minute, so a
# key never reaches the terminal before nano reads it as nano's.
#
#   nano_types.py <statement> <nano's arguments...>
import os
import select
import struct
import sys
import termios
import fcntl
import time

BOUND = 60.0


def main(argv):
    statement = argv[1].encode()
    pid, master = os.forkpty()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        os.environ["TERM"] = "xterm"
        os.execvp("nano", ["nano", *argv[2:]])
    steps = [(b"", b"Go To Line"), (statement, statement), (b"\x0f", b"File Name to Write"),
             (b"\r", b"Wrote"), (b"\x18", None)]
    for keys, shown in steps:
        os.write(master, keys)
        seen = b""
        deadline = time.monotonic() + BOUND
        while shown is None or shown not in seen:
            left = deadline - time.monotonic()
            ready = select.select([master], [], [], max(left, 0))[0] if left > 0 else []
            if not ready:
                print(f"nano_types.py: nano did not show {shown!r} within {BOUND:.0f} s of {keys!r}",
                      file=sys.stderr)
                os.kill(pid, 9)
                os.waitpid(pid, 0)
                return 1
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO: nano has ended
                chunk = b""
            if not chunk:
                if shown is None:
                    break
                print(f"nano_types.py: nano ended before it showed {shown!r}", file=sys.stderr)
                os.waitpid(pid, 0)
                return 1
            seen += chunk
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
