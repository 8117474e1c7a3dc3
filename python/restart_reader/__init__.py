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

read, write and NAMES need numpy only; table and describe need pandas,
to_xarray and open_ensemble xarray (with chunks, dask), plot_profile and
plot_pools matplotlib.
"""

from __future__ import annotations

import numbers
import os
from collections.abc import Iterable, Iterator, Mapping, Sequence
from types import MappingProxyType
from typing import TYPE_CHECKING, Any, Literal, Union

import numpy as np

from . import _core

if TYPE_CHECKING:
    import pandas
    import xarray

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

#: The 361 state-variable names in record order: NAMES[k] names value k.
NAMES: tuple[str, ...] = _core.NAMES

#: The ten-element groups by stem, in record order: GROUPS["soilw"] is
#: ("soilw1", ..., "soilw10"), element n at position n - 1.
GROUPS: Mapping[str, tuple[str, ...]] = MappingProxyType(
    {stem: tuple(NAMES[k] for k in indices) for stem, indices in _core.GROUP_INDICES.items()}
)

#: The pools that plot_pools totals, as the Restart Reader window's Pools
#: view does: (name, element, names) with element "carbon", "nitrogen" or
#: "water"; a plant part with its storage and transfer companions, litter
#: 1 to 4, coarse woody debris and soil 1 to 4 over their ten layers, then
#: the water stores.
POOLS: tuple[tuple[str, str, tuple[str, ...]], ...] = tuple(
    (name, element, tuple(NAMES[k] for k in indices)) for name, element, indices in _core.POOLS
)

PathArg = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class RestartFileError(OSError):
    """A restart file could not be read or written: missing, a folder, no
    permission, a full disk, ...

    str() is restart-tool's message for the same failure, "run1.rst: File
    not found"; ``filename`` is the path, ``strerror`` the reason alone
    ("File not found"), ``errno`` the matching errno where there is one, and
    ``io_code`` the tool's I/O error code (2, 5, 101, ...).
    """

    io_code: int

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""


class RestartFileNotFoundError(RestartFileError, FileNotFoundError):
    """No file of that name, or a folder on its path is missing."""


class RestartPermissionError(RestartFileError, PermissionError):
    """Access denied: a folder, a device, a file the user may not read or
    write, a pipe or FIFO: a restart file is a regular file."""


class RecordChangedError(RestartFileError):
    """A file that another program changed between its read and the write
    of its values as edited, as restart-tool's set refuses it: "run1.rst:
    changed since it was read; not replaced". The file keeps the other
    program's change; read it again to edit that."""


class RecordLengthError(ValueError):
    """A file that does not hold the values asked for: not exactly 361
    values where a complete record is needed, or too few for a chosen
    name. str() is restart-tool's message, "run1.rst: holds 360 values;
    expected exactly 361"; ``filename`` is the path and ``strerror`` the
    reason alone."""

    filename: str
    strerror: str

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""


class UnknownNameError(KeyError):
    """A name that the table does not hold, or a pattern that matches none
    of its names: 'unknown name "soilw11" (did you mean soilw1 or
    soilw10?)', 'no name matches "nothing*"'. ``name`` is the name or
    pattern as given."""

    name: str
    is_pattern: bool

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""


class DescriptionError(ValueError):
    """A description file that cannot be used: str() is restart-tool's
    message with the file and line, 'model.toml:7: unknown key "unit" in
    [variables.snoww] (did you mean units?)'; ``filename`` is the path and
    ``lineno`` the line (0 for the file as a whole)."""

    filename: str
    lineno: int

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""


_core._set_error_classes(
    RestartFileError, RestartFileNotFoundError, RestartPermissionError, RecordLengthError,
    UnknownNameError, DescriptionError, RecordChangedError,
)


