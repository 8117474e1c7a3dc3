"""The compiled part of restart_reader, _core, from the core's own sources;
everything else about the package is in pyproject.toml."""

import re
import sys
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

if sys.platform == "win32":
    sys.exit("restart_reader is not built for Windows: use restart-tool's CSV (README, Python)")

ROOT = Path(__file__).resolve().parent
# The project's one version, that of CMakeLists.txt.
VERSION = re.search(r"project\(RestartReader VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text())[1]


def listed_sources(folder):
    """The C++ sources that `folder`'s sources.txt names, as CMake takes them."""
    names = (folder / "sources.txt").read_text().split()
    return [str((folder / name).relative_to(ROOT)) for name in names if name.endswith(".cpp")]


# The module's sources and the core's, folder by folder as restart/CMakeLists.txt
# compiles them, less the other system's layer.
SOURCES = listed_sources(ROOT / "python") + [
    source
    for folder in sorted((ROOT / "restart").rglob("sources.txt"))
    if "win32" not in folder.relative_to(ROOT).parts
    for source in listed_sources(folder.parent)
]

# RESTART_BUILD_JOBS compilers at once (default: one per core).
ParallelCompile("RESTART_BUILD_JOBS").install()

# The build's own files go under build/, out of the source folders.
(ROOT / "build").mkdir(exist_ok=True)

setup(
    version=VERSION,
    ext_modules=[
        Pybind11Extension(
            "restart_reader._core",
            SOURCES,
            include_dirs=[str(ROOT)],
            cxx_std=20,
            define_macros=[("RESTART_READER_VERSION", f'"{VERSION}"')],
        )
    ],
    cmdclass={"build_ext": build_ext},
    options={"egg_info": {"egg_base": str(ROOT / "build")}},
)
