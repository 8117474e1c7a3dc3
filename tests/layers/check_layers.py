#!/usr/bin/env python3
"""The core's layers and lists, held to the order the build gives them.

    check_layers.py --source DIR --rules FILE

FILE is the build's restart/layer_rules.txt: a line "FOLDER: SEEN..." for
every folder of the core (both systems' folders of the system layer among
them), SEEN being the folders whose headers its files may include. Faults,
one line each, and exit status 1 when there are any:

- a file of the core that includes a header of a folder it may not see
  (a lower layer including a higher one, the POSIX layer the Win32 one)
- a file of the core that includes a Qt header
- a file outside restart/ (tests/ aside, which look inside the system
  layer on purpose) that includes a header of restart/files/sys/
- a folder's sources.txt (the core's, python/'s) that does not name
  exactly the C++ files beside it, or a folder of the core with files and
  no layer
- any other C++ source that no CMakeLists.txt names
"""

import argparse
import re
import sys
from pathlib import Path

# #include "restart/text/value_text.h" or <restart/...>: the folder and file.
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*["<]restart/(?P<folder>.+)/(?P<file>[^/">]+)[">]')
# Qt's headers: <QString>, <QtCore/QString>, "QWidget".
QT_INCLUDE = re.compile(r'^\s*#\s*include\s*["<](Q[A-Za-z]|Qt[A-Za-z]*/)')
SYSTEM_LAYER = "files/sys"

CXX_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp"}
# The build's own folders and others that hold no source of the project.
SKIPPED = {"build", "dist", ".git", "__pycache__"}


def tree_files(root):
    """Every file under `root`, skipping the build's folders."""
    for path in sorted(root.iterdir()):
        if path.name in SKIPPED:
            continue
        if path.is_dir():
            yield from tree_files(path)
        else:
            yield path


def read_rules(rules_file):
    rules = {}
    for line in rules_file.read_text().splitlines():
        if not line.strip():
            continue
        folder, seen = line.split(":", 1)
        rules[folder.strip()] = set(seen.split())
    return rules


def include_faults(source, path, rules):
    """The includes of `path` against the order."""
    relative = path.relative_to(source)
    in_core = relative.parts[0] == "restart"
    folder = "/".join(relative.parts[1:-1]) if in_core else None
    looks_inside = relative.parts[0] == "tests"
    try:
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
    except OSError as error:
        return [f"{relative}: cannot be read: {error}"]
    faults = []
    for number, line in enumerate(lines, 1):
        where = f"{relative}:{number}"
        if in_core and QT_INCLUDE.match(line):
            faults.append(f"{where}: includes a Qt header, in the core: {line.strip()}")
            continue
        match = PROJECT_INCLUDE.match(line)
        if not match:
            continue
        included = match["folder"]
        header = f"restart/{included}/{match['file']}"
        if in_core:
            seen = rules.get(folder)
            if seen is not None and included not in seen:
                faults.append(f"{where}: includes {header}, which restart/{folder} may not: "
                              f"it sees {', '.join(sorted(seen))}")
        elif not looks_inside and (included == SYSTEM_LAYER or included.startswith(SYSTEM_LAYER + "/")):
            faults.append(f"{where}: includes {header}, the system layer, from outside restart/")
    return faults


def list_files(source):
    """The sources.txt files: the core's folders' and the Python module's."""
    return sorted(source.glob("restart/**/sources.txt")) + sorted(source.glob("python/sources.txt"))


def list_of(path, listed_folders):
    """The nearest folder above `path` with a sources.txt."""
    return next((parent for parent in path.parents if parent in listed_folders), None)


def list_faults(source, rules):
    """Each sources.txt against the files beside it, and the core's folders."""
    faults = []
    lists = list_files(source)
    listed_folders = {path.parent for path in lists}
    for list_file in lists:
        folder = list_file.parent
        relative = list_file.relative_to(source)
        names = [line.strip() for line in list_file.read_text().splitlines() if line.strip()]
        present = set()
        for path in tree_files(folder):
            # A subfolder with a list of its own answers for its files.
            if path.suffix in CXX_SUFFIXES and list_of(path, listed_folders) == folder:
                present.add(path.relative_to(folder).as_posix())
        for name in sorted(present - set(names)):
            faults.append(f"{relative}: does not name {name}")
        for name in sorted(set(names) - present):
            faults.append(f"{relative}: names {name}, which is not there")
        if len(names) != len(set(names)):
            faults.append(f"{relative}: names a file twice")
    for path in tree_files(source / "restart"):
        if path.suffix not in CXX_SUFFIXES:
            continue
        folder = path.parent.relative_to(source / "restart").as_posix()
        if folder not in rules:
            faults.append(f"{path.relative_to(source)}: restart/{folder} is no layer of the core "
                          "(restart/CMakeLists.txt)")
    for folder in sorted(rules):
        if not (source / "restart" / folder / "sources.txt").is_file():
            faults.append(f"restart/{folder}: has no sources.txt")
    return faults


def unbuilt_faults(source, listed_folders):
    """C++ sources that no CMakeLists.txt names, outside the folders that a
    sources.txt answers for."""
    named = set()
    for build_file in tree_files(source):
        if build_file.name == "CMakeLists.txt":
            named.update(re.findall(r"[A-Za-z0-9_.+-]+\.(?:cpp|cc|c)\b", build_file.read_text()))
    faults = []
    for path in tree_files(source):
        relative = path.relative_to(source)
        if relative.parts[0] == "restart" or list_of(path, listed_folders) is not None:
            continue
        if path.suffix not in {".c", ".cc", ".cpp"}:
            continue
        if path.name not in named:
            faults.append(f"{relative}: named by no CMakeLists.txt, so never built")
    return faults


def check(source, rules):
    faults = []
    for path in tree_files(source):
        if path.suffix in CXX_SUFFIXES:
            faults.extend(include_faults(source, path, rules))
    faults.extend(list_faults(source, rules))
    faults.extend(unbuilt_faults(source, {path.parent for path in list_files(source)}))
    return faults


def main(arguments=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, required=True, help="the project's folder")
    parser.add_argument("--rules", type=Path, required=True, help="the build's restart/layer_rules.txt")
    options = parser.parse_args(arguments)
    faults = check(options.source.resolve(), read_rules(options.rules))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} against the core's layers (restart/CMakeLists.txt)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