class RestartState:
    """The values of one restart file, as read.

    ``values`` is a read-only float64 array, bit for bit the file's (NaN
    payloads and -0 kept); ``names`` names each value; ``path`` is the path
    read. ``state["soilw1"]`` is one value by name.
    """

    __slots__ = ("_values", "_path", "_fragment_bytes")

    def __init__(self, values: np.ndarray, path: str, fragment_bytes: int = 0) -> None:
        self._values = values
        self._path = path
        self._fragment_bytes = fragment_bytes

    @property
    def values(self) -> np.ndarray:
        """The values in file order: a read-only float64 array (copy() it to change them)."""
        return self._values

    @property
    def names(self) -> tuple[str, ...]:
        """The name of each value: NAMES, or its start for a partial file;
        values beyond a complete record are named "#362", "#363", ..."""
        count = len(self._values)
        if count == len(NAMES):
            return NAMES
        if count < len(NAMES):
            return NAMES[:count]
        return NAMES + _core.display_names(len(NAMES), count)

    @property
    def path(self) -> str:
        """The path that was read."""
        return self._path

    @property
    def fragment_bytes(self) -> int:
        """Bytes after the last whole value (1 to 7), never read; 0 for a
        complete record. Only a partial read allows them."""
        return self._fragment_bytes

    def __getitem__(self, name: str) -> float:
        """The value named `name`; UnknownNameError (a KeyError) for a name
        the table does not hold, RecordLengthError for one beyond a partial
        file's values."""
        index = _core.value_index(name)
        if index >= len(self._values):
            raise _core.missing_value_error(os.fsencode(self._path), len(self._values), index)
        return float(self._values[index])

    def __contains__(self, name: object) -> bool:
        return name in self.names

    def __len__(self) -> int:
        return len(self._values)

    def __iter__(self) -> Iterator[str]:
        """The names, in file order: dict(state) maps each to its value."""
        return iter(self.names)

    def keys(self) -> tuple[str, ...]:
        return self.names

    def to_series(self) -> "pandas.Series":
        """The values as a pandas Series of float64, indexed by name, named by the path."""
        import pandas

        index = pandas.Index(self.names, name="name")
        return pandas.Series(self._values, index=index, name=self._path)

    def __repr__(self) -> str:
        return f"RestartState({self._path!r}, {len(self._values)} values)"


def _path_text(path: PathArg) -> str:
    return os.fsdecode(path)


def read(path: PathArg, allow_partial: bool = False) -> RestartState:
    """Reads the restart file at `path`.

    A complete record is exactly 361 values (2,888 bytes). Any other file
    raises RecordLengthError (a ValueError), "run1.rst: holds 360 values;
    expected exactly 361", also for trailing bytes after the last value.
    With ``allow_partial=True`` every whole value there is (up to 4,096) is
    given and trailing bytes are left unread (``fragment_bytes``).

    A missing file raises RestartFileNotFoundError; a folder, a device, a
    pipe or FIFO and a file the user may not read raise
    RestartPermissionError ("Access denied"): both RestartFileError (an
    OSError) with restart-tool's message.
    """
    values, fragment_bytes = _core.read_record(os.fsencode(path), allow_partial)
    return RestartState(values, _path_text(path), fragment_bytes)


def _masked(name: str) -> ValueError:
    return ValueError(f"{name}: a masked value, which holds nothing to write; fill it first")


def _exact(value: Any, name: str) -> float:
    """`value` as the float64 that holds it exactly. ValueError, naming the
    variable, for a value that float64 would change or that is no number's
    (a bool, a masked value); TypeError for what is no number at all."""
    if isinstance(value, np.ma.MaskedArray):
        raise _masked(name)
    if isinstance(value, (bool, np.bool_)):
        raise ValueError(f"{name}: {value!r} is a bool, not a number")
    if not isinstance(value, numbers.Real):
        raise TypeError(f"{name}: a number, not {type(value).__name__}")
    if isinstance(value, float):  # np.float64 too: kept bit for bit, NaN payloads and all
        return value
    try:
        number = float(value)
    except OverflowError:
        raise ValueError(f"{name}: {value} is beyond the range of float64") from None
    if isinstance(value, np.floating):
        # float16 and float32 widen exactly; a longdouble may not fit.
        exact = np.isnan(value) or np.longdouble(number) == value
    elif isinstance(value, (numbers.Integral, np.integer)):
        exact = number == int(value)  # compared exactly, as Python compares int and float
    else:
        exact = number == value  # a Fraction compares exactly too
    if not exact:
        raise ValueError(
            f"{name}: {value} is no float64; it would be written as {format_value(number)}"
        )
    return number


