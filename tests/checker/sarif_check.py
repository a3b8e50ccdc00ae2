#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""kelvash-check --format=sarif over the input of every end-to-end case.

    sarif_check.py compare <kelvash-check> <cases.json>
        each result is the JSON Lines format's diagnosis of the same input:
        its fault, message and hint, its line, byte and column (in UTF-16
        code units, as Python decodes the line), its file; and each fix,
        applied to the file, gives the bytes the JSON's fix gives
    sarif_check.py validate <kelvash-check> <cases.json> <package dir> <install dir>
        the log passes Microsoft's SARIF validator with GitHub's rules, no
        error; the validator is installed from the lock file of <package
        dir> into <install dir> by npm ci, unless it is there already

Each runs over the cases' inputs, a missing file and a folder without
tf.txt, as they are and with --expect-total=15 and --expect=rejected, so
that every fault the cases make has its rule.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from case_rows import case_inputs  # noqa: E402

EXPECTATIONS = ([], ["--expect-total=15"], ["--expect=rejected"])


def inputs_of(rows_file, scratch):
    inputs = case_inputs(rows_file)
    # The faults no case's tf.txt makes, made here.
    made = {
        "utf16-be": b"\xfe\xff" + "printcal([5]);".encode("utf-16-be"),
        "final-cr": b"printcal([5]);\r",
        "final-line-ends": b"printcal([5]);\n\n",
        "doubled/tf.txt.txt": b"printcal([5]);",
        "case/TF.TXT": b"printcal([5]);",
        "unreadable": b"printcal([5]);",
    }
    for name, data in made.items():
        os.makedirs(os.path.dirname(os.path.join(scratch, name)), exist_ok=True)
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(data)
    os.makedirs(os.path.join(scratch, "folder", "tf.txt"))
    os.symlink("loop", os.path.join(scratch, "loop"))
    # Root reads it all the same: permission-denied is then left out.
    os.chmod(os.path.join(scratch, "unreadable"), 0)
    inputs += [os.path.join(scratch, name) for name in ("utf16-be", "final-cr", "final-line-ends", "unreadable")]
    inputs.append(os.path.join(scratch, "doubled", "tf.txt"))  # tf.txt.txt beside it
    inputs.append(os.path.join(scratch, "case", "tf.txt"))  # TF.TXT beside it
    inputs.append(os.path.join(scratch, "folder"))  # whose tf.txt is a folder
    inputs.append(os.path.join(scratch, "loop"))  # a link to itself: cannot open
    if os.path.exists("/proc/self/mem"):
        inputs.append("/proc/self/mem")  # opens, but reading its start fails
    inputs.append(os.path.join(scratch, "missing"))
    inputs.append(scratch)  # a folder without tf.txt
    return inputs


def run(program, args, inputs):
    listing = "".join(p + "\n" for p in inputs).encode()
    command = [program, *args, "--files-from=-"]
    env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    done = subprocess.run(command, input=listing, capture_output=True, timeout=120, env=env)
    if done.returncode not in (0, 1) or done.stderr:
        raise SystemExit(f"{' '.join(command)}: status {done.returncode}, {done.stderr!r}")
    return done.stdout


def told(line):
    """The diagnoses the reports tell of a JSON line: a fault of the whole
    file once, then an expectation not met."""
    diagnoses = []
    for d in line["rejections"]:
        if diagnoses and (diagnoses[-1]["fault"], diagnoses[-1]["message"]) == (d["fault"], d["message"]):
            continue
        diagnoses.append(d)
    if "expectation" in line:
        diagnoses.append(line["expectation"])
    return diagnoses


def apply(data, edits):
    """Edits as (start, end, inserted bytes), in increasing order."""
    out, at = b"", 0
    for start, end, inserted in edits:
        out += data[at:start] + inserted
        at = end
    return out + data[at:]


