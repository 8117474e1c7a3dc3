"""read and write: bit for bit, through the core's replace."""

from __future__ import annotations

import os
import struct
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import restart_reader as rr
from conftest import bits, random_patterns, record_bytes

# Patterns that arithmetic or a careless conversion would change.
SPECIAL_BITS = [
    0x7FF0000000000001,  # signalling NaN, smallest payload
    0x7FF4000000000001,  # signalling NaN
    0x7FF8000000000000,  # the default quiet NaN
    0xFFF8000000000000,  # the quiet NaN with its sign bit
    0x7FFFFFFFFFFFFFFF,  # quiet NaN, every payload bit
    0x8000000000000000,  # -0
    0x0000000000000001,  # smallest subnormal
    0x7FF0000000000000,  # inf
    0xFFF0000000000000,  # -inf
]


def special_record() -> np.ndarray:
    values = random_patterns(99)
    values.view("<u8")[: len(SPECIAL_BITS)] = SPECIAL_BITS
    return values


@pytest.mark.parametrize("seed", range(4))
def test_random_patterns_round_trip_bit_for_bit(make_file, tmp_path, seed):
    values = random_patterns(seed)
    source = make_file("source.rst", values)
    state = rr.read(source)
    assert (bits(state.values) == bits(values)).all()
    target = tmp_path / "target.rst"
    rr.write(target, state.values)
    assert target.read_bytes() == Path(source).read_bytes()


@pytest.mark.parametrize(
    "as_given",
    [
        pytest.param(lambda v: v, id="array"),
        pytest.param(lambda v: v.tolist(), id="list of floats"),
        pytest.param(lambda v: rr.RestartState(v, "x"), id="state"),
    ],
)
def test_special_values_keep_their_bits_through_each_input_form(tmp_path, as_given):
    values = special_record()
    target = tmp_path / "special.rst"
    rr.write(target, as_given(values))
    assert target.read_bytes() == record_bytes(values)
    state = rr.read(target)
    assert (bits(state.values) == bits(values)).all()
    # One value by name is the same double, not a converted one.
    assert struct.pack("<d", state["soilw2"]) == struct.pack("<Q", SPECIAL_BITS[1])


def test_state_names_values_and_series(make_file):
    values = random_patterns(5)
    state = rr.read(make_file("run.rst", values))
    assert state.names == rr.NAMES and len(state) == 361
    assert state.path.endswith("run.rst")
    assert state.values.dtype == np.float64 and state.fragment_bytes == 0
    with pytest.raises(ValueError):
        state.values[0] = 1.0  # read-only: a state is what the file holds
    assert dict(state).keys() == set(rr.NAMES)
    series = state.to_series()
    assert list(series.index) == list(rr.NAMES) and series.name == state.path
    assert (bits(series.to_numpy()) == bits(values)).all()


def test_mapping_over_a_base_changes_only_the_named_values(make_file, tmp_path):
    values = special_record()
    base = rr.read(make_file("base.rst", values))
    target = tmp_path / "site7.rst"
    rr.write(target, {"soilw1": 0.31, "dz_zoneCAPIL_unsat": -0.0}, base=base)
    expected = values.copy()
    expected[0], expected[360] = 0.31, -0.0
    assert target.read_bytes() == record_bytes(expected)
    # A base given by path, and no base: the file itself, as `set` does.
    rr.write(target, {"snoww": 2.5}, base=base.path)
    rr.write(target, {"canopyw": 1.5})
    expected = values.copy()
    expected[10], expected[11] = 2.5, 1.5
    assert target.read_bytes() == record_bytes(expected)


def test_a_mapping_needs_a_complete_record_as_its_base(make_file, tmp_path, restart_tool):
    short = make_file("short.rst", random_patterns(14, 360))
    target = str(tmp_path / "new.rst")
    for base in (rr.read(short, allow_partial=True), short):
        with pytest.raises(rr.RecordLengthError) as raised:
            rr.write(target, {"soilw1": 1.0}, base=base)
        assert str(raised.value) == restart_tool("set", short, "soilw1=1", "--output", target)
    assert not os.path.exists(target)