def _record(values: "Sequence[float] | np.ndarray") -> np.ndarray:
    """The float64 record of `values` in record order, every value exact
    (_exact); the core then checks that it is one row of 361."""
    if isinstance(values, RestartState):
        return values.values
    if isinstance(values, np.ma.MaskedArray):
        masked = np.ma.getmaskarray(values)
        if masked.any():
            first = int(np.flatnonzero(masked)[0])
            name = NAMES[first] if masked.ndim == 1 and first < len(NAMES) else f"values[{first}]"
            raise _masked(name)
        values = np.ma.getdata(values)
    if not isinstance(values, np.ndarray):
        # Element by element: numpy would round an int, or take True as 1.0.
        values = list(values)
        if len(values) == len(NAMES):
            return np.array([_exact(v, NAMES[k]) for k, v in enumerate(values)], dtype=np.float64)
        values = np.asarray(values)
    kind = values.dtype.kind
    one_record = values.ndim == 1 and len(values) == len(NAMES)
    if kind == "b" and one_record:
        _exact(values[0].item(), NAMES[0])
    if kind not in "fiuO" or (kind == "O" and not one_record):
        raise TypeError(f"values: numbers, not {values.dtype}")
    if one_record and (kind in "iuO" or values.dtype.itemsize > 8):
        return np.array([_exact(v, NAMES[k]) for k, v in enumerate(values)], dtype=np.float64)
    return np.ascontiguousarray(values, dtype=np.float64)


def write(
    path: PathArg,
    values: "Mapping[str, float] | Sequence[float] | np.ndarray",
    base: "RestartState | PathArg | None" = None,
) -> None:
    """Replaces the restart file at `path` with 361 values, all or nothing.

    `values` is a sequence or array of 361 numbers in record order, or a
    mapping by name ({"soilw1": 0.31}) over a base state: `base` (a
    RestartState or the path of a complete record), or, without it, the
    file at `path` itself, which is then written only while it still holds
    what was read, as restart-tool's set does: a change that another
    program made meanwhile raises RecordChangedError and is kept. Values are
    written bit for bit.

    Every value must be a float64 as it is: an integer beyond 2**53 that
    float64 cannot hold exactly (numpy's int64 or uint64 too), a longdouble
    that would round, a bool and a masked value raise ValueError naming the
    variable, and nothing is written.

    As restart-tool's set and import, the replace keeps the file's links,
    owner, group and ACLs, and a failure leaves the file as it was. Only a
    file of exactly 361 values is replaced (or a new one created): any
    other file raises RecordLengthError and is left alone. Raises
    RestartFileError for I/O failures, ValueError for another number of
    values, UnknownNameError for an unknown name in the mapping.
    """
    if isinstance(values, Mapping):
        state = base if isinstance(base, RestartState) else read(path if base is None else base)
        if len(state.values) != len(NAMES) or state.fragment_bytes != 0:
            raise _core.incomplete_record_error(
                os.fsencode(state.path), len(state.values), state.fragment_bytes
            )
        record = state.values.copy()
        for name, value in values.items():
            record[_core.value_index(name)] = _exact(value, name)
        if base is None:
            _core.write_record_if_unchanged(os.fsencode(path), state.values, record)
            return
    else:
        record = np.ascontiguousarray(_record(values), dtype=np.float64)
    _core.write_record(os.fsencode(path), record)


