# SPDX-License-Identifier: MIT
"""The end-to-end cases as the build read them: the rows that
cmake/case_rows.cmake wrote to cases.json, for the scripts that go over
every case's folder, wherever its group puts it."""
import json
import os


def case_folders(rows_file):
    """Each case's folder once (a case of several commands or environments
    has several rows), in the order of the cases' names."""
    with open(rows_file, encoding="utf-8") as f:
        rows = json.load(f)
    folders = {os.path.basename(row["dir"]): row["dir"] for row in rows}
    return [folders[name] for name in sorted(folders)]


def case_inputs(rows_file):
    """The tf.txt of each case that has one, a file or a folder."""
    inputs = []
    for folder in case_folders(rows_file):
        path = os.path.join(folder, "tf.txt")
        # A FIFO of a case is made when it runs; here its tf.txt is a file.
        if os.path.lexists(path):
            inputs.append(path)
    return inputs