def utf16_column(data, d):
    """The column of a JSON rejection in UTF-16 code units, as Python
    decodes the line: a place inside a character is that character's."""
    start = d["position"] - (d["column"] - 1)
    line = data[start:]
    whole = line.decode("utf-8", errors="replace")
    at = d["position"] - start
    while at > 0 and line[:at].decode("utf-8", errors="replace") + line[at:].decode("utf-8", errors="replace") != whole:
        at -= 1
    return 1 + sum(2 if ord(c) > 0xFFFF else 1 for c in line[:at].decode("utf-8", errors="replace"))


def unbraced(text):
    return text.replace("{{", "{").replace("}}", "}")


def compare(program, cases):
    with tempfile.TemporaryDirectory() as scratch:
        inputs = inputs_of(cases, scratch)
        results = fixes = 0
        for expectation in EXPECTATIONS:
            lines = [json.loads(l) for l in run(program, ["--json", *expectation], inputs).splitlines()]
            log = json.loads(run(program, ["--format=sarif", *expectation], inputs))
            sarif_run = log["runs"][0]
            rules = sarif_run["tool"]["driver"]["rules"]
            wanted = [(line, d) for line in lines for d in told(line)]
            got = sarif_run["results"]
            if len(wanted) != len(got):
                raise SystemExit(f"{expectation}: {len(got)} results for {len(wanted)} diagnoses")
            for (line, d), result in zip(wanted, got):
                where = f"{expectation} {line['path']}: {d['fault']}"
                path = base64.b64decode(line["path_base64"]) if "path_base64" in line else line["path"].encode()
                data = b""
                try:
                    with open(path, "rb") as f:
                        data = f.read()
                except OSError:
                    pass  # a file that cannot be used has no place and no fix
                if result["ruleId"] != d["fault"] or rules[result["ruleIndex"]]["id"] != d["fault"]:
                    raise SystemExit(f"{where}: rule {result['ruleId']}")
                message = d["message"] + ("\nhint: " + d["hint"] if d["hint"] else "")
                if unbraced(result["message"]["text"]) != message:
                    raise SystemExit(f"{where}: message {result['message']['text']!r}")
                location = result["locations"][0]["physicalLocation"]
                uri = location["artifactLocation"]["uri"]
                named = urllib.parse.unquote_to_bytes(uri.removeprefix("file://"))
                if named != path:
                    raise SystemExit(f"{where}: uri {uri}")
                region = location["region"]
                if "position" in d:
                    place = (d["line"], d["position"], utf16_column(data, d))
                else:
                    place = (1, None, 1)
                if (region["startLine"], region.get("byteOffset"), region["startColumn"]) != place:
                    raise SystemExit(f"{where}: region {region}, not {place}")
                sarif_fixes = result.get("fixes", [])
                if len(sarif_fixes) != len(d["fixes"]):
                    raise SystemExit(f"{where}: {len(sarif_fixes)} fixes for {len(d['fixes'])}")
                for fix, json_fix in zip(sarif_fixes, d["fixes"]):
                    (change,) = fix["artifactChanges"]
                    if change["artifactLocation"]["uri"] != uri or unbraced(fix["description"]["text"]) != json_fix["title"]:
                        raise SystemExit(f"{where}: fix {fix}")
                    edits = []
                    for r in change["replacements"]:
                        content = r["insertedContent"]
                        inserted = content["text"].encode() if "text" in content else base64.b64decode(content["binary"])
                        start = r["deletedRegion"]["byteOffset"]
                        edits.append((start, start + r["deletedRegion"]["byteLength"], inserted))
                    json_edits = [(e["start"], e["end"], base64.b64decode(e["insert_base64"])) for e in json_fix["edits"]]
                    if apply(data, edits) != apply(data, json_edits):
                        raise SystemExit(f"{where}: the fix {json_fix['title']!r} gives other bytes")
                    fixes += 1
                results += 1
            used = sorted({r["ruleId"] for r in got})
            if sorted(rule["id"] for rule in rules) != used:
                raise SystemExit(f"{expectation}: rules {[rule['id'] for rule in rules]}, results {used}")
    print(f"{results} results and {fixes} fixes are the JSON Lines format's")