Errors = Literal["raise", "skip"]


def _columns(names: "str | Iterable[str] | None") -> list[int]:
    if names is None:
        return list(range(len(NAMES)))
    if isinstance(names, str):
        names = [name for name in names.split(",") if name] or [names]
    names = list(names)
    if not names:
        raise ValueError("names: no name or pattern given (None chooses all)")
    return _core.value_indices(names)


def _read_table(paths: Iterable[PathArg], names, errors: Errors, partial: bool):
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths: a list of paths, not one path")
    if errors not in ("raise", "skip"):
        raise ValueError(f'errors: "raise" or "skip", not {errors!r}')
    paths = list(paths)
    columns = _columns(names)
    values, rows, failures = _core.read_table(
        [os.fsencode(p) for p in paths], columns, errors == "raise", bool(partial)
    )
    texts = [_path_text(p) for p in paths]
    failed = {error.filename: error.strerror for error in failures}
    return values, rows, [texts[r] for r in rows], columns, failed


def table(
    paths: Iterable[PathArg],
    names: "str | Iterable[str] | None" = None,
    errors: Errors = "raise",
    partial: bool = False,
) -> "pandas.DataFrame":
    """The values of many restart files as a DataFrame: one row per file,
    indexed by path (the index named ``file``, as restart-tool table names
    its first column), one float64 column per chosen name, in record order.

    `names` are names and shell patterns ("soilw*", "NH4[1-3]", "snoww"),
    as a list or one comma-separated text; all 361 without. As restart-tool
    table, a file that cannot be read, or that is not one complete record
    of 361 values (fewer or more values, trailing bytes), fails ("run1.rst:
    holds 362 values; expected exactly 361"). With ``partial=True``, as
    table --partial, only the values up to the last chosen name are read: a
    file that holds fewer values than a chosen name needs fails; more
    values and trailing bytes are no failure.

    By default the first failure is raised (RestartFileError or
    RecordLengthError, naming the file). With ``errors="skip"`` the files
    that failed are left out and listed in ``frame.attrs["failed"]``, a
    dict of path to reason ("File not found").
    """
    import pandas

    values, _, index, columns, failed = _read_table(paths, names, errors, partial)
    frame = pandas.DataFrame(
        values,
        index=pandas.Index(index, name="file", dtype=object),
        columns=pandas.Index([NAMES[k] for k in columns], name="name"),
        copy=False,
    )
    frame.attrs["failed"] = failed
    return frame


def describe(description: "PathArg | None" = None) -> "pandas.DataFrame":
    """What is known of each state variable, as restart-tool describe
    gives it: a DataFrame indexed by name (361 rows, record order) with the
    columns row, kind ("water", "carbon", "nitrogen", "thickness",
    "water_content" or "unknown"), place, group and layer (its ten-layer
    group's stem and 1 to 10), depth (the layer's depth in metres), zone_group
    and zone, counterpart (its carbon or nitrogen counterpart), companion
    ("storage", "transfer"), non_negative, stock (counted in drift's
    totals), long_name, units, valid_min (the description's, else 0 where
    the variable cannot be negative) and valid_max. Unknown texts are None,
    unknown numbers NaN (<NA> for layer).

    `description` is a description file (TOML); None takes the one that
    RESTART_DESCRIPTION names, if any, else the built-in description, which
    knows what the names tell and no units. A file that cannot be used
    raises DescriptionError with its line; one that cannot be read
    RestartFileError.
    """
    import pandas

    columns, rows = _core.describe(None if description is None else os.fsencode(description))
    frame = pandas.DataFrame.from_records(rows, columns=columns)
    frame["layer"] = frame["layer"].astype("Int64")
    for column in ("depth", "valid_min", "valid_max"):
        frame[column] = frame[column].astype("float64")
    return frame.set_index("name")


