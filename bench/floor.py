#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What kelvash-check costs per input against the floor: a loop that only
stats each path, opens its file, reads at most 101 bytes and closes it
(bench/floor.c, built here with cc -O2), over the same folders, side by side.

    bench/floor.py [--check=build/kelvash-check] [--sizes=10000,100000] [--rounds=5]

Each size is measured in rounds; a round runs the floor, the diagnostics and
--json once each, in that order, every one reading the same list of folders
from standard input (--files-from=-) and writing to a pipe this script
drains. The times are the best of the rounds. The peak memory is the
largest resident set of the process (VmHWM, read while it runs).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from batch import make_folders, peak_of  # noqa: E402


def run(command, cwd, listing):
    """Seconds to the end, seconds of processor time (user and system) and
    peak KiB, the list fed and the output drained."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)

    def feed():
        process.stdin.write(listing)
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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", default=os.path.join(here, "..", "build", "kelvash-check"))
    parser.add_argument("--sizes", default="10000,100000")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    check = os.path.abspath(args.check)
    sizes = [int(size) for size in args.sizes.split(",")]

    with tempfile.TemporaryDirectory() as root:
        floor = os.path.join(root, "floor")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(here, "floor.c")], check=True)
        names = make_folders(root, max(sizes), sizes)
        ways = [("floor (stat, open, read 101, close)", [floor]),
                ("kelvash-check, diagnostics", [check, "--files-from=-"]),
                ("kelvash-check --json", [check, "--json", "--files-from=-"])]
        print("| inputs | way | best time | against the floor | processor time (user + system) "
              "| per input | against the floor | peak memory |")
        print("|---|---|---|---|---|---|---|---|")
        for size in sizes:
            listing = "".join(name + "\n" for name in names[:size]).encode()
            times = {label: [] for label, _ in ways}
            processor = {label: [] for label, _ in ways}
            peaks = {label: 0 for label, _ in ways}
            for _ in range(args.rounds):
                for label, command in ways:
                    seconds, busy, highest = run(command, root, listing)
                    times[label].append(seconds)
                    processor[label].append(busy)
                    peaks[label] = max(peaks[label], highest)
            base = min(times[ways[0][0]])
            base_busy = min(processor[ways[0][0]])
            for label, _ in ways:
                best = min(times[label])
                busy = min(processor[label])
                print(f"| {size:,} | {label} | {best:.3f} s | {best / base:.2f}× | {busy:.3f} s "
                      f"| {busy / size * 1e6:.2f} µs | {busy / base_busy:.2f}× "
                      f"| {peaks[label]:,} KiB |")


if __name__ == "__main__":
    main()
