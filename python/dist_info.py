"""Writes the metadata of an installed restart_reader beside the CMake
build's package: restart_reader-<version>.dist-info with METADATA and
entry_points.txt, taken from pyproject.toml, so that importlib.metadata
(and so xarray, for its engine "restart") finds the package as pip would
have installed it.

    python3 dist_info.py pyproject.toml VERSION OUT_FOLDER
"""

import sys
import tomllib
from pathlib import Path


def main(pyproject: str, version: str, out: str) -> None:
    project = tomllib.loads(Path(pyproject).read_text(encoding="utf-8"))["project"]
    folder = Path(out)
    folder.mkdir(parents=True, exist_ok=True)
    metadata = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {version}",
        f"Summary: {project['description']}",
        f"Requires-Python: {project['requires-python']}",
    ]
    if "license" in project:
        metadata.append(f"License: {project['license']['text']}")
    metadata += [f"Classifier: {classifier}" for classifier in project.get("classifiers", [])]
    metadata += [f"Requires-Dist: {requirement}" for requirement in project["dependencies"]]
    entry_points = []
    for group, entries in project.get("entry-points", {}).items():
        entry_points.append(f"[{group}]")
        entry_points += [f"{name} = {target}" for name, target in entries.items()]
        entry_points.append("")
    (folder / "METADATA").write_text("\n".join(metadata) + "\n", encoding="utf-8")
    (folder / "entry_points.txt").write_text("\n".join(entry_points), encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