# The attributes that netCDF's conventions (CF) name, from a description.
_CF_ATTRIBUTES = ("long_name", "units", "valid_min", "valid_max")


def _known_by_name(description: "PathArg | None") -> dict[str, dict[str, Any]]:
    """The CF attributes and depths that `description` (as for describe)
    gives, per key a dict by name (None where unknown): a Dataset looks up
    hundreds of them, taken straight from the core's rows."""
    columns, rows = _core.describe(None if description is None else os.fsencode(description))
    name = columns.index("name")
    return {
        key: {row[name]: row[columns.index(key)] for row in rows}
        for key in (*_CF_ATTRIBUTES, "depth")
    }


def _is_unknown(value: Any) -> bool:
    return value is None or (isinstance(value, float) and np.isnan(value))


def _cf_attributes(known: dict[str, dict[str, Any]], names: Sequence[str]) -> dict[str, Any]:
    """The CF attributes that all of `names` share and know."""
    attributes: dict[str, Any] = {}
    for key in _CF_ATTRIBUTES:
        values = {known[key][name] for name in names}
        if len(values) != 1:
            continue
        (value,) = values
        if not _is_unknown(value):
            attributes[key] = value
    return attributes


def _columns_of(values, columns: "list[int]"):
    """values[:, columns], as a slice where the columns stand together (a
    view of a numpy array, one task per chunk of a dask array)."""
    if columns == list(range(columns[0], columns[0] + len(columns))):
        return values[:, columns[0] : columns[0] + len(columns)]
    return values[:, columns]


def _layered_dataset(values, columns: "list[int]", dim: str, labels, paths_read, known):
    """The Dataset of `values` (files x `columns`, a numpy or dask array):
    each group whose ten names are all among `columns` over (dim, layer),
    every other column over `dim`, with the CF attributes and depths that
    `known` (_known_by_name) gives; `labels` along `dim`, and `paths_read` as the coordinate path
    when they are not the labels themselves (None)."""
    import xarray

    column_of = {k: c for c, k in enumerate(columns)}
    layered = {
        stem: [column_of[k] for k in indices]
        for stem, indices in _core.GROUP_INDICES.items()
        if all(k in column_of for k in indices)
    }
    # A group's elements stand together in the record: the group goes where
    # its first element is.
    group_at = {group[0]: stem for stem, group in layered.items()}
    in_group = {c for group in layered.values() for c in group}
    depths = {
        stem: tuple(known["depth"][name] for name in GROUPS[stem])
        for stem in layered
        if not any(_is_unknown(known["depth"][name]) for name in GROUPS[stem])
    }
    shared_depths = len(set(depths.values())) == 1 and len(depths) == len(layered)
    variables: dict[str, Any] = {}
    for c, k in enumerate(columns):
        if c in group_at:
            stem = group_at[c]
            variables[stem] = (
                (dim, "layer"),
                _columns_of(values, layered[stem]),
                _cf_attributes(known, GROUPS[stem]),
            )
        elif c not in in_group:
            variables[NAMES[k]] = ((dim,), values[:, c], _cf_attributes(known, [NAMES[k]]))
    dataset_coords: dict[str, Any] = {dim: labels}
    if paths_read is not None:
        dataset_coords["path"] = ((dim,), paths_read)
    if layered:
        dataset_coords["layer"] = ("layer", np.arange(1, 11), {"long_name": "layer number"})
    depth_attributes = {"units": "m", "positive": "down", "long_name": "depth of the layer"}
    if shared_depths:
        dataset_coords["depth"] = ("layer", np.array(next(iter(depths.values()))), depth_attributes)
    else:
        for stem, stem_depths in depths.items():
            dataset_coords[f"{stem}_depth"] = ("layer", np.array(stem_depths), depth_attributes)
    return xarray.Dataset(variables, coords=dataset_coords)


