#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The command blocks of README.md and docs/*.md, run as they are written.

A fenced block is a command block when its info string is a shell's (sh,
shell, bash; bat, cmd, powershell, which can only be marked not run) or its
first line starts with "$ " (a transcript: each "$ " line a command, the
lines after it what the command prints, standard output and error as they
come).
Every command block carries a mark, an HTML comment on the line right
before its fence:

  <!-- run -->                        run in a fresh empty folder
  <!-- run with NAME[ NAME], status N -->
                                      run beside the fixtures named (below);
                                      the last command must end with status N
                                      (default 0), every other with 0
  <!-- run by PATH -->                another test of the suite runs it (PATH,
                                      which must name this page)
  <!-- not run: REASON -->            cannot run here, and why

A command block without a mark fails the check. A transcript's output must be
the block's lines byte for byte; a shell block's output is only shown when it
fails, and one that starts with "#!" is saved as a script and run. The programs of the build under test come first on the PATH; a block
that needs a tool that is missing (jq, man) is left out, and the test ends
with status 77 and names it once every other block has passed.

  tests/project/docs_run.py <programs dir> <build dir> <source dir> <work dir>
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

bin_dir, build_dir, source_dir, work = (Path(a).resolve() for a in sys.argv[1:5])

# Tools from outside the build that a block may name; missing, the block is
# skipped rather than failed.
OUTSIDE_TOOLS = ("jq", "man")

MARK = re.compile(r"^\s*<!--\s*(.*?)\s*-->\s*$")
RUN = re.compile(r"^run(?: with ([a-z ]+?))?(?:, status (\d+))?$")


