#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The command blocks of README.md and docs/*.md, run as they are written.

A fenced block is a command block when its info string is sh or its first
line starts with "$ " (a transcript: each "$ " line a command, the lines
after it what the command prints, standard output and error as they come).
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
the block's lines byte for byte; an sh block's output is only shown when it
fails. The programs of the build under test come first on the PATH; a block
that needs a tool that is missing (jq, man) is left out, and the test ends
with status 77 and names it once every other block has passed.

  tests/docs_run.py <programs dir> <build dir> <source dir> <work dir>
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


def is_command_block(info, body):
    return info == "sh" or (len(body) > 0 and body[0].startswith("$ "))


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


def run(command, folder):
    env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "TERM", "INSIDE_EMACS")}
    env["PATH"] = f"{bin_dir}{os.pathsep}{env.get('PATH', '')}"
    env["MANWIDTH"] = "80"
    done = subprocess.run(["sh", "-c", command], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.returncode, done.stdout


failures = []
skipped = []
ran = 0
pages = [source_dir / "README.md"] + sorted((source_dir / "docs").glob("*.md"))
for page in pages:
    name = page.relative_to(source_dir).as_posix()
    for line, info, body, mark in blocks(page.read_text()):
        where = f"{name}:{line}"
        if mark is None and not is_command_block(info, body):
            continue
        if mark is None:
            failures.append(f"{where}: a command block without a mark: put <!-- run -->, "
                            "<!-- run with FIXTURE -->, <!-- run by TEST --> or "
                            "<!-- not run: REASON --> on the line before it")
            continue
        if mark.startswith("not run:"):
            if not mark[len("not run:"):].strip():
                failures.append(f"{where}: 'not run' without a reason")
            continue
        if mark.startswith("run by "):
            test = source_dir / mark[len("run by "):]
            if not test.is_file() or page.name not in test.read_text():
                failures.append(f"{where}: {mark}: no such test names {page.name}")
            continue
        wanted = RUN.match(mark)
        if not wanted:
            failures.append(f"{where}: a mark that means nothing here: <!-- {mark} -->")
            continue
        fixtures = (wanted.group(1) or "").split()
        status = int(wanted.group(2) or 0)
        # Fixture names are words; one of several words is joined back.
        names, pending = [], ""
        for word in fixtures:
            pending = f"{pending} {word}".strip()
            if pending in FIXTURES:
                names.append(pending)
                pending = ""
        if pending:
            failures.append(f"{where}: no fixture '{pending}' (there are: {', '.join(FIXTURES)})")
            continue
        text = "\n".join(body)
        missing = [t for t in OUTSIDE_TOOLS if re.search(rf"(^|[\s|;&(]){t}\s", text)
                   and shutil.which(t) is None]
        if missing:
            skipped.append(f"{where} needs {' and '.join(missing)}, not installed")
            continue

        folder = work / f"{name.replace('/', '_')}-{line}"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for fixture in names:
            FIXTURES[fixture](folder)
            if fixture in ROOTED:
                text = text.replace(ROOTED[fixture], str(folder / fixture))
        ran += 1
        if info == "sh":
            steps = [(text, None)]
            if body and body[0].startswith("#!"):
                script = folder / "script"
                script.write_text(text + "\n")
                steps = [(f"sh '{script}'", None)]
        else:
            steps = transcript(text.split("\n"))
        for index, (command, output) in enumerate(steps):
            want = status if index == len(steps) - 1 else 0
            try:
                got, printed = run(command, folder)
            except subprocess.TimeoutExpired:
                failures.append(f"{where}: `{command}` did not end within 60 s")
                break
            shown = printed.decode("utf-8", "backslashreplace")
            if got != want:
                failures.append(f"{where}: `{command}` ended with status {got}, not {want}:\n{shown}")
                break
            if output is not None and printed != output.encode():
                failures.append(f"{where}: `{command}` printed otherwise than the page shows:\n"
                                f"--- the page\n{output}--- the run\n{shown}")
                break

for failure in failures:
    print(failure)
for skip in skipped:
    print(f"skipped: {skip}")
if failures:
    sys.exit(1)
print(f"{ran} command blocks of {len(pages)} pages ran as written")
if skipped:
    sys.exit(77)