def to_xarray(
    paths: Iterable[PathArg],
    names: "str | Iterable[str] | None" = None,
    errors: Errors = "raise",
    partial: bool = False,
    *,
    dim: str = "file",
    coords: "Sequence[Any] | None" = None,
    description: "PathArg | None" = None,
) -> "xarray.Dataset":
    """The values of many restart files as an xarray Dataset along the
    dimension `dim` ("file" by default).

    The coordinate along `dim` is the paths; with `coords` (one value per
    path given, such as member numbers or years) it is those values, and
    the paths are the coordinate ``path`` beside it. Each ten-element group
    whose ten names are all chosen becomes one variable named by its stem
    with a ``layer`` dimension 1 to 10 (``soilw``, ``litr1c``, ``NH4``,
    ...), and, where the description gives the layers' depths, a ``depth``
    coordinate along it in metres (``<stem>_depth`` where groups differ);
    every other chosen name is a variable of its own along `dim`.

    Each variable carries the CF attributes units, long_name, valid_min and
    valid_max that the description (as for describe) knows. `names`,
    `errors` and `partial` are those of table(); the files that failed are
    listed in ``dataset.attrs["failed"]``, one "path: reason" line each
    (there only when some did), so that the Dataset writes to netCDF as it is.
    """
    import xarray

    paths = list(paths) if not isinstance(paths, (str, bytes, os.PathLike)) else paths
    if coords is not None:
        coords = list(coords)
        if isinstance(paths, list) and len(coords) != len(paths):
            raise ValueError(f"coords: one value per path, {len(paths)}, not {len(coords)}")
    known = _known_by_name(description)
    values, rows, index, columns, failed = _read_table(paths, names, errors, partial)
    paths_read = np.array(index, dtype=object)
    if coords is None:
        dataset = _layered_dataset(values, columns, dim, paths_read, None, known)
    else:
        labels = np.array([coords[r] for r in rows])
        dataset = _layered_dataset(values, columns, dim, labels, paths_read, known)
    if failed:
        dataset.attrs["failed"] = "\n".join(f"{path}: {reason}" for path, reason in failed.items())
    return dataset


_ALL_COLUMNS = list(range(len(NAMES)))


def _read_members(paths: "list[bytes]") -> np.ndarray:
    """The complete records of `paths` as a (len(paths), 361) float64 array,
    read through the core: the task of each dask chunk of open_ensemble,
    importable by name wherever a worker runs it."""
    values, _, _ = _core.read_table(paths, _ALL_COLUMNS, True, False)
    return values


def _members_per_chunk(chunks: "int | Mapping[str, int] | None", dim: str) -> "int | None":
    if chunks is None:
        return None
    if isinstance(chunks, Mapping):
        unknown = set(chunks) - {dim}
        if unknown:
            raise ValueError(f"chunks: only the dimension {dim!r} is chunked, not {sorted(unknown)}")
        if dim not in chunks:
            return None
        chunks = chunks[dim]
    if isinstance(chunks, bool) or not isinstance(chunks, numbers.Integral) or chunks < 1:
        raise ValueError(f"chunks: members per chunk, a whole number >= 1, not {chunks!r}")
    return int(chunks)


