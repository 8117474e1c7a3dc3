"""The xarray engine "restart": xarray.open_dataset and open_mfdataset give
what to_xarray and open_ensemble give for the same files, found through the
package's entry point."""

from __future__ import annotations

import io
from importlib.metadata import entry_points

import numpy as np
import pytest

import restart_reader as rr
from conftest import bits, random_patterns

xarray = pytest.importorskip("xarray")


@pytest.fixture
def runs(make_file):
    """Four runs of random bit patterns, named out of their paths' order."""
    return [make_file(f"{name}.rst", random_patterns(seed=200 + k))
            for k, name in enumerate(["c", "a", "d", "b"])]


def assert_same(a: "xarray.Dataset", b: "xarray.Dataset") -> None:
    """The same variables, dimensions, coordinates and attributes, bit for bit."""
    assert list(a.data_vars) == list(b.data_vars)
    assert set(a.coords) == set(b.coords)
    for name in [*a.data_vars, *a.coords]:
        assert a[name].dims == b[name].dims, name
        assert a[name].attrs == b[name].attrs, name
        if a[name].dtype.kind == "f":
            np.testing.assert_array_equal(bits(a[name].values), bits(b[name].values), err_msg=name)
        else:
            assert list(a[name].values) == list(b[name].values), name


def test_the_entry_point_names_the_engine():
    (entry,) = [e for e in entry_points(group="xarray.backends") if e.name == "restart"]
    assert entry.value == "restart_reader.xarray_backend:RestartBackendEntrypoint"
    assert isinstance(xarray.backends.list_engines()["restart"], entry.load())


def test_one_file_opens_as_to_xarray_gives_it(runs, tmp_path):
    description = tmp_path / "model.toml"
    description.write_text(
        '[groups."*"]\ndepths = [0.05, 0.15, 0.3, 0.5, 0.75, 1.0, 1.3, 1.6, 2.0, 2.5]\n'
        '[variables.snoww]\nunits = "kg m-2"\n'
    )
    cases = [
        (dict(), dict()),
        (dict(description=str(description)), dict(description=str(description))),
        (dict(names="soilw*,snoww"), dict(names="soilw*,snoww")),
        (dict(dim="member"), dict(dim="member")),
    ]
    for options, same in cases:
        with xarray.open_dataset(runs[0], engine="restart", **options) as opened:
            assert_same(opened.load(), rr.to_xarray([runs[0]], **same))
    with xarray.open_dataset(runs[0], engine="restart", description=str(description)) as opened:
        assert opened.sizes == {"file": 1, "layer": 10}
        assert opened["snoww"].attrs["units"] == "kg m-2"
        assert list(opened["depth"].values)[:2] == [0.05, 0.15]


def test_the_engine_leaves_out_dropped_variables_and_is_guessed_by_name(runs):
    with xarray.open_dataset(runs[0], engine="restart", drop_variables=["soilw", "no such"]) as opened:
        assert "soilw" not in opened and "snoww" in opened
    # No engine named: a *.rst path is a restart file, whatever its case.
    upper = runs[0][: -len(".rst")] + ".RST"
    with open(upper, "wb") as copy, open(runs[0], "rb") as original:
        copy.write(original.read())
    with xarray.open_dataset(upper) as opened:
        assert list(opened["file"].values) == [upper]
    backend = xarray.backends.list_engines()["restart"]
    assert not backend.guess_can_open("ensemble.nc")
    assert not backend.guess_can_open(io.BytesIO(b"\0" * 2888))


def test_several_files_combine_along_the_files_dimension(runs):
    pytest.importorskip("dask")
    nested = xarray.open_mfdataset(runs, engine="restart", combine="nested", concat_dim="file")
    with nested:
        assert nested.sizes == {"file": 4, "layer": 10}
        assert_same(nested.load(), rr.to_xarray(runs))
        assert_same(nested, rr.open_ensemble(runs))
    # By the coordinates, xarray's default: in the order of the paths.
    with xarray.open_mfdataset(runs, engine="restart") as by_path:
        assert_same(by_path.load(), rr.to_xarray(sorted(runs)))


def test_the_engine_fails_as_a_read_does(runs, tmp_path):
    missing = str(tmp_path / "missing.rst")
    with pytest.raises(rr.RestartFileNotFoundError, match="missing.rst: File not found"):
        xarray.open_dataset(missing, engine="restart")
    short = tmp_path / "short.rst"
    short.write_bytes(b"\0" * 8 * 360)
    with pytest.raises(rr.RecordLengthError, match="holds 360 values; expected exactly 361"):
        xarray.open_dataset(short, engine="restart")
    with pytest.raises(TypeError, match="by path, not BytesIO"):
        xarray.open_dataset(io.BytesIO(b"\0" * 2888), engine="restart")
