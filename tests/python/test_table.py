"""table and to_xarray over a small ensemble with failing files in the middle."""

from __future__ import annotations

import os

import pandas as pd
import pytest

import restart_reader as rr
from conftest import bits, random_patterns, record_bytes

SOIL_WATER = [f"soilw{n}" for n in range(1, 11)]


@pytest.fixture
def ensemble(make_file, tmp_path):
    """Paths and values: two members, a missing file, a file of 12 values
    (enough for soil water, too few for the rest), a member of 362 values."""
    a, b, c = random_patterns(21), random_patterns(22), random_patterns(23, 362)
    short = random_patterns(24, 12)
    paths = [
        make_file("a.rst", a),
        make_file("b.rst", b),
        str(tmp_path / "missing.rst"),
        make_file("short.rst", short),
        make_file("c.rst", c),
    ]
    return paths, {paths[0]: a, paths[1]: b, paths[3]: short, paths[4]: c}


def expected_frame(paths, values, names):
    columns = [rr.NAMES.index(name) for name in names]
    return pd.DataFrame(
        [values[p][columns] for p in paths],
        index=pd.Index(paths, name="file", dtype=object),
        columns=pd.Index(names, name="name"),
    )


def assert_same_bits(frame, expected):
    assert list(frame.index) == list(expected.index) and frame.index.name == "file"
    assert list(frame.columns) == list(expected.columns)
    assert (bits(frame.to_numpy()) == bits(expected.to_numpy())).all()


def test_skip_leaves_out_the_failing_files_and_lists_them(ensemble):
    paths, values = ensemble
    frame = rr.table(paths, errors="skip")
    assert_same_bits(frame, expected_frame([paths[0], paths[1]], values, rr.NAMES))
    assert frame.attrs["failed"] == {
        paths[2]: "File not found",
        paths[3]: "holds 12 values; expected exactly 361",
        paths[4]: "holds 362 values; expected exactly 361",
    }
    # Asked for what is there, as table --partial: the long file is a row.
    frame = rr.table(paths, errors="skip", partial=True)
    assert_same_bits(frame, expected_frame([paths[0], paths[1], paths[4]], values, rr.NAMES))
    assert frame.attrs["failed"] == {
        paths[2]: "File not found",
        paths[3]: "holds only 12 values, so no leafc (row 13)",
    }


def test_a_file_that_is_not_a_record_fails_as_in_restart_tool(make_file, restart_tool):
    record = random_patterns(25)
    for name, contents in [
        ("long.rst", random_patterns(26, 362)),
        ("trailing.rst", record_bytes(record) + b"\x01"),
        ("short.rst", record[:360]),
    ]:
        path = make_file(name, contents)
        for read in (rr.table, rr.to_xarray):
            with pytest.raises(rr.RecordLengthError) as raised:
                read([path], names="soilw1")
            assert str(raised.value) == restart_tool("table", path, "--names", "soilw1")
        assert rr.table([path], names="soilw1", partial=True).shape == (1, 1)


def test_names_and_patterns_choose_columns_in_record_order(ensemble):
    paths, values = ensemble
    frame = rr.table(paths, names=["snoww", "soilw[0-9]", "soilw10"], errors="skip", partial=True)
    members = [paths[0], paths[1], paths[3], paths[4]]
    expected = expected_frame(members, values, SOIL_WATER + ["snoww"])
    assert_same_bits(frame, expected)
    assert list(frame.attrs["failed"]) == [paths[2]]
    # One comma-separated text, as restart-tool's --names takes it.
    assert_same_bits(rr.table(paths[:2], names="snoww,soilw?,,soilw10"), expected.iloc[:2])
    with pytest.raises(rr.UnknownNameError, match='unknown name ""'):
        rr.table(paths[:2], names="")