def validator(package_dir, install_dir):
    """The validator's program, installed by npm ci when it is not there."""
    binary = os.path.join(install_dir, "node_modules", "@microsoft", "sarif-multitool-linux", "Sarif.Multitool")
    lock = os.path.join(package_dir, "package-lock.json")
    installed = os.path.join(install_dir, "package-lock.json")
    if os.access(binary, os.X_OK) and os.path.exists(installed) and open(installed).read() == open(lock).read():
        return binary
    npm = shutil.which("npm")
    if npm is None:
        print("skipped: npm is not installed (it installs @microsoft/sarif-multitool)")
        sys.exit(77)
    os.makedirs(install_dir, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copyfile(os.path.join(package_dir, name), os.path.join(install_dir, name))
    # Its package is some 43 MB a platform, too big to keep in the source:
    # it comes from the registry, as the lock file pins it.
    done = subprocess.run([npm, "ci", "--ignore-scripts", "--no-audit", "--no-fund", "--prefix", install_dir],
                          capture_output=True, timeout=600)
    if done.returncode != 0 or not os.path.exists(binary):
        sys.stdout.write(done.stderr.decode(errors="replace")[-2000:])
        print("skipped: @microsoft/sarif-multitool could not be installed from the npm registry")
        sys.exit(77)
    # What the package's install script would do, which is not run.
    os.chmod(binary, os.stat(binary).st_mode | 0o100)
    return binary


def validate(program, cases, package_dir, install_dir):
    if not sys.platform.startswith("linux"):
        print("skipped: the SARIF validator is run on Linux")
        sys.exit(77)
    binary = validator(package_dir, install_dir)
    with tempfile.TemporaryDirectory() as scratch:
        inputs = inputs_of(cases, scratch)
        env = dict(os.environ, DOTNET_SYSTEM_GLOBALIZATION_INVARIANT="1", DOTNET_CLI_TELEMETRY_OPTOUT="1")
        accepted = os.path.join(scratch, "accepted")
        with open(accepted, "wb") as f:
            f.write(b"printcal([5]);")
        # And a log without any result, of an input accepted.
        runs = [(expectation, inputs) for expectation in EXPECTATIONS] + [([], [accepted])]
        count = 0
        for n, (expectation, checked) in enumerate(runs):
            log = os.path.join(scratch, f"check{n}.sarif")
            with open(log, "wb") as f:
                f.write(run(program, ["--format=sarif", *expectation], checked))
            report = os.path.join(scratch, f"report{n}.sarif")
            done = subprocess.run([binary, "validate", "--rule-kind", "Sarif;Gh", "--output", report, log],
                                  capture_output=True, timeout=300, env=env)
            # The validator's status is 0 whatever it finds: its own log says.
            if done.returncode != 0 or not os.path.exists(report):
                raise SystemExit(f"the validator failed ({done.returncode}): {done.stdout.decode(errors='replace')}")
            with open(report, encoding="utf-8-sig") as f:
                found = json.load(f)["runs"][0].get("results", [])
            errors = [r for r in found if r.get("level", "warning") == "error"]
            for r in errors:
                print(f"{expectation}: {r['ruleId']}: {r['message'].get('text', r['message'])}")
            if errors:
                raise SystemExit(f"{expectation}: {len(errors)} errors of the validator")
            count += len(json.load(open(log))["runs"][0]["results"])
    print(f"{count} results over {len(inputs)} inputs, and a log of one input accepted, pass the SARIF validator")


def main():
    mode, *rest = sys.argv[1:]
    if mode == "compare":
        compare(*rest)
    elif mode == "validate":
        validate(*rest)
    else:
        raise SystemExit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
