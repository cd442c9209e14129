#!/usr/bin/python3
"""check_boundary.py on a tiny fake project: which includes of a door it calls offenders,
and how it treats the library's interface include folders."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_boundary  # noqa: E402

# The fake project's headers.
HEADERS = [
    "include/vesculan/grid.hpp",
    "src/platform/raw_io.hpp",
    "apps/vesculan-omni/run/run_state.hpp",
    "apps/common/cli_failure.hpp",
    "apps/tool/own.hpp",
    "apps/other/theirs.hpp",
    "python/src/arrays.hpp",
]

# (including file, include line, the header it names when it offends)
CASES = [
    ("apps/tool/main.cpp", '#include "vesculan/grid.hpp"', None),
    ("apps/tool/main.cpp", '#include "own.hpp"', None),
    ("apps/tool/main.cpp", '#include "cli_failure.hpp"', None),
    ("apps/tool/main.cpp", "#include <vector>", None),
    ("apps/tool/main.cpp", '#include "platform/raw_io.hpp"', "platform/raw_io.hpp"),
    ("apps/tool/main.cpp", "#  include <platform/raw_io.hpp>", "platform/raw_io.hpp"),
    ("apps/tool/main.cpp", '#include "../other/theirs.hpp"', "../other/theirs.hpp"),
    ("apps/common/progress.cpp", '#include "cli_failure.hpp"', None),
    ("apps/common/progress.cpp", '#include "run/run_state.hpp"', "run/run_state.hpp"),
    ("apps/tool/main.cpp", '#include "run/run_state.hpp"', "run/run_state.hpp"),
    ("apps/vesculan-omni/main.cpp", '#include "run/run_state.hpp"', None),
    ("apps/vesculan-omni/main.cpp", '#include "cli_failure.hpp"', None),
    ("apps/vesculan-omni/main.cpp", '#include "platform/raw_io.hpp"', "platform/raw_io.hpp"),
    ("apps/vesculan-omni/run/run_sequence.cpp", '#include "run/run_state.hpp"', None),
    ("apps/vesculan-omni/run/run_sequence.cpp", '#include "raw_io.hpp"', None),  # none beside it
    ("apps/vesculan-omni/run/run_sequence.cpp", '#include "platform/raw_io.hpp"',
     "platform/raw_io.hpp"),
    ("apps/vesculan-omni/run/run_sequence.cpp", '#include "cli_failure.hpp"', None),
    ("apps/vesculan-omni/run/run_sequence.cpp", '#include "../../tool/own.hpp"',
     "../../tool/own.hpp"),
    ("python/src/module.cpp", '#include "arrays.hpp"', None),
    ("python/src/module.cpp", '#include "vesculan/grid.hpp"', None),
    ("python/src/module.cpp", '#include "platform/raw_io.hpp"', "platform/raw_io.hpp"),
    ("src/estimate/count.cpp", '#include "platform/raw_io.hpp"', None),  # the library
    ("tests/platform/raw_io_test.cpp", '#include "platform/raw_io.hpp"', None),
]


def write(root, path, text=""):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as file:
        file.write(text)


def run(arguments):
    shown = io.StringIO()
    with contextlib.redirect_stdout(shown):
        status = check_boundary.main(arguments)
    return status, shown.getvalue()


class BoundaryCheck(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.root = self._folder.name
        for header in HEADERS:
            write(self.root, header)

    def tearDown(self):
        self._folder.cleanup()

    def test_each_include_alone(self):
        for including, line, offending in CASES:
            with self.subTest(including=including, line=line):
                write(self.root, including, "// a comment\n" + line + "\nint x;\n")
                expected = ["%s: %s" % (including, offending)] if offending else []
                self.assertEqual(check_boundary.include_offenders(self.root), expected)
                os.remove(os.path.join(self.root, including))

    def test_an_offender_fails_the_check_and_is_listed(self):
        write(self.root, "apps/tool/main.cpp",
              '#include "own.hpp"\n#include "platform/raw_io.hpp"\n')
        status, shown = run(["--source", self.root])
        self.assertEqual(status, 1)
        self.assertIn("  apps/tool/main.cpp: platform/raw_io.hpp\n", shown)
        self.assertEqual(run(["--source", self.root, "--list"]),
                         (0, "apps/tool/main.cpp: platform/raw_io.hpp\n"))
        write(self.root, "apps/tool/main.cpp", '#include "own.hpp"\n')
        self.assertEqual(run(["--source", self.root])[0], 0)

    def test_the_library_shows_its_users_include_alone(self):
        usage = os.path.join(self.root, "usage.txt")
        public = os.path.join(self.root, "include")
        write(self.root, "usage.txt", "vesculan\t%s\nvesculan_raster\t%s;%s\n"
              % (public, public, public))
        self.assertEqual(run(["--source", self.root, "--usage", usage])[0], 0)
        write(self.root, "usage.txt", "vesculan\t%s;%s/src\n" % (public, self.root))
        status, shown = run(["--source", self.root, "--usage", usage])
        self.assertEqual(status, 1)
        self.assertIn("  vesculan: %s/src\n" % self.root, shown)


if __name__ == "__main__":
    unittest.main()
