"""The package as users get it: its stubs and docstrings, and pip's build."""

from __future__ import annotations

import ast
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import restart_reader as rr
from restart_reader import _core


def stub_functions() -> dict[str, list[str]]:
    stub = Path(_core.__file__).with_name("_core.pyi")
    tree = ast.parse(stub.read_text())
    return {
        node.name: [a.arg for a in node.args.args]
        for node in tree.body
        if isinstance(node, ast.FunctionDef)
    }


def test_the_stub_names_every_function_of_the_module_with_its_parameters():
    runtime = {
        name: value
        for name, value in vars(_core).items()
        if callable(value) and not name.startswith("__")
    }
    stubs = stub_functions()
    assert set(stubs) == set(runtime)
    for name, parameters in stubs.items():
        # pybind11 writes the signature as the docstring's first line.
        signature = runtime[name].__doc__.splitlines()[0]
        assert re.findall(r"(\w+): ", signature.split("->")[0]) == parameters, signature


@pytest.mark.parametrize("name", rr.__all__)
def test_every_public_name_exists_with_a_docstring(name):
    value = getattr(rr, name)
    if callable(value):
        assert value.__doc__ and len(value.__doc__) > 40, name


def test_numpy_alone_serves_read_write_and_names(make_file, tmp_path):
    path = make_file("run.rst", bytes(range(8)) * 361)
    code = (
        "import sys\n"
        "sys.modules['pandas'] = sys.modules['xarray'] = None  # not importable\n"
        "import restart_reader as rr\n"
        "state = rr.read(sys.argv[1])\n"
        "rr.write(sys.argv[2], state.values)\n"
        "print(len(rr.NAMES), len(rr.GROUPS))\n"
        "try:\n"
        "    rr.table([sys.argv[1]])\n"
        "except ImportError:\n"
        "    print('table needs pandas')\n"
    )
    copy = tmp_path / "copy.rst"
    ran = subprocess.run([sys.executable, "-c", code, path, str(copy)], capture_output=True,
                         text=True, check=True)
    assert ran.stdout.split("\n")[:2] == ["361 21", "table needs pandas"]
    assert copy.read_bytes() == Path(path).read_bytes()


def test_pip_builds_and_installs_offline(tmp_path):
    """pip install --no-build-isolation, as the README says, from a copy of
    the sources: the build lists its sources by folder, so a new folder of
    the core would otherwise be missed here only."""
    source = os.environ.get("RESTART_SOURCE_DIR")
    if not source:
        pytest.skip("RESTART_SOURCE_DIR names no source tree to build")
    tree = tmp_path / "source"
    shutil.copytree(
        source, tree, ignore=shutil.ignore_patterns("build", "dist", ".git", "__pycache__", "tests")
    )
    # Nothing of the test's sanitizer runtime in the build and the check.
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "PYTHONPATH")}
    env["RESTART_BUILD_JOBS"] = "2"
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
    python = str(venv / "bin" / "python")
    built = subprocess.run(
        [python, "-m", "pip", "install", "-q", "--no-build-isolation", "--no-index", "--no-deps",
         str(tree)],
        capture_output=True, text=True, env=env, check=False,
    )
    assert built.returncode == 0, built.stdout + built.stderr

    record = tmp_path / "run.rst"
    record.write_bytes(bytes(range(8)) * 361)
    check = (
        "import importlib.metadata, restart_reader as rr, sys; s = rr.read(sys.argv[1]); "
        "print(rr.__file__, len(rr.NAMES), s.values.view('<u8')[0] == 0x0706050403020100, "
        "importlib.metadata.metadata('restart-reader')['License'])"
    )
    ran = subprocess.run([python, "-c", check, str(record)], capture_output=True, text=True,
                         env=env, cwd=tmp_path, check=True)
    where, names, same, licence = ran.stdout.split()
    assert where.startswith(str(venv)) and names == "361" and same == "True"
    assert licence == "GPL-3.0-or-later"
