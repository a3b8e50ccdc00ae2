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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from batch import make_folders, measure  # noqa: E402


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
                    seconds, busy, highest = measure(command, root, listing)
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
