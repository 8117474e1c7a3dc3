"""Fixtures of the restart_reader tests: restart files made from values,
and restart-tool itself, whose messages the module's exceptions carry."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import restart_reader as rr


def record_bytes(values) -> bytes:
    """The file form of `values`: little-endian float64, nothing else."""
    return np.asarray(values, dtype="<f8").tobytes()


def bits(values) -> np.ndarray:
    """The 64-bit patterns of float64 values, to compare them bit for bit."""
    return np.asarray(values, dtype="<f8").view("<u8")


def random_patterns(seed: int, count: int = len(rr.NAMES)) -> np.ndarray:
    """`count` doubles of random 64-bit patterns: NaNs of every payload,
    infinities, subnormals and negative zeros among them, at their rates."""
    rng = np.random.default_rng(seed)
    return rng.integers(0, 2**64, size=count, dtype=np.uint64).view("<f8")


@pytest.fixture
def make_file(tmp_path: Path):
    """make_file(name, values or bytes) -> the path of a new file holding them."""

    def make(name: str, contents) -> str:
        path = tmp_path / name
        path.write_bytes(contents if isinstance(contents, bytes) else record_bytes(contents))
        return str(path)

    return make


@pytest.fixture
def run_tool():
    """run_tool(*arguments) -> restart-tool's CompletedProcess (bytes)."""
    tool = os.environ.get("RESTART_TOOL")
    if not tool:
        pytest.skip("RESTART_TOOL names no restart-tool to compare with")
    # The tool must not inherit the sanitizer runtime preloaded for python3.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}

    def run(*arguments: str) -> subprocess.CompletedProcess:
        return subprocess.run([tool, *arguments], capture_output=True, env=env, check=False)

    return run


@pytest.fixture
def restart_tool(run_tool):
    """restart_tool(*arguments) -> the one-line message restart-tool gives
    on stderr for a failure, without "restart-tool: " before it."""

    def message(*arguments: str) -> str:
        done = run_tool(*arguments)
        assert done.returncode != 0, done
        lines = done.stderr.decode("utf-8", "surrogateescape").splitlines()
        assert lines and lines[0].startswith("restart-tool: "), lines
        return lines[0][len("restart-tool: "):]

    return message
