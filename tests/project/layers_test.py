#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""tests/project/layers.py over small trees made here: one that keeps its layers and
its map, then the same with one fault planted each, which must be told (file,
line and rule), and nothing more; or taken to a rule's edge, where nothing is.

  tests/project/layers_test.py
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
# The checker is imported from the source tree, which stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))
import layers  # noqa: E402

PAGE = """# The map

```text
  src/core/
     |
  src/io/
```

| Folder | Its job | May include |
|---|---|---|
| `src/io/` | output | — |
| `src/core/` | the interpreter | `src/io/` |
| `src/report/` | printers | `src/core/`, `src/io/` |
| `web/` | the page | `src/core/` |
| `tests/` | the suite | — |
| `tests/cases/` | the cases, a folder each | — |
| `tests/unit/` | unit tests | `src/report/`, `src/core/`, `src/io/` |

| Inner header | What it holds | Who may include it |
|---|---|---|
| `src/core/state.hpp` | the state | `src/core/scan.cpp`, `tests/unit/` |

Units: `src/io/output.*`, `src/core/state.hpp`, `src/core/scan.*`, `src/report/verdict.*`.
"""

TREE = {
    "docs/architecture.md": PAGE,
    "src/io/output.hpp": "#pragma once\n",
    "src/io/output.cpp": '#include "io/output.hpp"\n',
    "src/core/state.hpp": "#pragma once\n",
    "src/core/scan.hpp": '#pragma once\n#include "io/output.hpp"\n',
    "src/core/scan.cpp": '#include "core/scan.hpp"\n#include <cstdio>\n#include "core/state.hpp"\n',
    "src/report/verdict.hpp": '#pragma once\n#include "core/scan.hpp"\n',
    "src/report/verdict.cpp": '#include "report/verdict.hpp"\n',
    # Beside its includer, as the compiler looks first.
    "web/entry.cpp": '#include "core/scan.hpp"\n#include "files.hpp"\n',
    "web/files.hpp": "#pragma once\n",
    "web/page.js": "// not C++\n",
    "tests/run.sh": "#!/bin/sh\n",
    "tests/cases/one/tf.txt": "printcal 1;",
    "tests/unit/scan_test.cpp": '#include "core/state.hpp"\n#include "report/verdict.hpp"\n#include "helper.hpp"\n',
    "tests/unit/helper.hpp": "#pragma once\n",
}

