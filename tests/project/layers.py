#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The source's layers and its map, against docs/architecture.md.

The page's folder table names each folder of src/, web/ and tests/ with its
job and the folders whose files its C++ files may include ("—": none); the
files of one folder may include each other, in one direction. Its table of
inner headers names, for each header that only a few files may include,
every file or folder that may. This fails, naming the file, the line and the
rule, on:

- an #include "..." of a file in a folder that the includer's folder may not
  include, or of a file that is not in the tree;
- an inner header included by a file its row does not name, or a file its
  row names that no longer includes it (the list says who needs it today);
- a folder of src/ or web/, or of tests/ at the top, without a row, or a row
  of a folder that is gone;
- a file of src/ that the page does not name (as `src/core/state.hpp`, or
  by its stem as `src/core/state.*`), or a path of src/, web/ or tests/ on
  the page that names nothing in the tree;
- units of one folder of src/ that include each other: a unit is the files
  of one stem (`a.hpp` and `a.cpp` are the unit `a.*`), and it uses another
  unit of its folder when one of its files includes one of that unit's.
  `a.*` using `b.*` while `b.*` uses `a.*` fails, and so does a longer circle
  (`a.*` uses `b.*`, which uses `c.*`, which uses `a.*`): told once, at the
  first include of each of its units to another of them;
- a file of src/ over 700 lines, at its first line past them.

An include is looked for where the compiler looks: beside its includer, then
in src/.

  tests/project/layers.py <source dir>
"""
import re
import sys
from pathlib import Path

MAP = "docs/architecture.md"
CXX = (".cpp", ".hpp", ".h", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TREE_PATH = re.compile(r"^(?:src|web|tests)/[\w./*+-]*$")
NONE = "—"
MOST_LINES = 700


def tables(text):
    """Each Markdown table of a page: its header's cells and its rows' cells."""
    found, current = [], None
    for line in text.split("\n"):
        line = line.strip()
        if not line.startswith("|"):
            current = None
            continue
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if current is None:
            current = (cells, [])
            found.append(current)
        elif not all(re.fullmatch(r":?-+:?", cell) for cell in cells):
            current[1].append(cells)
    return found


def quoted(cell):
    return re.findall(r"`([^`]+)`", cell)


def prose(text):
    """A page without its fenced blocks, whose backticks are not quotes."""
    return re.sub(r"^([ \t]*)(`{3,}).*?^\1\2`*[ \t]*$", "", text, flags=re.M | re.S)


def tree_files(root):
    """Every file of src/, web/ and tests/, as a path from the root, leaving
    out what a tool installs (node_modules) and hidden folders."""
    files = []
    for top in ("src", "web", "tests"):
        for path in sorted((root / top).rglob("*")):
            parts = path.relative_to(root).parts
            if path.is_file() and not any(p == "node_modules" or p.startswith(".") for p in parts):
                files.append(path.relative_to(root).as_posix())
    return files


def folder_of(path):
    return path.rsplit("/", 1)[0] + "/"


def names(token, path):
    """Whether a path of the page names a file: the path itself, or its stem
    with `.*` for each of the stem's files."""
    if token == path:
        return True
    return token.endswith(".*") and path.startswith(token[:-1]) and "/" not in path[len(token) - 1:]


def exists(root, token):
    if token.endswith("/"):
        return (root / token).is_dir()
    if "*" in token:
        return any(root.glob(token))
    return (root / token).is_file()


class Map:
    """The page's two tables: the folders' rows and the inner headers'."""

    def __init__(self, text, problems):
        self.may_include = {}  # folder: the folders it may include
        self.users = {}  # inner header: the files and folders that may include it
        for header, rows in tables(text):
            kind = header[0].lower()
            if kind not in ("folder", "inner header"):
                continue
            for cells in rows:
                if len(cells) < 3 or len(quoted(cells[0])) != 1:
                    problems.append(f"{MAP}: a row of the {kind} table without its path: | {' | '.join(cells)} |")
                    continue
                (name,) = quoted(cells[0])
                if kind == "folder":
                    uses = quoted(cells[2])
                    if not uses and cells[2] != NONE:
                        problems.append(f"{MAP}: {name} may include neither folders nor {NONE}: {cells[2]}")
                    self.may_include[name] = uses
                elif kind == "inner header":
                    self.users[name] = quoted(cells[2])
        if not self.may_include:
            problems.append(f"{MAP}: no table of folders (| Folder | Its job | May include |)")
        for folder, uses in self.may_include.items():
            if not folder.endswith("/"):
                problems.append(f"{MAP}: the folder {folder} does not end in /")
            for used in uses:
                if used not in self.may_include:
                    problems.append(f"{MAP}: {folder} may include {used}, which has no row")

    def row_of(self, path):
        """The row of a file: its deepest folder that has one."""
        rows = [f for f in self.may_include if path.startswith(f)]
        return max(rows, key=len) if rows else None


def resolve(root, includer, name):
    for base in (folder_of(includer), "src/"):
        candidate = (root / base / name).resolve()
        if candidate.is_file():
            try:
                return candidate.relative_to(root.resolve()).as_posix()
            except ValueError:
                return None
    return None


