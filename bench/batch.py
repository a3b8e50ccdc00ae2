#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What checking a class costs: one kelvash-check over N folders against
kelvash run once in each folder, and kelvash-check's peak memory at two sizes.

    bench/batch.py [--kelvash=build/kelvash] [--check=build/kelvash-check]
                   [--inputs=10000] [--small=1000] [--large=100000]

The folders hold a mix of statements (accepted, a final line feed, a BOM, a
wrong keyword, one of 99 characters); the folder in the middle of each set
measured has no tf.txt. Both ways read every folder: kelvash runs from one shell loop that
enters each folder, its output to /dev/null; kelvash-check's (its diagnostics, and the JSON
Lines) through a pipe that this script reads. The times are the best of three
runs; the peak memory is the largest resident set of the process (VmHWM,
read while it runs), with the paths given by --files-from and on the command
line.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time

STATEMENTS = [
    b"printcal([12+3]);",
    b"printcal([5]);\n",
    b"\xef\xbb\xbfprintcal([1+2]);",
    b"printCal([7]);",
    b"printcal([" + b"1234567890+" * 8 + b"99+1]);",
]


def make_folders(root, count, sizes):
    """Folders 0 to count - 1; for each size, the one in the middle of the
    first that many has no tf.txt."""
    missing = {size // 2 for size in sizes}
    names = []
    for i in range(count):
        name = str(i)
        os.mkdir(os.path.join(root, name))
        if i not in missing:
            with open(os.path.join(root, name, "tf.txt"), "wb") as f:
                f.write(STATEMENTS[i % len(STATEMENTS)])
        names.append(name)
    return names


def peak_of(pid):
    """The process's peak resident set so far (VmHWM, KiB), or 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def measure(command, cwd, stdin=b""):
    """Runs a command to its end, its input fed and its output drained through
    pipes; returns its seconds, its processor seconds (user and system) and
    its peak resident KiB.

    The peak is read from /proc while the program runs: the rusage that wait4
    gives counts the memory of the Python process forked before the exec."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)

    def feed():
        process.stdin.write(stdin)
        process.stdin.close()

    def drain():
        while process.stdout.read(1 << 16):
            pass

    workers = [threading.Thread(target=feed), threading.Thread(target=drain)]
    for worker in workers:
        worker.start()
    highest = 0
    while True:
        highest = max(highest, peak_of(process.pid))
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid != 0:
            break
        time.sleep(0.001)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    for worker in workers:
        worker.join()
    if process.returncode not in (0, 1):
        sys.exit(f"{command[0]} ended with status {process.returncode}")
    return seconds, usage.ru_utime + usage.ru_stime, highest


def peak(command, cwd, stdin=b""):
    """Runs a command to its end; returns its peak resident KiB."""
    return measure(command, cwd, stdin)[2]


def timed(command, cwd, stdin):
    """Seconds a command takes to its end, its output read through a pipe."""
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=False)
    if done.returncode not in (0, 1):
        sys.exit(f"{command[0]} ended with status {done.returncode}")
    return time.perf_counter() - start


def one_by_one(kelvash, root, names):
    """kelvash in each folder, from one shell loop as a teacher's script runs it."""
    loop = 'k=$1; shift; for d; do cd "$d" && "$k" < /dev/null > /dev/null 2>&1; cd ..; done'
    start = time.perf_counter()
    subprocess.run(["sh", "-c", loop, "sh", kelvash, *names], cwd=root, check=True)
    return time.perf_counter() - start


def best(times):
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--kelvash", default=os.path.join(here, "..", "build", "kelvash"))
    parser.add_argument("--check", default=os.path.join(here, "..", "build", "kelvash-check"))
    parser.add_argument("--inputs", type=int, default=10000)
    parser.add_argument("--small", type=int, default=1000)
    parser.add_argument("--large", type=int, default=100000)
    args = parser.parse_args()
    kelvash = os.path.abspath(args.kelvash)
    check = os.path.abspath(args.check)

    with tempfile.TemporaryDirectory() as root:
        sizes = (args.inputs, args.small, args.large)
        names = make_folders(root, max(sizes), sizes)
        batch = names[: args.inputs]
        listing = "".join(n + "\n" for n in batch).encode()

        separate = best([one_by_one(kelvash, root, batch) for _ in range(3)])
        text = best([timed([check, "--files-from=-"], root, listing) for _ in range(3)])
        json = best([timed([check, "--json", "--files-from=-"], root, listing) for _ in range(3)])
        print(f"{args.inputs} folders, each way reading all of them (best of 3):")
        print(f"  kelvash once per folder       {separate:8.3f} s")
        print(f"  kelvash-check, diagnostics    {text:8.3f} s   {separate / text:6.1f} times faster")
        print(f"  kelvash-check --json          {json:8.3f} s   {separate / json:6.1f} times faster")

        print("peak resident memory of kelvash-check --json:")
        for count in (args.small, args.large):
            listing = "".join(n + "\n" for n in names[:count]).encode()
            listed = peak([check, "--json", "--files-from=-"], root, listing)
            print(f"  {count:7d} inputs, --files-from  {listed:6d} KiB")
        for count in (args.small, args.inputs):
            argv = peak([check, "--json", *names[:count]], root)
            print(f"  {count:7d} inputs, as arguments  {argv:6d} KiB")


if __name__ == "__main__":
    main()
