"""open_ensemble, eager and through dask (also on a LocalCluster), and
restart-tool's netCDF export as the netCDF library and xarray read it."""

from __future__ import annotations

import numpy as np
import pytest

import restart_reader as rr
from conftest import bits, random_patterns

xarray = pytest.importorskip("xarray")


@pytest.fixture
def members(make_file):
    """Five members of random bit patterns: NaN payloads, -0, subnormals."""
    return [make_file(f"m{m}.rst", random_patterns(seed=100 + m)) for m in range(5)]


def assert_same_bits(a: "xarray.Dataset", b: "xarray.Dataset") -> None:
    assert list(a.data_vars) == list(b.data_vars)
    for name in a.data_vars:
        assert a[name].dims == b[name].dims, name
        np.testing.assert_array_equal(bits(a[name].values), bits(b[name].values), err_msg=name)


def test_open_ensemble_holds_each_member_bit_for_bit(members):
    ensemble = rr.open_ensemble(members)
    assert ensemble.sizes == {"file": 5, "layer": 10}
    assert len(ensemble.data_vars) == 172  # 21 groups and 151 other variables
    assert list(ensemble.data_vars)[:2] == ["soilw", "snoww"]
    assert list(ensemble["file"].values) == members
    assert "path" not in ensemble.coords  # the paths are the labels
    assert list(ensemble["layer"].values) == list(range(1, 11))
    for m, path in enumerate(members):
        state = rr.read(path)
        for name in ("snoww", "cpool", "dz_zoneCAPIL_unsat"):
            assert bits(ensemble[name].values[m]) == bits(state[name])
        np.testing.assert_array_equal(
            bits(ensemble["soil1c"].values[m]), bits([state[n] for n in rr.GROUPS["soil1c"]])
        )


def test_open_ensemble_dimension_and_labels(members):
    ensemble = rr.open_ensemble(members, dim="run", coords=np.arange(1, 6))
    assert ensemble["soilw"].dims == ("run", "layer")
    assert list(ensemble["run"].values) == [1, 2, 3, 4, 5]
    assert list(ensemble["path"].values) == members
    assert float(ensemble["snoww"].sel(run=3)) == pytest.approx(rr.read(members[2])["snoww"], nan_ok=True)


@pytest.mark.parametrize("chunks", [1, 2, 5, 100, {"file": 3}])
def test_open_ensemble_with_dask_equals_the_eager_one(members, chunks):
    dask_array = pytest.importorskip("dask.array")
    lazy = rr.open_ensemble(members, chunks=chunks)
    assert isinstance(lazy["soilw"].data, dask_array.Array)
    assert_same_bits(lazy.load(), rr.open_ensemble(members))


def test_open_ensemble_takes_the_description(members, tmp_path):
    description = tmp_path / "model.toml"
    description.write_text(
        '[groups."*"]\ndepths = [0.05, 0.15, 0.3, 0.5, 0.75, 1.0, 1.3, 1.6, 2.0, 2.5]\n'
        '[variables.snoww]\nunits = "kg m-2"\n'
    )
    ensemble = rr.open_ensemble(members, chunks=2, description=str(description))
    assert ensemble["snoww"].attrs["units"] == "kg m-2"
    assert list(ensemble["depth"].values)[:2] == [0.05, 0.15]


def test_open_ensemble_reads_nothing_until_computed(members, make_file, tmp_path):
    pytest.importorskip("dask")
    late = str(tmp_path / "late.rst")
    lazy = rr.open_ensemble([*members, late], chunks=2)
    with pytest.raises(rr.RestartFileNotFoundError, match="late.rst: File not found"):
        lazy.load()
    make_file("late.rst", random_patterns(seed=7))
    assert bits(lazy["cpool"].values[-1]) == bits(rr.read(late)["cpool"])


def test_open_ensemble_through_a_local_cluster(members):
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster):
        lazy = rr.open_ensemble(members, chunks=2)
        assert_same_bits(lazy.load(), rr.open_ensemble(members))


# One rule for the files' dimension and its labels in to_xarray and
# open_ensemble: "file" unless named, keywords both, the same refusals.
ONE_DIMENSION_RULE = [rr.to_xarray, rr.open_ensemble]


@pytest.mark.parametrize("function", ONE_DIMENSION_RULE, ids=lambda f: f.__name__)
def test_the_files_dimension_is_file_unless_named(members, function):
    cases = [
        (dict(), "file", members, None),
        (dict(dim="member"), "member", members, None),
        (dict(dim="year", coords=range(2001, 2006)), "year", list(range(2001, 2006)), members),
        (dict(coords=np.array(["a", "b", "c", "d", "e"])), "file", list("abcde"), members),
        (dict(coords=(m for m in range(5))), "file", list(range(5)), members),
    ]
    for arguments, dim, labels, paths in cases:
        dataset = function(members, **arguments)
        assert dataset["soilw"].dims == (dim, "layer"), arguments
        assert dataset["snoww"].dims == (dim,), arguments
        assert list(dataset[dim].values) == labels, arguments
        assert (list(dataset["path"].values) if "path" in dataset.coords else None) == paths