# Each fault: the files it changes (None: removed) and what must be told
# (nothing, for a tree at a rule's edge).
FAULTS = [
    ("an include back down a layer, at its line",
     {"src/core/scan.cpp": TREE["src/core/scan.cpp"] + '#include "report/verdict.hpp"\n'},
     'src/core/scan.cpp:4: #include "report/verdict.hpp": src/core/ may include src/io/, not src/report/'),
    ("a spaced directive is a directive",
     {"src/io/output.cpp": '#include "io/output.hpp"\n  #  include "core/scan.hpp"\n'},
     'src/io/output.cpp:2: #include "core/scan.hpp": src/io/ may include no other folder, not src/core/'),
    ("a front end beside a layer it may not use",
     {"web/entry.cpp": '#include "report/verdict.hpp"\n#include "files.hpp"\n'},
     'web/entry.cpp:1: #include "report/verdict.hpp": web/ may include src/core/, not src/report/'),
    ("an include of no file of the tree",
     {"src/report/verdict.cpp": '#include "report/verdict.hpp"\n#include "core/gone.hpp"\n'},
     'src/report/verdict.cpp:2: #include "core/gone.hpp": no such file beside it or in src/'),
    ("an inner header where its list does not say",
     {"src/report/verdict.cpp": '#include "report/verdict.hpp"\n#include "core/state.hpp"\n'},
     'src/report/verdict.cpp:2: #include "core/state.hpp": src/report/verdict.cpp is not on the list'
     " of src/core/state.hpp's users"),
    ("a user on the list that no longer needs the header",
     {"src/core/scan.cpp": '#include "core/scan.hpp"\n'},
     "src/core/scan.cpp no longer includes src/core/state.hpp: take it off the list"),
    ("a folder of src/ without a row, and its file unnamed",
     {"src/lsp/server.cpp": '#include "core/scan.hpp"\n'},
     "src/lsp/server.cpp: not named",
     "src/lsp/ (holding src/lsp/server.cpp) has no row"),
    ("a folder of web/ without a row",
     {"web/wasm/entry.cpp": ""},
     "web/wasm/ (holding web/wasm/entry.cpp) has no row"),
    ("a new folder at the top of tests/ without a row",
     {"tests/packaging/check.sh": ""},
     "tests/packaging/ (holding tests/packaging/check.sh) has no row"),
    ("a file of src/ the map does not name",
     {"src/core/extra.cpp": ""},
     "src/core/extra.cpp: not named"),
    ("a row of a folder that is gone",
     {"web/entry.cpp": None, "web/files.hpp": None, "web/page.js": None},
     "the folder web/ is not in the tree"),
    ("a path on the page that names nothing",
     {"docs/architecture.md": PAGE + "\nAnd `src/core/dumps.*`.\n"},
     "src/core/dumps.* names nothing in the tree"),
    ("a row that may include a folder with no row",
     {"docs/architecture.md": PAGE.replace("| printers | `src/core/`", "| printers | `src/lesson/`, `src/core/`")},
     "src/report/ may include src/lesson/, which has no row",
     "src/lesson/ names nothing in the tree"),
    ("two units of a folder that include each other, a .cpp by its header",
     {"src/core/state.hpp": '#pragma once\n#include "core/scan.hpp"\n'},
     'src/core/scan.cpp:3: #include "core/state.hpp": src/core/scan.* and src/core/state.* include each other'
     ' (src/core/state.hpp:2: #include "core/scan.hpp")'),
    ("a circle of three units, told once",
     {"src/report/json.hpp": '#pragma once\n#include "report/text.hpp"\n',
      "src/report/text.hpp": '#pragma once\n#include "report/verdict.hpp"\n',
      "src/report/verdict.cpp": '#include "report/verdict.hpp"\n#include "report/json.hpp"\n',
      "docs/architecture.md": PAGE + "\nAnd `src/report/json.hpp`, `src/report/text.hpp`.\n"},
     'src/report/json.hpp:2: #include "report/text.hpp": src/report/json.*, src/report/text.* and'
     ' src/report/verdict.* include each other in a circle (src/report/text.hpp:2: #include "report/verdict.hpp";'
     ' src/report/verdict.cpp:2: #include "report/json.hpp")'),
    ("a file of src/ over 700 lines, its last without a line feed",
     {"src/io/output.cpp": TREE["src/io/output.cpp"] + "\n" * 699 + "// line 701"},
     "src/io/output.cpp:701: 701 lines, over the 700 a file of src/ may have"),
    ("a file of src/ of 700 lines",
     {"src/io/output.cpp": TREE["src/io/output.cpp"] + "\n" * 699}),
]


def make_tree(root, changes):
    files = dict(TREE)
    files.update(changes)
    for name, text in files.items():
        if text is not None:
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")


class Layers(unittest.TestCase):
    def problems(self, changes):
        with tempfile.TemporaryDirectory() as root:
            make_tree(Path(root), changes)
            return layers.problems_of(root)

    def test_a_tree_that_keeps_its_layers_passes(self):
        self.assertEqual(self.problems({}), [])

    def test_each_planted_fault_is_told_and_nothing_more(self):
        for name, changes, *told in FAULTS:
            with self.subTest(name):
                problems = self.problems(changes)
                self.assertEqual(len(problems), len(told), problems)
                for words, problem in zip(told, problems):
                    self.assertIn(words, problem)

    def test_the_command_fails_on_a_back_include(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(Path(root), FAULTS[0][1])
            result = subprocess.run([sys.executable, str(HERE / "layers.py"), root],
                                    capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/core/scan.cpp:4:", result.stdout)


if __name__ == "__main__":
    unittest.main()
