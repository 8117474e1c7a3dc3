"""The package as users get it: its stubs and docstrings, and pip's build."""

from __future__ import annotations

import ast
import inspect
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


def test_the_package_holds_every_file_of_its_source_folder():
    """The build copies the files it names: a module left out of that list
    would be missing here, and in the Debian package, which takes the same."""
    source = Path(__file__).resolve().parents[2] / "python" / "restart_reader"
    built = Path(rr.__file__).parent
    kinds = ("*.py", "*.pyi", "py.typed")
    names = {path.name for kind in kinds for path in source.glob(kind)}
    assert {path.name for kind in kinds for path in built.glob(kind)} >= names
    assert "xarray_backend.py" in names


def documented_parameters(docstring: str) -> list[str]:
    """The names of a numpydoc "Parameters" section, in its order."""
    lines = inspect.cleandoc(docstring).splitlines()
    start = lines.index("Parameters") + 2
    names = []
    for line, below in zip(lines[start:], [*lines[start + 1:], ""]):
        if set(below) == {"-"}:
            break  # the next section's heading
        if line and not line.startswith(" "):
            names += [name.strip() for name in line.split(" : ")[0].split(",")]
    return names


@pytest.mark.parametrize(
    "function",
    [getattr(rr, name) for name in rr.__all__ if inspect.isfunction(getattr(rr, name))],
    ids=lambda function: function.__name__,
)
def test_each_function_documents_its_parameters_in_numpydoc_form(function):
    parameters = [name for name in inspect.signature(function).parameters if name != "self"]
    assert documented_parameters(function.__doc__) == parameters
    assert "\nReturns\n-------\n" in inspect.cleandoc(function.__doc__) or function in (rr.write,)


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
    # Every module of the package, and the entry point of xarray's engine.
    check = (
        "import restart_reader as rr, sys, importlib.metadata as m; s = rr.read(sys.argv[1]); "
        "import restart_reader.xarray_backend; "
        "print(rr.__file__, len(rr.NAMES), s.values.view('<u8')[0] == 0x0706050403020100, "
        "m.metadata('restart-reader')['License'], "
        "[e.value for e in m.entry_points(group='xarray.backends') if e.name == 'restart'])"
    )
    ran = subprocess.run([python, "-c", check, str(record)], capture_output=True, text=True,
                         env=env, cwd=tmp_path, check=True)
    where, names, same, licence, engine = ran.stdout.split(maxsplit=4)
    assert where.startswith(str(venv)) and names == "361" and same == "True"
    assert licence == "GPL-3.0-or-later"
    assert engine.strip() == "['restart_reader.xarray_backend:RestartBackendEntrypoint']"