def open_ensemble(
    paths: Iterable[PathArg],
    dim: str = "member",
    coords: "Sequence[Any] | np.ndarray | None" = None,
    chunks: "int | Mapping[str, int] | None" = None,
    *,
    description: "PathArg | None" = None,
) -> "xarray.Dataset":
    """An ensemble of restart files, each one complete record, as an xarray
    Dataset along `dim`: the Dataset of to_xarray() of every name (groups
    over (`dim`, ``layer``), depths and CF attributes from `description`),
    bit for bit the files' values. The coordinate along `dim` is the paths,
    or `coords` (one label per file, such as member numbers) with the paths
    as the coordinate ``path`` beside it.

    Without `chunks` the files are read at once, as table() reads them,
    into numpy arrays; the first file that fails raises (RestartFileError,
    RecordLengthError). With ``chunks=N`` (or ``{dim: N}``) nothing is read
    yet: the variables are dask arrays over chunks of N files, and each
    chunk is one task that reads its files through the core when it is
    computed, wherever dask runs it, so that a ``dask.distributed`` cluster
    spreads the reading over its workers and machines (which need
    restart_reader importable and the files at the same paths). A file that
    fails then raises when its chunk is computed. Chunks of thousands of
    files keep the scheduler's share small: each chunk is a task per
    variable.
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths: a list of paths, not one path")
    paths = list(paths)
    if not paths:
        raise ValueError("paths: an ensemble needs at least one file")
    if not isinstance(dim, str) or not dim or dim in ("layer", "path", "depth"):
        raise ValueError(f"dim: a name other than layer, path and depth, not {dim!r}")
    texts = np.array([_path_text(p) for p in paths], dtype=object)
    labels = None
    if coords is not None:
        labels = np.asarray(coords)
        if labels.ndim != 1 or len(labels) != len(paths):
            raise ValueError(f"coords: one label per file ({len(paths)}), not {labels.shape}")
    per_chunk = _members_per_chunk(chunks, dim)
    known = _known_by_name(description)
    encoded = [os.fsencode(p) for p in paths]
    if per_chunk is None:
        values = _read_members(encoded)
    else:
        import dask
        import dask.array

        blocks = []
        for start in range(0, len(encoded), per_chunk):
            chunk = encoded[start : start + per_chunk]
            task = dask.delayed(_read_members, pure=True)(chunk)
            blocks.append(dask.array.from_delayed(task, (len(chunk), len(NAMES)), np.float64))
        values = dask.array.concatenate(blocks, axis=0)
    if labels is None:
        return _layered_dataset(values, _ALL_COLUMNS, dim, texts, None, known)
    return _layered_dataset(values, _ALL_COLUMNS, dim, labels, texts, known)


def format_value(value: float) -> str:
    """The exact text of a value, as restart-tool writes it: the shortest
    decimal that reads back to the same double ("0.1", "-0", "1e+300",
    "5e-324"), "inf", "-inf", "nan" for the default quiet NaN and
    "nan(0x7FF4000000000001)" for every other NaN. "." whatever the locale."""
    return _core.format_value(value)


def parse_value(text: str) -> float:
    """The value of an exact text, as restart-tool reads it: every text
    that format_value gives and any decimal ("1", "-2.5", ".5", "1e-3"),
    rounded to the nearest double. ValueError for anything else (blanks, a
    leading "+", "Infinity", "1,5") and for a decimal beyond the doubles'
    range ('value "1e999" is out of the range of a double')."""
    return _core.parse_value(text)


# The window's colours (Okabe and Ito's, apart for colour-blind eyes) and
# markers, so that runs keep apart in greyscale too.
_COLOURS = ("#000000", "#E69F00", "#0072B2", "#D55E00", "#56B4E9", "#009E73", "#CC79A7", "#F0E442")
_MARKERS = ("o", "s", "^", "D", "*", "p")
_LINE_STYLES = ("-", ":", "-.")


def _pyplot(function: str):
    try:
        import matplotlib.pyplot as plt
    except ImportError as missing:
        raise ImportError(
            f"restart_reader.{function} needs matplotlib (Debian: python3-matplotlib)"
        ) from missing
    return plt


def _state_of(source) -> RestartState:
    return source if isinstance(source, RestartState) else read(source)


def _label_of(state: RestartState) -> str:
    return os.path.basename(state.path) or state.path


def _run_style(run: int) -> dict[str, Any]:
    return {
        "color": _COLOURS[run % len(_COLOURS)],
        "marker": _MARKERS[run % len(_MARKERS)],
        "linestyle": _LINE_STYLES[run % len(_LINE_STYLES)],
    }


def plot_profile(source, group: str, others: Iterable = (), ax=None):
    """Draws the ten-layer group `group` ("soilw", "litr1c", "NH4", ...; see
    GROUPS) of `source` as a profile, as the window's Profiles view does:
    layer 1 at the top, the values along the horizontal axis, one line per
    run, `source` first and then each of `others`, labelled by file name.

    `source` and each of `others` is a RestartState or a path, read with
    read()'s rules and failures. A NaN or infinite layer is a gap in its
    line. Draws on `ax`, or on new axes of a new figure; returns the axes.

    Raises KeyError for a group that is not one of GROUPS, ImportError when
    matplotlib is missing.
    """
    if group not in GROUPS:
        raise KeyError(f"unknown group {group!r}; the groups are {', '.join(GROUPS)}")
    plt = _pyplot("plot_profile")
    states = [_state_of(source)] + [_state_of(other) for other in others]
    if ax is None:
        _, ax = plt.subplots()
    indices = _core.GROUP_INDICES[group]
    layers = np.arange(1, len(indices) + 1)
    for run, state in enumerate(states):
        values = np.array(state.values[list(indices)], dtype=np.float64)
        values[~np.isfinite(values)] = np.nan  # a gap, not a point off the chart
        ax.plot(values, layers, label=_label_of(state), **_run_style(run))
    ax.set_yticks(layers)
    ax.set_ylim(len(indices) + 0.5, 0.5)  # layer 1 at the top
    ax.set_ylabel("Layer")
    ax.set_xlabel("Value")
    ax.set_title(group)
    ax.legend()
    return ax


_ELEMENTS = ("carbon", "nitrogen", "water")


def plot_pools(source, others: Iterable = (), element: str | None = None, ax=None):
    """Draws the totals of POOLS for `source` and each of `others` as bars,
    one bar per run, as the window's Pools view does: the pools of one
    `element` ("carbon", "nitrogen" or "water") on `ax` (or new axes),
    returning the axes; with no element, all three side by side on new
    axes (or on `ax`, a sequence of three), returning the three.

    The totals are the core's (the values added in pool order); a total
    that is NaN or infinite is drawn as 0. Sources are read as read() does.
    Raises ValueError for another element, ImportError when matplotlib is
    missing.
    """
    if element is not None and element not in _ELEMENTS:
        raise ValueError(f"element must be one of {', '.join(_ELEMENTS)}, not {element!r}")
    plt = _pyplot("plot_pools")
    states = [_state_of(source)] + [_state_of(other) for other in others]
    totals = [_core.pool_totals(np.ascontiguousarray(state.values)) for state in states]
    if element is None:
        if ax is None:
            _, ax = plt.subplots(1, len(_ELEMENTS), figsize=(12, 5))
        if len(ax) != len(_ELEMENTS):
            raise ValueError("plot_pools without an element draws on three axes")
        for one, each in zip(_ELEMENTS, ax):
            _draw_pools(each, states, totals, one)
        return tuple(ax)
    if ax is None:
        _, ax = plt.subplots()
    _draw_pools(ax, states, totals, element)
    return ax


def _draw_pools(ax, states, totals, element: str) -> None:
    chosen = [p for p, pool in enumerate(POOLS) if pool[1] == element]
    names = [POOLS[p][0] for p in chosen]
    positions = np.arange(len(chosen))
    height = 0.8 / len(states)
    for run, (state, run_totals) in enumerate(zip(states, totals)):
        widths = np.array([run_totals[p] for p in chosen], dtype=np.float64)
        widths[~np.isfinite(widths)] = 0.0
        style = _run_style(run)
        ax.barh(positions + run * height, widths, height=height, color=style["color"],
                label=_label_of(state), edgecolor="black", linewidth=0.5)
    ax.set_yticks(positions + height * (len(states) - 1) / 2, names)
    ax.invert_yaxis()  # the first pool at the top
    ax.set_title(element.capitalize())
    ax.legend()