@pytest.mark.skipif(os.geteuid() != 0, reason="giving a file to another owner needs root")
def test_write_replaces_a_plain_file_whole_keeping_its_owner_and_mode(make_file):
    path = make_file("run.rst", random_patterns(12))
    os.chown(path, 1234, 5678)
    os.chmod(path, 0o640)
    before = os.stat(path)
    new = random_patterns(13)
    rr.write(path, new)
    after = os.stat(path)
    assert after.st_ino != before.st_ino  # a new file took the name in one step
    assert (after.st_uid, after.st_gid, after.st_mode) == (1234, 5678, before.st_mode)
    assert Path(path).read_bytes() == record_bytes(new)


def test_write_keeps_a_hard_link_and_a_symbolic_link(make_file, tmp_path):
    path = make_file("run.rst", random_patterns(1))
    hard = tmp_path / "hard.rst"
    os.link(path, hard)
    soft = tmp_path / "soft.rst"
    soft.symlink_to(path)
    inode = os.stat(path).st_ino

    new = random_patterns(2)
    rr.write(path, new)
    assert hard.read_bytes() == record_bytes(new) and os.stat(path).st_ino == inode

    newer = random_patterns(3)
    rr.write(soft, newer)
    assert soft.is_symlink() and Path(path).read_bytes() == record_bytes(newer)


@pytest.mark.parametrize(
    "values, error",
    [
        pytest.param(np.zeros(360), ValueError, id="360 values"),
        pytest.param(np.zeros(362), ValueError, id="362 values"),
        pytest.param(np.zeros((19, 19)), ValueError, id="two dimensions"),
        pytest.param(["0.1"] * 361, TypeError, id="texts"),
        pytest.param({"soilw11": 1.0}, rr.UnknownNameError, id="unknown name"),
        pytest.param({"soilw1": "0.1"}, TypeError, id="a text by name"),
    ],
)
def test_wrong_values_write_nothing(make_file, values, error):
    before = record_bytes(random_patterns(4))
    path = make_file("run.rst", before)
    with pytest.raises(error):
        rr.write(path, values)
    assert Path(path).read_bytes() == before


def test_a_file_other_than_a_record_is_never_replaced(make_file, restart_tool):
    base = make_file("base.rst", random_patterns(6))
    notes = make_file("notes.txt", b"field notes, not a restart file\n")
    with pytest.raises(rr.RecordLengthError) as raised:
        rr.write(notes, random_patterns(7))
    assert str(raised.value) == restart_tool("set", base, "soilw1=1", "--output", notes)
    assert Path(notes).read_bytes() == b"field notes, not a restart file\n"


@pytest.mark.parametrize(
    "target, error",
    [
        pytest.param("missing/run.rst", rr.RestartFileNotFoundError, id="missing folder"),
        pytest.param(".", rr.RestartPermissionError, id="a folder"),
    ],
)
def test_write_failures_read_as_restart_tool(make_file, tmp_path, restart_tool, target, error):
    base = make_file("base.rst", random_patterns(8))
    path = str(tmp_path / target)
    with pytest.raises(error) as raised:
        rr.write(path, random_patterns(9))
    assert isinstance(raised.value, OSError)
    assert str(raised.value) == restart_tool("set", base, "soilw1=1", "--output", path)


def test_the_empty_name_is_no_file():
    with pytest.raises(rr.RestartFileError) as raised:
        rr.write("", random_patterns(9))
    assert str(raised.value) == ": File not assigned" and raised.value.io_code == 102


