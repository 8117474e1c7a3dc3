"""Every way a read fails: its exception, and restart-tool's message for
the same file."""

from __future__ import annotations

import errno
import os
from pathlib import Path

import pytest

import restart_reader as rr
from conftest import bits, random_patterns, record_bytes

VALUES = random_patterns(11, 5000)


def place(tmp_path: Path, kind: str) -> str:
    """A path in `tmp_path` of the kind named."""
    path = tmp_path / kind
    if kind == "missing":
        pass
    elif kind == "missing folder":
        path = tmp_path / "no such folder" / "run.rst"
    elif kind == "folder":
        path.mkdir()
    elif kind == "fifo":  # refused unopened: waiting for a writer would hang
        os.mkfifo(path)
    elif kind == "line end in its name":  # missing; the message shows \x0A
        path = tmp_path / "run\n1.rst"
    elif kind == "no UTF-8 in its name":  # missing; the byte comes back as it was
        path = tmp_path / os.fsdecode(b"run\xff.rst")
    else:
        contents = {
            "empty": b"",
            "360 values": record_bytes(VALUES[:360]),
            "362 values": record_bytes(VALUES[:362]),
            "trailing bytes": record_bytes(VALUES[:361]) + b"\x01\x02\x03",
            "5000 values": record_bytes(VALUES),
        }[kind]
        path.write_bytes(contents)
    return str(path)


@pytest.mark.parametrize(
    "kind, error, code",
    [
        ("missing", rr.RestartFileNotFoundError, errno.ENOENT),
        ("missing folder", rr.RestartFileNotFoundError, errno.ENOENT),
        ("line end in its name", rr.RestartFileNotFoundError, errno.ENOENT),
        ("no UTF-8 in its name", rr.RestartFileNotFoundError, errno.ENOENT),
        ("folder", rr.RestartPermissionError, errno.EACCES),
        ("empty", rr.RecordLengthError, None),
        ("360 values", rr.RecordLengthError, None),
        ("362 values", rr.RecordLengthError, None),
        ("trailing bytes", rr.RecordLengthError, None),
        ("5000 values", rr.RecordLengthError, None),
        ("fifo", rr.RestartPermissionError, errno.EACCES),
    ],
)
def test_read_fails_as_restart_tool_does(tmp_path, restart_tool, kind, error, code):
    path = place(tmp_path, kind)
    with pytest.raises(error) as raised:
        rr.read(path)
    failure = raised.value
    assert str(failure) == restart_tool("export", path)
    assert failure.filename == path
    assert str(failure).endswith(failure.strerror)
    if isinstance(failure, OSError):
        assert failure.errno == code
    else:
        assert isinstance(failure, ValueError)


def test_a_partial_read_gives_the_values_there_are(tmp_path, restart_tool):
    short = place(tmp_path, "360 values")
    state = rr.read(short, allow_partial=True)
    assert (bits(state.values) == bits(VALUES[:360])).all()
    assert state.names == rr.NAMES[:360]
    with pytest.raises(rr.RecordLengthError) as raised:
        state["dz_zoneCAPIL_unsat"]
    assert str(raised.value) == restart_tool("get", short, "dz_zoneCAPIL_unsat")

    fragment = rr.read(place(tmp_path, "trailing bytes"), allow_partial=True)
    assert len(fragment.values) == 361 and fragment.fragment_bytes == 3

    long = rr.read(place(tmp_path, "362 values"), allow_partial=True)
    assert long.names[-2:] == ("dz_zoneCAPIL_unsat", "#362")


def test_a_partial_read_refuses_what_is_no_restart_file(tmp_path, restart_tool):
    huge = place(tmp_path, "5000 values")
    with pytest.raises(rr.RecordLengthError) as raised:
        rr.read(huge, allow_partial=True)
    assert str(raised.value) == restart_tool("get", huge, "soilw1")
    with pytest.raises(rr.RestartFileNotFoundError) as raised:
        rr.read(place(tmp_path, "missing"), allow_partial=True)


def test_a_long_path_is_cut_in_the_message_but_kept_in_filename(tmp_path, restart_tool):
    path = str(tmp_path / ("site_" + "x" * 80) / "end.rst")
    with pytest.raises(rr.RestartFileNotFoundError) as raised:
        rr.read(path)
    assert "..." in str(raised.value) and raised.value.filename == path
    assert str(raised.value) == restart_tool("export", path)


def test_unknown_names_read_as_restart_tool(make_file, restart_tool):
    path = make_file("run.rst", VALUES[:361])
    state = rr.read(path)
    with pytest.raises(rr.UnknownNameError) as raised:
        state["soilw11"]
    assert isinstance(raised.value, KeyError)
    assert str(raised.value) == restart_tool("get", path, "soilw11")
    assert raised.value.name == "soilw11" and not raised.value.is_pattern
