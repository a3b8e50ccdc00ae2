#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Runs a program in the working directory with tf.txt a FIFO, written (or
# not) by a writer beside it, and exits with the program's status (128 + the
# signal's number when a signal ended it, as a shell reports it).
#
#   fifo.py <writer> <statement file> <program> [arguments...]
#
#   none          no program ever opens the FIFO for writing
#   slow          the writer waits for the program to open the FIFO, then a
#                 fifth of a second before each half of the statement (the
#                 first five bytes, then the rest once the program has read
#                 them), and then closes it: the reader waits each time
#   never-closes  the statement is in the FIFO before the program starts,
#                 and the writer keeps it open until the program has ended
#   late          the writer waits for the program to open the FIFO, then a
#                 quarter of the reader's 2 s bound before it writes the
#                 statement and closes it: one writer, for the first open only
#
# The writer is a thread of this process, running before the program starts,
# and what it waits on is the program (its open, its reads), each wait
# bounded by a minute; only the fifths of a second are its own clock. So the
# only time that counts against the reader's 2 s bound is that fifth of a
# second and a thread's wake-up: no process is started, and nothing read
# from a disk, while the reader waits.
import errno
import fcntl
import os
import struct
import subprocess
import sys
import termios
import threading
import time

FIFO = "tf.txt"
GAP = 0.2      # a tenth of the reader's bound
LATE = 0.5     # a quarter of it
BOUND = 60.0   # for what the writer waits on: far above any machine's need
FIRST = 5      # the bytes of the first half


class ProgramEnded(Exception):
    """The program ended before what the writer waits for came."""


def wait_until(what, ready, program):
    deadline = time.monotonic() + BOUND
    while not ready():
        if program.poll() is not None:
            raise ProgramEnded(what)
        if time.monotonic() > deadline:
            raise TimeoutError(f"fifo.py: {what} did not come in {BOUND:.0f} s")
        time.sleep(0.002)


def opened_by_reader(program):
    """The FIFO's writing end, once the program has opened it for reading:
    until then an open without waiting fails with ENXIO."""
    fd = -1

    def reader_there():
        nonlocal fd
        try:
            fd = os.open(FIFO, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as error:
            if error.errno != errno.ENXIO:
                raise
            return False
        return True

    wait_until("the program's open of tf.txt", reader_there, program)
    os.set_blocking(fd, True)
    return fd


def unread(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def slow(fd, statement, program):
    time.sleep(GAP)
    os.write(fd, statement[:FIRST])
    wait_until("the program's read of the first half", lambda: unread(fd) == 0, program)
    time.sleep(GAP)
    os.write(fd, statement[FIRST:])


def late(fd, statement, _program):
    time.sleep(LATE)
    os.write(fd, statement)


def write_once_opened(write, statement, program, failures):
    """Runs a writer on the FIFO once the program has opened it, and closes it."""
    try:
        fd = opened_by_reader(program)
        try:
            write(fd, statement, program)
        finally:
            os.close(fd)
    except (ProgramEnded, BrokenPipeError):
        pass  # the program's output tells what it did
    except OSError as error:
        failures.append(f"fifo.py: the writer failed: {error}")
    except TimeoutError as error:
        failures.append(str(error))


WRITERS = {"slow": slow, "late": late}


def main(argv):
    if len(argv) < 4 or argv[1] not in ("none", "slow", "never-closes", "late"):
        print("usage: fifo.py none|slow|never-closes|late STATEMENT PROGRAM [ARGS...]", file=sys.stderr)
        return 125
    writer, command = argv[1], argv[3:]
    with open(argv[2], "rb") as file:
        statement = file.read()
    try:
        os.mkfifo(FIFO)
    except OSError as error:
        print(f"fifo.py: {error}", file=sys.stderr)
        return 125
    held = -1
    if writer == "never-closes":
        # Opened for reading and writing, the FIFO opens without a reader
        # and keeps what is written until the program reads it.
        held = os.open(FIFO, os.O_RDWR)
        os.write(held, statement)
    try:
        program = subprocess.Popen(command)
    except OSError as error:
        print(f"fifo.py: {command[0]}: {error.strerror}", file=sys.stderr)
        return 127
    failures = []
    thread = None
    if writer in WRITERS:
        thread = threading.Thread(target=write_once_opened, args=(WRITERS[writer], statement, program, failures))
        thread.start()
    status = program.wait()
    if thread is not None:
        thread.join()
    if held >= 0:
        os.close(held)
    for failure in failures:
        print(failure, file=sys.stderr)
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
