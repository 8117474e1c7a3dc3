#!/usr/bin/env python3
"""check_layers.py finds what is planted against the core's layers, in a copy
of the tree; and the layers' include folders of the build refuse an include
that points up.

    check_layers_test.py --source DIR --rules FILE [--compiler CXX --layers DIR]
"""

import argparse
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layers  # noqa: E402

OPTIONS = None

# Each: the file planted into (created when missing), the line added to it,
# and what the fault says.
PLANTED = [
    # A lower layer including a higher one, from a source and from a header.
    ("restart/text/parse_value.cpp", '#include "restart/files/restart_file.h"',
     "restart/text/parse_value.cpp:"),
    ("restart/base/binary64.h", '#include "restart/record/record_layout.h"',
     "includes restart/record/record_layout.h, which restart/base may not"),
    # The system layer reaching up into file access, and across to the
    # other system.
    ("restart/files/sys/posix/posix_file.cpp", '#include "restart/files/io_error.h"',
     "which restart/files/sys/posix may not"),
    ("restart/files/sys/win32/win32_file.cpp", '#include "restart/files/sys/posix/robust.h"',
     "which restart/files/sys/win32 may not"),
    ("restart/files/sys/shared_replace.cpp", '#include "restart/files/sys/win32/wide_name.h"',
     "which restart/files/sys may not"),
    # The system layer seen past file access.
    ("restart/numerics/perturb.cpp", '#include "restart/files/sys/native_file.h"',
     "which restart/numerics may not"),
    ("app/form1.cpp", '#include "restart/files/sys/native_file.h"',
     "app/form1.cpp:"),
    ("cli/main.cpp", '#  include <restart/files/sys/replace_hooks.h>',
     "the system layer, from outside restart/"),
    ("python/module.cpp", '#include "restart/files/sys/posix/robust.h"',
     "the system layer, from outside restart/"),
    # Qt in the core.
    ("restart/window/cell_table.cpp", "#include <QString>", "includes a Qt header"),
    ("restart/record/state_pools.h", "#include <QtCore/QVector>", "includes a Qt header"),
    # Files the lists do not name, and names the folders do not hold.
    ("restart/record/extra.cpp", "// new", "restart/record/sources.txt: does not name extra.cpp"),
    ("restart/text/sources.txt", "gone.cpp", "names gone.cpp, which is not there"),
    ("restart/extra/extra.cpp", "// new", "restart/extra is no layer of the core"),
    ("python/extra.cpp", "// new", "python/sources.txt: does not name extra.cpp"),
    ("cli/new_command.cpp", "// new", "cli/new_command.cpp: named by no CMakeLists.txt"),
]


class PlantedFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.tree = Path(cls.folder.name) / "tree"
        shutil.copytree(OPTIONS.source, cls.tree, symlinks=True,
                        ignore=shutil.ignore_patterns(*check_layers.SKIPPED))
        cls.rules = check_layers.read_rules(OPTIONS.rules)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_tree_as_it_is_passes(self):
        self.assertEqual(check_layers.check(self.tree, self.rules), [])

    def test_each_planted_fault_is_found_alone(self):
        for planted, line, expected in PLANTED:
            with self.subTest(planted=planted, line=line):
                path = self.tree / planted
                original = path.read_bytes() if path.exists() else None
                try:
                    path.parent.mkdir(parents=True, exist_ok=True)
                    with path.open("a") as file:
                        file.write(line + "\n")
                    faults = check_layers.check(self.tree, self.rules)
                finally:
                    if original is None:
                        path.unlink()
                        if not any(path.parent.iterdir()):
                            path.parent.rmdir()
                    else:
                        path.write_bytes(original)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(expected, faults[0])

    def test_faults_give_status_1(self):
        path = self.tree / "restart/text/exact_text.cpp"
        original = path.read_bytes()
        try:
            path.write_bytes(original + b'#include "restart/record/record_layout.h"\n')
            arguments = ["--source", str(self.tree), "--rules", str(OPTIONS.rules)]
            self.assertEqual(check_layers.main(arguments), 1)
        finally:
            path.write_bytes(original)


class LayerIncludeFolders(unittest.TestCase):
    """What a layer's files see in the build: an include that points up does
    not compile, one that points down does."""

    def setUp(self):
        if not OPTIONS.compiler:
            self.skipTest("no compiler given")

    def builds(self, layer, header):
        ran = subprocess.run(
            [OPTIONS.compiler, "-std=c++20", "-fsyntax-only", "-I", str(OPTIONS.layers / layer),
             "-x", "c++", "-"],
            input=f'#include "{header}"\n', capture_output=True, text=True,
            # Away from the sources, which a quoted include from standard
            # input would find in the current folder.
            cwd=tempfile.gettempdir())
        return ran.returncode == 0

    def test_only_the_layers_below_are_seen(self):
        cases = [
            ("text", "restart/base/binary64.h", True),
            ("text", "restart/record/record_layout.h", False),
            ("record", "restart/text/exact_text.h", True),
            ("sys", "restart/files/io_error.h", False),
            ("files", "restart/files/sys/native_file.h", True),
            ("numerics", "restart/files/record_files.h", True),
            ("numerics", "restart/files/sys/native_file.h", False),
            ("window", "restart/numerics/perturb.h", False),
        ]
        for layer, header, expected in cases:
            with self.subTest(layer=layer, header=header):
                self.assertEqual(self.builds(layer, header), expected)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--rules", type=Path, required=True)
    parser.add_argument("--compiler")
    parser.add_argument("--layers", type=Path, help="the build's restart/restart_layers")
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.source = OPTIONS.source.resolve()
    if OPTIONS.layers:
        OPTIONS.layers = OPTIONS.layers.resolve()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