def blocks(text):
    """Each fenced block of a page: (line of its fence, info, lines, mark).

    A fence is three or more backticks, closed by as many or more (so a
    ````markdown block holds ``` blocks that are its text, not blocks of
    the page)."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        opening = re.match(r"^(\s*)(`{3,})(.*)$", lines[i])
        if not opening:
            i += 1
            continue
        indent, fence, info = opening.group(1), opening.group(2), opening.group(3).strip()
        previous = lines[i - 1] if i > 0 else ""
        mark = MARK.match(previous)
        start = i
        body = []
        i += 1
        while i < len(lines) and not re.match(r"^\s*" + fence + r"`*\s*$", lines[i]):
            line = lines[i]
            body.append(line[len(indent):] if line.startswith(indent) else line.lstrip())
            i += 1
        i += 1
        yield start + 1, info, body, mark.group(1) if mark else None


# Info strings of commands to copy: a shell's, run here by sh (bash's by
# bash), and Windows' shells, which can only be marked not run.
SHELLS = {"sh": "sh", "shell": "sh", "bash": "bash"}
WINDOWS_SHELLS = ("bat", "batch", "cmd", "powershell", "ps1", "pwsh")


def is_command_block(info, body):
    return (info in SHELLS or info in WINDOWS_SHELLS
            or (len(body) > 0 and body[0].startswith("$ ")))


def transcript(body):
    """The commands of a transcript, each with the output it shows."""
    steps = []
    for line in body:
        if line.startswith("$ "):
            steps.append([line[2:], []])
        elif steps and steps[-1][0].endswith("\\") and not steps[-1][1]:
            steps[-1][0] += "\n" + line
        elif steps:
            steps[-1][1].append(line)
    return [(command, "".join(l + "\n" for l in output)) for command, output in steps]


# What a block needs made beside it, in its folder. Each is a function of the
# folder, so that every block gets its own copy.
def submissions(folder):
    """A class of four: one adds up to 15, one has a final line feed, one a
    byte-order mark, one submitted nothing."""
    subs = folder / "submissions"
    for name, data in (("alice", b"printcal([12+3]);"), ("bob", b"printcal([5]);\n"),
                       ("carol", b"\xef\xbb\xbfprintcal([12+3]);"), ("dave", None)):
        (subs / name).mkdir(parents=True)
        if data is not None:
            (subs / name / "tf.txt").write_bytes(data)


def build(folder):
    """build/: the build under test, whose manual pages are made there."""
    (folder / "build").symlink_to(build_dir)


def mistaken_lesson(folder):
    """lesson.md with three mistakes: a total that is no number, an id
    taken, an escape that is none."""
    (folder / "lesson.md").write_text(
        "# Mistakes\n\n## First\nid: first\nkind: write\ngoal: accepted with total fifteen\n\n"
        "## Second\nid: first\nkind: fix\nmeant: printcal([5]);\n\n"
        "```tf.txt\nprintcal([5]\\q;\n```\n")


def autograder(folder):
    """Gradescope's folders, the lesson the example of docs/lessons.md, and
    a submission that answers each of its exercises."""
    page = (source_dir / "docs" / "lessons.md").read_text()
    example = re.search(r"^````markdown\n(.*?)^````$", page, re.S | re.M)
    root = folder / "autograder"
    for sub in ("source", "submission", "results"):
        (root / sub).mkdir(parents=True)
    (root / "source" / "lesson.md").write_text(example.group(1) if example else "")
    for name, data in (("fifteen.txt", b"printcal([12+3]);"), ("step-four.txt", b"3 3\n"),
                       ("line-feed.txt", b"printcal([12+3]);")):
        (root / "submission" / name).write_bytes(data)


FIXTURES = {f.__name__.replace("_", " "): f for f in (submissions, build, mistaken_lesson, autograder)}
# Gradescope's autograder runs in /autograder, which the fixture of that name
# stands for.
ROOTED = {"autograder": "/autograder"}


def run(command, folder, shell="sh"):
    env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "TERM", "INSIDE_EMACS")}
    env["PATH"] = f"{bin_dir}{os.pathsep}{env.get('PATH', '')}"
    env["MANWIDTH"] = "80"
    done = subprocess.run([shell, "-c", command], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.returncode, done.stdout


def fixtures_named(words):
    """The fixtures a mark names, or the words that name none."""
    names, pending = [], ""
    for word in words.split():
        pending = f"{pending} {word}".strip()
        if pending in FIXTURES:
            names.append(pending)
            pending = ""
    return names, pending


def run_block(where, info, body, names, status):
    """Runs a command block in a fresh folder; what went wrong, or None."""
    text = "\n".join(body)
    folder = work / where.replace("/", "_").replace(":", "-")
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for fixture in names:
        FIXTURES[fixture](folder)
        if fixture in ROOTED:
            text = text.replace(ROOTED[fixture], str(folder / fixture))
    shell = SHELLS.get(info, "sh")
    if info not in SHELLS:
        steps = transcript(text.split("\n"))
    elif text.startswith("#!"):
        script = folder / "script"
        script.write_text(text + "\n")
        steps = [(f"{shell} '{script}'", None)]
    else:
        steps = [(text, None)]
    for index, (command, output) in enumerate(steps):
        want = status if index == len(steps) - 1 else 0
        try:
            got, printed = run(command, folder, shell)
        except subprocess.TimeoutExpired:
            return f"{where}: `{command}` did not end within 60 s"
        shown = printed.decode("utf-8", "backslashreplace")
        if got != want:
            return f"{where}: `{command}` ended with status {got}, not {want}:\n{shown}"
        if output is not None and printed != output.encode():
            return (f"{where}: `{command}` printed otherwise than the page shows:\n"
                    f"--- the page\n{output}--- the run\n{shown}")
    return None


def check_block(where, page, info, body, mark):
    """A block's mark checked, and the block run if it says so: what went
    wrong, what it was skipped for, or neither."""
    command = is_command_block(info, body)
    if mark is None:
        if not command:
            return None, None
        return (f"{where}: a command block without a mark: put <!-- run -->, <!-- run with "
                "FIXTURE -->, <!-- run by TEST --> or <!-- not run: REASON --> on the line "
                "before it"), None
    if mark.startswith("not run:"):
        return (None if mark[len("not run:"):].strip() else f"{where}: 'not run' without a reason"), None
    if mark.startswith("run by "):
        test = source_dir / mark[len("run by "):]
        if not test.is_file() or page.name not in test.read_text():
            return f"{where}: {mark}: no such test names {page.name}", None
        return None, None
    wanted = RUN.match(mark)
    if not wanted:
        return f"{where}: a mark that means nothing here: <!-- {mark} -->", None
    if not command:
        return f"{where}: only a command block can be run, not a block of {info or 'text'}", None
    if info in WINDOWS_SHELLS:
        return f"{where}: a {info} block cannot run here: mark it <!-- not run: needs Windows -->", None
    names, unknown = fixtures_named(wanted.group(1) or "")
    if unknown:
        return f"{where}: no fixture '{unknown}' (there are: {', '.join(FIXTURES)})", None
    text = "\n".join(body)
    missing = [t for t in OUTSIDE_TOOLS
               if re.search(rf"(^|[\s|;&(]){t}\s", text) and shutil.which(t) is None]
    if missing:
        return None, f"{where} needs {' and '.join(missing)}, not installed"
    return run_block(where, info, body, names, int(wanted.group(2) or 0)), None


failures = []
skipped = []
ran = 0
pages = [source_dir / "README.md"] + sorted((source_dir / "docs").glob("*.md"))
for page in pages:
    name = page.relative_to(source_dir).as_posix()
    for line, info, body, mark in blocks(page.read_text()):
        failure, skip = check_block(f"{name}:{line}", page, info, body, mark)
        if failure:
            failures.append(failure)
        elif skip:
            skipped.append(skip)
        elif mark is not None and RUN.match(mark):
            ran += 1

for failure in failures:
    print(failure)
for skip in skipped:
    print(f"skipped: {skip}")
if failures:
    sys.exit(1)
print(f"{ran} command blocks of {len(pages)} pages ran as written")
if skipped:
    sys.exit(77)
