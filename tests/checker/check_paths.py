#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kelvash-check on paths as bytes and lists past any bound.

  check_paths.py <kelvash-check> <work dir>

- a path that is not UTF-8 comes back whole through path_base64, and the
  file opens by it;
- a path with a line feed (and another control byte) keeps each diagnostic
  on one line, and bash reads the quoted path back as the same bytes;
- a quote beside a control byte is quoted as GNU ls quotes it;
- the --summary line is one that no reader of diagnostics takes for one;
- --format=github lines hold no raw CR or LF, and their properties and
  message, unescaped as the runner does, give the path, place and hint;
- a list line of 50 MB without a line feed, and a NUL-ended name as long,
  are each passed over without being held: the peak memory is that of a
  short list.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys

checker, work = os.path.abspath(sys.argv[1]), sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
os.chdir(work)
failures = []


def run(args, stdin=b""):
    result = subprocess.run([checker] + args, input=stdin, capture_output=True)
    return result.returncode, result.stdout, result.stderr


# Not UTF-8: the Latin-1 name of a Windows zip, and a stray continuation byte.
for name in (b"caf\xe9.txt", b"x\x80y"):
    with open(name, "wb") as f:
        f.write(b"printcal([12+3]);")
    status, out, _ = run(["--json", os.fsdecode(name)])
    line = json.loads(out)
    back = base64.b64decode(line.get("path_base64", ""))
    if back != name or status != 0 or not line["accepted"]:
        failures.append(f"path_base64 of {name!r}: {back!r}, status {status}")
    with open(back, "rb") as f:
        if f.read() != b"printcal([12+3]);":
            failures.append(f"{name!r} does not open again by its path_base64")
status, out, _ = run(["--json", "plain.txt"])
if "path_base64" in json.loads(out):
    failures.append("a UTF-8 path gets a path_base64")

# A line feed and an escape in the name: one line per diagnostic, a shell
# reads the path back.
name = b"new\nline\x1b.txt"
with open(name, "wb") as f:
    f.write(b"printcal([5]);\n")
status, out, _ = run([os.fsdecode(name), "missing\nfile"])
lines = out.split(b"\n")
quoted = b"'new'$'\\n''line'$'\\033''.txt'"
if not lines[0].startswith(quoted + b":1:15: error: ") or len(lines) != 7:
    failures.append(f"a path with a line feed: {out!r}")
if not lines[4].startswith(b"'missing'$'\\n''file':1:1: error: cannot open"):
    failures.append(f"a missing path with a line feed: {lines[4]!r}")
read_back = subprocess.run(["bash", "-c", b"printf %s " + quoted], capture_output=True).stdout
if read_back != name:
    failures.append(f"bash reads the quoted path as {read_back!r}")

# A quote beside a control byte: closed, escaped and opened again, as ls does.
name = b"it's\tx"
with open(name, "wb") as f:
    f.write(b"printcal([7]);")
status, out, _ = run([os.fsdecode(name)])
quoted = b"'it'\\''s'$'\\t''x'"
read_back = subprocess.run(["bash", "-c", b"printf %s " + quoted], capture_output=True).stdout
if out != quoted + b": results: 7\n" or read_back != name:
    failures.append(f"a path with a quote and a tab: {out!r}, read back as {read_back!r}")

# The summary matches no reader of diagnostics: VS Code's $gcc pattern, nor
# a FILE:LINE: start as Vim's and Emacs' read it.
status, _, err = run(["--summary", "it's\tx", "missing"])
summary = err.decode()
gcc = re.compile(r"^(.*?):(\d+):(\d*):?\s+(?:fatal\s+)?(warning|error):\s+(.*)$")
if summary != "2 inputs checked, 1 accepted, 0 rejected, 1 unreadable\n" or gcc.match(summary) \
        or re.search(r":\d", summary):
    failures.append(f"the summary: {summary!r}")

# Workflow commands, unescaped as the runner reads them.
name = b"a,b:c%d\r.txt"
with open(name, "wb") as f:
    f.write(b"printcal([5]);\n")
status, out, _ = run(["--format=github", os.fsdecode(name), "missing"])
commands = out.decode().split("\n")[:-1]


def unescape(text):
    return (text.replace("%0D", "\r").replace("%0A", "\n").replace("%3A", ":")
            .replace("%2C", ",").replace("%25", "%"))


expected = [
    (name.decode(), "1", "15", "a line feed follows the ';'", "hint: the ';' must be the last"),
    ("missing", "1", "1", "cannot open: No such file or directory", "hint: there is no file"),
]
if len(commands) != len(expected) or status != 1:
    failures.append(f"--format=github: {out!r}, status {status}")
for command, (path, line, col, title, message) in zip(commands, expected):
    match = re.fullmatch(r"::error ([^:]*)::(.*)", command)
    if match is None or "\r" in command:
        failures.append(f"not a workflow command: {command!r}")
        continue
    properties = dict(p.split("=", 1) for p in match.group(1).split(","))
    got = (unescape(properties.get("file", "")), properties.get("line"), properties.get("col"),
           unescape(properties.get("title", "")))
    if got != (path, line, col, title) or not unescape(match.group(2)).startswith(message):
        failures.append(f"workflow command {command!r} reads as {got}")


# Lists past the path limit: the checker's own peak memory (VmHWM), read
# while it is still reading, is the same after 1 MB of an entry and after 50.
def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(r"VmHWM:\s*(\d+)", status.read()).group(1))


with open("tf.txt", "wb") as f:
    f.write(b"printcal([12+3]);")
for args, entry_end in ((["--files-from=-"], b"\n"), (["--files0-from=-"], b"\0")):
    with subprocess.Popen([checker] + args, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE) as child:
        chunk = b"x" * (1 << 20)
        child.stdin.write(chunk * 2)  # the pipe holds less than one
        child.stdin.flush()
        first = peak_kib(child.pid)
        for _ in range(50):
            child.stdin.write(chunk)
        child.stdin.flush()
        peak = peak_kib(child.pid)
        child.stdin.write(entry_end + b"tf.txt" + entry_end)
        child.stdin.close()
        err = child.stderr.read()
    if peak > first + 256 or child.returncode != 1 or b"-:1: a path longer than" not in err:
        failures.append(f"{args}: 52 MB of an entry took {peak} KiB, 2 MB {first} KiB, "
                        f"status {child.returncode}, {err!r}")

for failure in failures:
    print(failure)
if not failures:
    print("paths come back as bytes, one line each, and long lists take no memory")
sys.exit(1 if failures else 0)
