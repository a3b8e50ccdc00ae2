#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The conditions of stream.sh that a shell cannot set up: a program run with
# its standard output (or its terminal) made by hand, exiting with its status.
#
#   streams.py <condition> <program> [arguments...]
#
#   hung-up      a terminal whose other end is already closed: every write
#                fails with EIO, as after the window was closed
#   sealed       a memory file sealed against writing: every write fails with
#                EPERM
#   write-sizes  a packet pipe, which keeps each write apart: what was written
#                is copied to standard output, and every write but the last
#                must fill a packet (4096 bytes), else it is told on standard
#                error
#   typed-late   a new terminal as standard input and output and as the
#                controlling terminal (/dev/tty): what standard input holds is
#                typed on it, then Ctrl-D twice, once the program has had it
#                open for twice the 2 s that a FIFO is waited on (so that a
#                program that waited on a terminal as on a FIFO would have
#                given up); what the program wrote on it is copied to
#                standard output
import fcntl
import os
import sys
import termios
import time

PACKET = 4096
FIFO_BOUND = 2.0  # how long the programs wait on a FIFO
BOUND = 60.0      # for what is waited on here: far above any machine's need


def wait_until(what, ready):
    deadline = time.monotonic() + BOUND
    while not ready():
        if time.monotonic() > deadline:
            print(f"streams.py: {what} did not come in {BOUND:.0f} s", file=sys.stderr)
            return False
        time.sleep(0.005)
    return True


def has_terminal_open(pid):
    """True once the program has a terminal open beside its standard ones."""
    fds = f"/proc/{pid}/fd"
    try:
        for fd in os.listdir(fds):
            if int(fd) > 2 and os.readlink(f"{fds}/{fd}").startswith(("/dev/tty", "/dev/pts/")):
                return True
    except OSError:  # it has ended, or is between two programs
        pass
    return False


def run(program, stdout_fd):
    pid = os.fork()
    if pid == 0:
        os.dup2(stdout_fd, 1)
        os.execvp(program[0], program)
    os.close(stdout_fd)
    return pid


def status_of(pid):
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status)


def hung_up(program):
    master, slave = os.openpty()
    os.close(master)
    return status_of(run(program, slave))


def sealed(program):
    fd = os.memfd_create("stdout", os.MFD_ALLOW_SEALING)
    fcntl.fcntl(fd, fcntl.F_ADD_SEALS, fcntl.F_SEAL_WRITE)
    return status_of(run(program, fd))


def write_sizes(program):
    read_end, write_end = os.pipe2(os.O_DIRECT)
    pid = run(program, write_end)
    sizes = []
    while packet := os.read(read_end, PACKET):
        sizes.append(len(packet))
        sys.stdout.buffer.write(packet)
    sys.stdout.flush()
    if any(size < PACKET for size in sizes[:-1]):
        print(f"streams.py: {sum(sizes)} bytes in {len(sizes)} writes, not in full buffers",
              file=sys.stderr)
    return status_of(pid)


def typed_late(program):
    keys = sys.stdin.buffer.read()
    pid, master = os.forkpty()
    if pid == 0:
        # The terminal neither echoes what is typed nor turns LF into CRLF,
        # so that the bytes compare as written.
        mode = termios.tcgetattr(0)
        mode[1] &= ~termios.ONLCR
        mode[3] &= ~termios.ECHO
        termios.tcsetattr(0, termios.TCSANOW, mode)
        os.execvp(program[0], program)
    # Typed before the terminal is set, the keys would be echoed.
    if (wait_until("the terminal's mode", lambda: not termios.tcgetattr(master)[3] & termios.ECHO)
            and wait_until("the program's open of the terminal", lambda: has_terminal_open(pid))):
        time.sleep(2 * FIFO_BOUND)
    os.write(master, keys + b"\x04\x04")
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO: the program has ended
            break
        if not chunk:
            break
        sys.stdout.buffer.write(chunk)
    sys.stdout.flush()
    return status_of(pid)


CONDITIONS = {"hung-up": hung_up, "sealed": sealed, "write-sizes": write_sizes,
              "typed-late": typed_late}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in CONDITIONS:
        print("usage: streams.py hung-up|sealed|write-sizes|typed-late PROGRAM [ARGS...]",
              file=sys.stderr)
        sys.exit(125)
    sys.exit(CONDITIONS[sys.argv[1]](sys.argv[2:]))
