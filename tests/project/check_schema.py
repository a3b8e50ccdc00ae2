#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Validates records against schema/kelvash-record.schema.json.

    check_schema.py <schema> lines <file>...      each line of each file is a
                                                  kelvash-check --json line
    check_schema.py <schema> records <file>...    each line a playground record
    check_schema.py <schema> run <kelvash-check> <cases.json>
        runs kelvash-check --json over the input of every case (the rows of
        the cases, as the build wrote them), every program, with and without
        --steps, and checks every line it prints; then every case's expected
        output that is JSON Lines

Beyond the schema, a line's stdout (when present) is its stdout_base64
decoded, and it is absent only when those bytes are not UTF-8.
"""
import base64
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from case_rows import case_folders, case_inputs  # noqa: E402

try:
    import jsonschema
except ImportError:
    # A skip (CTest's status 77) that names what is missing, not a failure.
    print("skipped: python3-jsonschema is not installed")
    sys.exit(77)


def validator(schema_path, definition):
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    root = jsonschema.Draft202012Validator(schema)
    # A definition is checked with the whole document at hand, for its "#".
    return root.evolve(schema=schema["$defs"][definition]) if definition else root


def check_output_copy(record, where):
    printed = base64.b64decode(record["stdout_base64"], validate=True)
    try:
        text = printed.decode("utf-8")
    except UnicodeDecodeError:
        text = None
    if record.get("stdout") != text:
        raise SystemExit(f"{where}: stdout is not stdout_base64 as text")


def check_lines(v, text, where, check_line):
    count = 0
    for n, line in enumerate(text.splitlines(), 1):
        try:
            record = json.loads(line)
        except json.JSONDecodeError as e:
            raise SystemExit(f"{where}:{n}: not JSON: {e}")
        errors = sorted(v.iter_errors(record), key=lambda e: list(e.path))
        if errors:
            detail = "\n".join(f"  {list(e.path)}: {e.message[:300]}" for e in errors[:5])
            raise SystemExit(f"{where}:{n}: not as the schema says:\n{detail}")
        if check_line:
            check_output_copy(record, f"{where}:{n}")
        count += 1
    return count


def run_all(v, program, rows_file):
    inputs = case_inputs(rows_file)
    with tempfile.TemporaryDirectory() as scratch:
        inputs.append(os.path.join(scratch, "missing"))
        inputs.append(scratch)  # a folder without tf.txt
        listing = "".join(p + "\n" for p in inputs).encode()
        lines = 0
        for name in ("run", "tokens", "reset"):
            for steps in ([], ["--steps"]):
                command = [program, "--json", f"--program={name}", *steps, "--files-from=-"]
                done = subprocess.run(command, input=listing, capture_output=True, timeout=120,
                                      env={k: val for k, val in os.environ.items() if k != "NO_COLOR"})
                if done.returncode not in (0, 1) or done.stderr:
                    raise SystemExit(f"{' '.join(command)}: status {done.returncode}, {done.stderr!r}")
                count = check_lines(v, done.stdout.decode("utf-8"), " ".join(command), True)
                if count != len(inputs):
                    raise SystemExit(f"{' '.join(command)}: {count} lines for {len(inputs)} inputs")
                lines += count
    expected = 0
    for folder in case_folders(rows_file):
        command = os.path.join(folder, "command")
        stdout = os.path.join(folder, "stdout")
        if os.path.exists(command) and "--json" in open(command).read() and os.path.exists(stdout):
            expected += check_lines(v, open(stdout, encoding="utf-8").read(), stdout, True)
    print(f"{lines} lines of kelvash-check and {expected} of the cases' expected output are as the schema says")


def main():
    schema, mode, *rest = sys.argv[1:]
    if mode == "run":
        run_all(validator(schema, "check_line"), *rest)
        return
    v = validator(schema, "check_line" if mode == "lines" else None)
    total = 0
    for path in rest:
        total += check_lines(v, open(path, encoding="utf-8").read(), path, mode == "lines")
    if total == 0:
        raise SystemExit("no record to check")
    print(f"{total} records are as the schema says")


if __name__ == "__main__":
    main()