def test_a_fifo_is_refused_as_a_target_and_left_unread(tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    with pytest.raises(rr.RestartPermissionError, match="Access denied"):
        rr.write(fifo, random_patterns(10))


def test_a_name_holding_a_nul_byte_is_refused_whole(make_file):
    # The system would take the name only up to the NUL: run.rst.
    run = make_file("run.rst", random_patterns(11))
    before = Path(run).read_bytes()
    for act in (rr.read, lambda path: rr.write(path, random_patterns(12))):
        with pytest.raises(rr.RestartFileError) as raised:
            act(str(run) + "\x00.bak")
        assert raised.value.io_code == 123
    assert Path(run).read_bytes() == before


BEYOND_2_53 = 2**53 + 1  # the first integer that float64 cannot hold


def _record_with(value, at: int = 2, dtype=None):
    values = np.zeros(len(rr.NAMES), dtype=dtype)
    values[at] = value
    return values


@pytest.mark.parametrize(
    "values",
    [
        pytest.param(_record_with(BEYOND_2_53, dtype=np.int64), id="int64 2**53 + 1"),
        pytest.param(_record_with(-BEYOND_2_53, dtype=np.int64), id="int64 -(2**53 + 1)"),
        pytest.param(_record_with(2**64 - 1, dtype=np.uint64), id="uint64 max"),
        pytest.param([0.0] * 2 + [BEYOND_2_53] + [0.0] * 358, id="a Python int in a list"),
        pytest.param([0.0] * 2 + [2**1100] + [0.0] * 358, id="a Python int beyond float64"),
        pytest.param([0.0] * 2 + [True] + [0.0] * 358, id="a bool in a list"),
        pytest.param(np.ma.masked_array(np.zeros(361), mask=np.arange(361) == 2), id="masked"),
        pytest.param({"soilw3": True}, id="a bool by name"),
        pytest.param({"soilw3": np.bool_(False)}, id="a numpy bool by name"),
        pytest.param({"soilw3": BEYOND_2_53}, id="an int by name"),
        pytest.param({"soilw3": np.uint64(2**64 - 1)}, id="a numpy uint64 by name"),
        pytest.param({"soilw3": np.ma.masked}, id="a masked value by name"),
    ],
)
def test_values_that_float64_would_change_are_refused_by_name(make_file, values):
    before = record_bytes(random_patterns(4))
    path = make_file("run.rst", before)
    with pytest.raises(ValueError, match="^soilw3: "):
        rr.write(path, values)
    assert Path(path).read_bytes() == before


@pytest.mark.skipif(
    np.finfo(np.longdouble).nmant <= np.finfo(np.float64).nmant,
    reason="longdouble is float64 here",
)
def test_a_longdouble_that_would_round_is_refused(make_file):
    before = record_bytes(random_patterns(4))
    path = make_file("run.rst", before)
    tenth = np.longdouble(1) / np.longdouble(10)
    for values in (_record_with(tenth, dtype=np.longdouble), {"soilw3": tenth}):
        with pytest.raises(ValueError, match="^soilw3: .* it would be written as 0.1$"):
            rr.write(path, values)
    assert Path(path).read_bytes() == before
    # One that float64 holds is written as it is.
    rr.write(path, _record_with(np.longdouble(0.5), dtype=np.longdouble))
    assert Path(path).read_bytes() == record_bytes(_record_with(0.5))


def test_integers_that_float64_holds_are_written_exactly(tmp_path):
    target = tmp_path / "whole.rst"
    values = np.zeros(361, dtype=np.int64)
    values[:3] = [2**53, -(2**63), 2**60 + 2**8]
    rr.write(target, values)
    assert target.read_bytes() == record_bytes(values.astype(np.float64))
    rr.write(target, {"soilw1": np.uint64(2**63), "soilw2": 3, "soilw3": np.float32(0.1)})
    written = rr.read(target).values
    assert written[0] == 2.0**63 and written[1] == 3.0 and written[2] == float(np.float32(0.1))
    # A masked array with nothing masked holds its values.
    rr.write(target, np.ma.masked_array(np.full(361, 0.25), mask=False))
    assert target.read_bytes() == record_bytes(np.full(361, 0.25))


def test_a_mapping_without_base_keeps_a_change_made_since_the_read(make_file, monkeypatch):
    path = make_file("run.rst", random_patterns(20))
    theirs = record_bytes(random_patterns(21))
    read = rr.read

    def read_then_another_program_writes(*arguments, **options):
        state = read(*arguments, **options)
        Path(path).write_bytes(theirs)
        return state

    monkeypatch.setattr(rr.records, "read", read_then_another_program_writes)
    with pytest.raises(rr.RecordChangedError) as raised:
        rr.write(path, {"soilw1": 0.31})
    assert isinstance(raised.value, OSError)
    assert str(raised.value).endswith("run.rst: changed since it was read; not replaced")
    assert raised.value.strerror == "changed since it was read; not replaced"
    assert Path(path).read_bytes() == theirs


def test_writes_leave_the_hosts_signals_alone(tmp_path):
    # A file-size limit below the record: "Disk Full", the process goes on,
    # and SIGXFSZ is as the host had it, before and after.
    script = f"""
import resource, signal, sys
signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
import restart_reader as rr
assert signal.getsignal(signal.SIGXFSZ) == signal.SIG_DFL, "changed on import"
resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))
try:
    rr.write({str(tmp_path / 'run.rst')!r}, [0.5] * 361)
except rr.RestartFileError as error:
    print(error.strerror)
assert signal.getsignal(signal.SIGXFSZ) == signal.SIG_DFL, "changed by a write"
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "Disk Full\n"
    assert not (tmp_path / "run.rst").exists()