def includes(root, path):
    """Each #include "..." of a file: its line, its name as written, the file
    it finds (None when there is none) and the place, as the problems say it."""
    text = (root / path).read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.split("\n"), 1):
        match = INCLUDE.match(line)
        if match:
            name = match.group(1)
            yield name, resolve(root, path, name), f"{path}:{number}: #include \"{name}\""


def check_includes(root, files, the_map, problems):
    included_by = {header: set() for header in the_map.users}
    for path in files:
        if not path.endswith(CXX):
            continue
        row = the_map.row_of(path)
        for name, target, where in includes(root, path):
            if target is None:
                problems.append(f"{where}: no such file beside it or in src/")
                continue
            to = folder_of(target)
            if row is not None and to != folder_of(path) and to not in the_map.may_include[row]:
                allowed = ", ".join(the_map.may_include[row]) or "no other folder"
                problems.append(f"{where}: {row} may include {allowed}, not {to}")
            users = the_map.users.get(target)
            if users is not None:
                included_by[target].add(path)
                if not any(names(user, path) or (user.endswith("/") and path.startswith(user)) for user in users):
                    problems.append(f"{where}: {path} is not on the list of {target}'s users in {MAP}")
    for header, users in the_map.users.items():
        if not (root / header).is_file():
            problems.append(f"{MAP}: the inner header {header} is not in the tree")
        for user in users:
            if not exists(root, user):
                problems.append(f"{MAP}: {user}, named as a user of {header}, is not in the tree")
            elif not user.endswith("/") and user not in included_by[header]:
                problems.append(f"{MAP}: {user} no longer includes {header}: take it off the list")


def check_map(root, files, text, the_map, problems):
    unmapped = {}  # a folder without a row: its first file
    for path in files:
        folder = folder_of(path)
        if path.startswith("tests/"):
            # Of tests/, only the folders at the top: the cases are folders too.
            folder = "/".join(path.split("/")[:2]) + "/" if path.count("/") > 1 else "tests/"
        if folder not in the_map.may_include:
            unmapped.setdefault(folder, path)
        if path.startswith("src/") and not any(names(token, path) for token in quoted(text)):
            problems.append(f"{path}: not named in {MAP}")
    for folder, path in unmapped.items():
        problems.append(f"{folder} (holding {path}) has no row in {MAP}")
    for folder in the_map.may_include:
        if not (root / folder).is_dir():
            problems.append(f"{MAP}: the folder {folder} is not in the tree")
    for token in sorted(set(quoted(text))):
        if TREE_PATH.match(token) and token not in the_map.may_include and not exists(root, token):
            problems.append(f"{MAP}: {token} names nothing in the tree")


def unit_of(path):
    """A file's unit: its folder and the part of its name before the first
    dot, as the page names it (`src/core/scan.*`)."""
    folder, name = path.rsplit("/", 1)
    return f"{folder}/{name.split('.', 1)[0]}.*"


def check_circles(root, files, problems):
    """Units of one folder of src/ that use each other, around a circle of any
    length: each strongly connected set of units is told once."""
    uses = {}  # unit: {unit of its folder it uses: the first include that does}
    for path in files:
        if not path.startswith("src/") or not path.endswith(CXX):
            continue
        unit = unit_of(path)
        for _, target, where in includes(root, path):
            if target is not None and folder_of(target) == folder_of(path) and unit_of(target) != unit:
                uses.setdefault(unit, {}).setdefault(unit_of(target), where)

    def reach(unit):
        seen, todo = set(), [unit]
        while todo:
            for used in uses.get(todo.pop(), {}):
                if used not in seen:
                    seen.add(used)
                    todo.append(used)
        return seen

    reached = {unit: reach(unit) for unit in uses}
    told = set()
    for unit in sorted(uses):
        if unit in told or unit not in reached[unit]:
            continue
        circle = sorted(other for other in reached[unit] if unit in reached.get(other, ()))
        told.update(circle)
        closing = [uses[a][b] for a in circle for b in sorted(uses[a]) if b in circle]
        if len(circle) == 2:
            said = f"{circle[0]} and {circle[1]} include each other"
        else:
            said = f"{', '.join(circle[:-1])} and {circle[-1]} include each other in a circle"
        problems.append(f"{closing[0]}: {said} ({'; '.join(closing[1:])})")


def check_lengths(root, files, problems):
    for path in files:
        if not path.startswith("src/"):
            continue
        data = (root / path).read_bytes()
        # As wc -l counts them, and a last line without its line feed.
        lines = data.count(b"\n") + (data[-1:] not in (b"", b"\n"))
        if lines > MOST_LINES:
            problems.append(f"{path}:{MOST_LINES + 1}: {lines} lines, over the {MOST_LINES} a file of src/ may have")


def problems_of(root):
    root = Path(root)
    problems = []
    page = root / MAP
    if not page.is_file():
        return [f"{MAP}: no such page"]
    text = prose(page.read_text(encoding="utf-8"))
    the_map = Map(text, problems)
    files = tree_files(root)
    check_includes(root, files, the_map, problems)
    check_map(root, files, text, the_map, problems)
    check_circles(root, files, problems)
    check_lengths(root, files, problems)
    return problems


def main():
    problems = problems_of(sys.argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the layers or their map ({MAP})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
