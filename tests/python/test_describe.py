"""describe() and the description's CF attributes on to_xarray, written to
netCDF and read back."""

from __future__ import annotations

import math

import numpy as np
import pytest

import restart_reader as rr
from conftest import bits

DESCRIPTION = """
[groups."*"]
depths = [0.05, 0.15, 0.3, 0.5, 0.75, 1, 1.3, 1.6, 2, 2.5]

[groups.soilw]
long_name = "soil water"
units = "kg m-2"
valid_max = 1000

[variables.snoww]
long_name = "snow water"
units = "kg m-2"
"""


@pytest.fixture
def model_toml(tmp_path):
    path = tmp_path / "model.toml"
    path.write_text(DESCRIPTION)
    return str(path)


def test_describe_gives_what_the_names_and_the_file_tell(model_toml, monkeypatch):
    monkeypatch.delenv("RESTART_DESCRIPTION", raising=False)
    built_in = rr.describe()
    assert list(built_in.index) == list(rr.NAMES) and built_in.index.name == "name"
    soilw3 = built_in.loc["soilw3"]
    assert (soilw3["row"], soilw3["kind"], soilw3["place"], soilw3["group"]) == (3, "water", "soil", "soilw")
    assert soilw3["layer"] == 3 and math.isnan(soilw3["depth"]) and soilw3["units"] is None
    assert built_in.loc["leafc", "counterpart"] == "leafn"
    assert built_in.loc["yield", "counterpart"] == "yieldn"
    assert built_in.loc["GWDpre", "kind"] == "unknown" and math.isnan(built_in.loc["GWDpre", "valid_min"])
    assert built_in.loc["soil1c1", "valid_min"] == 0 and bool(built_in.loc["soil1c1", "non_negative"])
    assert built_in["layer"].isna().sum() == 361 - 210

    described = rr.describe(model_toml)
    assert described.loc["soilw3", "depth"] == 0.3
    assert described.loc["soilw10", "units"] == "kg m-2"
    assert described.loc["soilw10", "valid_max"] == 1000
    assert described.loc["snoww", "long_name"] == "snow water"
    # RESTART_DESCRIPTION, as for restart-tool.
    monkeypatch.setenv("RESTART_DESCRIPTION", model_toml)
    assert rr.describe().loc["snoww", "units"] == "kg m-2"


def test_a_description_that_cannot_be_used_says_its_line(tmp_path, run_tool):
    bad = tmp_path / "bad.toml"
    bad.write_text("[variables.snoww]\nunit = 'm'\n")
    with pytest.raises(rr.DescriptionError) as raised:
        rr.describe(bad)
    assert raised.value.lineno == 2
    done = run_tool("describe", "--description", str(bad))
    assert "restart-tool: " + str(raised.value) == done.stderr.decode().strip()
    with pytest.raises(rr.RestartFileNotFoundError):
        rr.describe(tmp_path / "missing.toml")


def test_to_xarray_carries_cf_attributes_and_writes_to_netcdf(make_file, model_toml, tmp_path):
    xarray = pytest.importorskip("xarray")
    pytest.importorskip("netCDF4")
    rng = np.random.default_rng(5)
    states = [rng.uniform(0.1, 900, len(rr.NAMES)) for _ in range(3)]
    paths = [make_file(f"m{n}.rst", values) for n, values in enumerate(states, 1)]
    paths.insert(1, str(tmp_path / "missing.rst"))
    dataset = rr.to_xarray(
        paths, errors="skip", dim="member", coords=[1, 2, 3, 4], description=model_toml
    )
    assert dataset["soilw"].dims == ("member", "layer")
    assert list(dataset["member"].values) == [1, 3, 4]
    assert list(dataset["path"].values) == [paths[0], paths[2], paths[3]]
    assert dataset["soilw"].attrs == {"long_name": "soil water", "units": "kg m-2",
                                      "valid_min": 0.0, "valid_max": 1000.0}
    assert dataset["snoww"].attrs == {"long_name": "snow water", "units": "kg m-2", "valid_min": 0.0}
    assert dataset["GWDpre"].attrs == {}
    assert list(dataset["depth"].values) == [0.05, 0.15, 0.3, 0.5, 0.75, 1, 1.3, 1.6, 2, 2.5]
    assert dataset["depth"].attrs["units"] == "m"
    assert dataset.attrs["failed"] == f"{paths[1]}: File not found"

    written = tmp_path / "ensemble.nc"
    dataset.to_netcdf(written)
    with xarray.open_dataset(written) as back:
        back.load()
    assert list(back.data_vars) == list(dataset.data_vars)
    for name in dataset.data_vars:
        assert (bits(back[name].values) == bits(dataset[name].values)).all(), name
        assert back[name].attrs == dataset[name].attrs, name
    assert list(back["path"].values) == list(dataset["path"].values)
    assert back.attrs == dataset.attrs


def test_to_xarray_without_failures_or_description_has_plain_attributes(make_file):
    xarray = pytest.importorskip("xarray")
    path = make_file("a.rst", np.ones(len(rr.NAMES)))
    dataset = rr.to_xarray([path], names="soilw*")
    assert dataset.attrs == {} and "depth" not in dataset.coords
    assert list(dataset["file"].values) == [path]
    assert dataset["soilw"].attrs == {"valid_min": 0.0}
    assert isinstance(dataset, xarray.Dataset)
    with pytest.raises(ValueError, match="one label per file"):
        rr.to_xarray([path], coords=[1, 2])


def test_write_of_a_two_dimensional_array_says_its_shape(tmp_path):
    with pytest.raises(ValueError, match=r"not an array of shape \(1, 361\)"):
        rr.write(tmp_path / "x.rst", np.zeros((1, len(rr.NAMES))))
    assert not (tmp_path / "x.rst").exists()