def test_by_default_the_first_failure_is_raised_as_restart_tool_reports_it(ensemble, restart_tool):
    paths, _ = ensemble
    with pytest.raises(rr.RestartFileNotFoundError) as raised:
        rr.table(paths)
    assert str(raised.value) == restart_tool("table", paths[2])
    with pytest.raises(rr.RecordLengthError) as raised:
        rr.table(paths[3:])
    assert str(raised.value) == restart_tool("table", paths[3])


def test_a_folder_a_fifo_and_a_device_are_no_rows(tmp_path, restart_tool):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    paths = [str(tmp_path), str(fifo), "/dev/zero"]
    frame = rr.table(paths, names="soilw1", errors="skip")
    assert frame.empty and frame.attrs["failed"] == dict.fromkeys(paths, "Access denied")
    for path in paths:
        with pytest.raises(rr.RestartPermissionError) as raised:
            rr.table([path])
        assert str(raised.value) == restart_tool("table", path)


@pytest.mark.parametrize("names", [["soilw11"], ["nothing*"], ["snoww", ""], ["SNOWW"]])
def test_unknown_names_and_empty_patterns_read_as_restart_tool(ensemble, restart_tool, names):
    paths, _ = ensemble
    with pytest.raises(rr.UnknownNameError) as raised:
        rr.table(paths, names=names)
    options = [part for name in names for part in ("--names", name)]
    assert str(raised.value) == restart_tool("table", paths[0], *options)


def test_wrong_arguments_are_refused(ensemble):
    paths, _ = ensemble
    with pytest.raises(TypeError):
        rr.table(paths[0])  # one path, not a list of them
    with pytest.raises(ValueError):
        rr.table(paths, errors="ignore")
    with pytest.raises(ValueError):
        rr.table(paths, names=[])  # None chooses all; no names is a slip
    assert rr.table([], names="snoww").shape == (0, 1)


def test_to_xarray_puts_each_group_along_a_layer_dimension(ensemble):
    paths, values = ensemble
    members = [paths[0], paths[1], paths[4]]
    dataset = rr.to_xarray(paths, errors="skip", partial=True)
    assert list(dataset["file"].values) == members
    assert list(dataset["layer"].values) == list(range(1, 11))
    failed = rr.table(paths, errors="skip", partial=True).attrs["failed"]
    assert dataset.attrs["failed"] == "\n".join(f"{path}: {why}" for path, why in failed.items())

    grouped = {name for group in rr.GROUPS.values() for name in group}
    assert list(dataset.data_vars)[:3] == ["soilw", "snoww", "canopyw"]
    assert set(dataset.data_vars) == set(rr.GROUPS) | (set(rr.NAMES) - grouped)
    for stem in ("soilw", "litr1c", "NH4", "NO3"):
        assert dataset[stem].dims == ("file", "layer")
        columns = [rr.NAMES.index(name) for name in rr.GROUPS[stem]]
        assert (bits(dataset[stem].values) == bits([values[p][columns] for p in members])).all()
    assert dataset["cpool"].dims == ("file",)
    cpool = rr.NAMES.index("cpool")
    assert (bits(dataset["cpool"].values) == bits([values[p][cpool] for p in members])).all()


def test_to_xarray_keeps_the_members_of_a_partly_chosen_group_apart(ensemble):
    paths, values = ensemble
    dataset = rr.to_xarray(paths[:2], names=["soilw[1-3]", "NH4*"])
    assert list(dataset.data_vars) == ["soilw1", "soilw2", "soilw3", "NH4"] + [
        name for name in rr.NAMES if name.startswith("NH4content")
    ]
    assert dataset["soilw2"].dims == ("file",) and dataset["NH4"].dims == ("file", "layer")


def test_groups_are_the_ten_element_runs_of_the_table():
    assert len(rr.GROUPS) == 21
    assert rr.GROUPS["soilw"] == tuple(SOIL_WATER)
    assert rr.GROUPS["NH4"][9] == "NH410" and list(rr.GROUPS)[-1] == "NO3"
    assert rr.NAMES[0] == "soilw1" and rr.NAMES[360] == "dz_zoneCAPIL_unsat"
