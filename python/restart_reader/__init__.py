"""Restart files of the soil-vegetation model, for numpy, pandas and xarray.

A restart file is the model's state as 361 little-endian float64 values, one
per state variable, in the order of NAMES. This module reads and writes them
with the same code as the Restart Reader window and restart-tool: the same
names, the same reading rules, the same exact value texts and the same
all-or-nothing replace.

    import restart_reader as rr

    state = rr.read("runs/site7/end.rst")        # state["soilw1"], state.values
    frame = rr.table(paths, names="soilw*,snoww")  # a DataFrame, one row per file
    rr.write("runs/site7/start.rst", {"soilw1": 0.29}, base=state)
    rr.describe("model.toml")                      # kind, place, units, ... per variable

    ensemble = rr.open_ensemble(paths, chunks=10_000)  # dask arrays, read by the workers
    one = xarray.open_dataset("runs/site7/end.rst", engine="restart")

read, write and NAMES need numpy only; table and describe need pandas,
to_xarray, open_ensemble and the engine "restart" xarray (with chunks,
dask), plot_profile and plot_pools matplotlib.

The package's modules, each re-exported here: names (NAMES, GROUPS,
POOLS), errors, values (the exact texts), state (RestartState), records
(read, write), tables (table, describe), datasets (to_xarray), ensemble
(open_ensemble), plots, and xarray_backend (the engine, which xarray
imports through the package's entry point).
"""

from __future__ import annotations

from . import _core
from .datasets import to_xarray
from .ensemble import open_ensemble
from .errors import (
    DescriptionError,
    RecordChangedError,
    RecordLengthError,
    RestartFileError,
    RestartFileNotFoundError,
    RestartPermissionError,
    UnknownNameError,
)
from .names import GROUPS, NAMES, POOLS
from .plots import plot_pools, plot_profile
from .records import read, write
from .state import RestartState
from .tables import describe, table
from .values import format_value, parse_value

__all__ = [
    "NAMES",
    "GROUPS",
    "RestartState",
    "RestartFileError",
    "RestartFileNotFoundError",
    "RestartPermissionError",
    "RecordChangedError",
    "RecordLengthError",
    "UnknownNameError",
    "DescriptionError",
    "read",
    "write",
    "table",
    "to_xarray",
    "open_ensemble",
    "describe",
    "format_value",
    "parse_value",
    "POOLS",
    "plot_profile",
    "plot_pools",
]

__version__: str = _core.__version__