@pytest.mark.parametrize("function", ONE_DIMENSION_RULE, ids=lambda f: f.__name__)
def test_the_files_dimension_refusals(members, function):
    cases = [
        (dict(dim="layer"), "dim: a name other than layer, path and depth, not 'layer'"),
        (dict(dim="path"), "not 'path'"),
        (dict(dim="depth"), "not 'depth'"),
        (dict(dim=""), "not ''"),
        (dict(dim=3), "not 3"),
        (dict(coords=[1, 2]), r"coords: one label per file \(5\), not 2"),
        (dict(coords=np.zeros((5, 2))), r"one label per file \(5\), not an array of shape \(5, 2\)"),
    ]
    for arguments, message in cases:
        with pytest.raises(ValueError, match=message):
            function(members, **arguments)
    with pytest.raises(TypeError, match="a list of paths"):
        function(members[0])


def test_open_ensemble_takes_its_old_positional_form_with_a_warning(members):
    with pytest.warns(DeprecationWarning, match=r"give dim, coords by keyword \(dim=\.\.\., coords=\.\.\.\)"):
        old = rr.open_ensemble(members, "member", range(5))
    assert_same_bits(old, rr.open_ensemble(members, dim="member", coords=range(5)))
    assert list(old["member"].values) == list(range(5))
    with pytest.raises(TypeError, match="multiple values for 'dim'"):
        rr.open_ensemble(members, "member", dim="run")
    with pytest.raises(TypeError, match="takes paths and the keywords dim, coords, chunks"):
        rr.open_ensemble(members, "member", None, None, None)


def test_open_ensemble_refusals(members, tmp_path):
    with pytest.raises(rr.RestartFileNotFoundError, match="missing.rst: File not found"):
        rr.open_ensemble([*members, str(tmp_path / "missing.rst")])
    (tmp_path / "short.rst").write_bytes(b"\0" * 8 * 360)
    with pytest.raises(rr.RecordLengthError, match="holds 360 values; expected exactly 361"):
        rr.open_ensemble([str(tmp_path / "short.rst")])
    cases = [
        (dict(paths=members[0]), TypeError, "a list of paths"),
        (dict(paths=[]), ValueError, "at least one file"),
        (dict(paths=members, chunks=0), ValueError, "members per chunk"),
        (dict(paths=members, chunks={"layer": 2}), ValueError, "only the dimension"),
    ]
    for arguments, error, message in cases:
        with pytest.raises(error, match=message):
            rr.open_ensemble(**arguments)


# restart-tool's netCDF export, read by the netCDF library and by xarray.


@pytest.fixture
def exported(members, run_tool, tmp_path):
    description = tmp_path / "model.toml"
    description.write_text(
        '[groups.soilw]\nlong_name = "soil water"\nunits = "kg m-2"\n'
        '[variables.snoww]\nunits = "kg m-2"\nvalid_max = 1000\n'
    )
    out = tmp_path / "ensemble.nc"
    done = run_tool(
        "export", *members, "--format", "netcdf", "--output", str(out),
        "--description", str(description),
    )
    assert done.returncode == 0, done.stderr
    return str(out)


def test_netcdf_export_read_by_the_netcdf_library(members, exported):
    netCDF4 = pytest.importorskip("netCDF4")
    with netCDF4.Dataset(exported) as dataset:
        dataset.set_auto_mask(False)  # it would mask values beyond valid_max
        assert dataset.data_model == "NETCDF3_64BIT_OFFSET"
        assert dataset.dimensions["file"].size == 5
        assert dataset.Conventions == "CF-1.8"
        assert dataset.source.startswith("restart-tool ")
        assert dataset["soilw"].units == "kg m-2"
        assert dataset["soilw"].long_name == "soil water"
        assert dataset["snoww"].valid_max == 1000
        # _Encoding makes the library give the characters as text.
        assert list(dataset["path"][:]) == members
        for m, path in enumerate(members):
            state = rr.read(path)
            np.testing.assert_array_equal(
                bits(dataset["soilw"][m, :]), bits([state[n] for n in rr.GROUPS["soilw"]])
            )
            for name in ("snoww", "cpool", "leafc"):
                assert bits(dataset[name][m]) == bits(state[name]), name


def test_netcdf_export_read_by_xarray_equals_open_ensemble(members, exported):
    dataset = xarray.open_dataset(exported).load()
    assert list(dataset["path"].values) == members
    ensemble = rr.open_ensemble(members, coords=range(5))
    assert_same_bits(dataset[list(ensemble.data_vars)], ensemble)
    assert dataset["snoww"].attrs["units"] == "kg m-2"


@pytest.mark.parametrize("form", ["NETCDF3_64BIT", "NETCDF4"])
def test_a_member_changed_in_xarray_imports_back(members, exported, run_tool, tmp_path, form):
    pytest.importorskip("netCDF4")
    dataset = xarray.open_dataset(exported).load()
    dataset["snoww"][2] = 0.125
    changed = str(tmp_path / f"changed-{form}.nc")
    dataset.to_netcdf(changed, format=form)
    out = str(tmp_path / "member3.rst")
    done = run_tool("import", changed, "--file", "3", "--output", out)
    assert done.returncode == 0, done.stderr
    expected = rr.read(members[2]).values.copy()
    expected[rr.NAMES.index("snoww")] = 0.125
    np.testing.assert_array_equal(bits(rr.read(out).values), bits(expected))
    by_path = str(tmp_path / "by-path.rst")
    done = run_tool("import", changed, "--path", members[2], "--output", by_path)
    assert done.returncode == 0, done.stderr
    np.testing.assert_array_equal(bits(rr.read(by_path).values), bits(expected))
