"""Many restart files as an xarray Dataset (to_xarray): the layout that
open_ensemble and the xarray engine "restart" share, with the one rule for
the files' dimension and its labels."""

from __future__ import annotations

import os
from collections.abc import Iterable, Sequence
from typing import TYPE_CHECKING, Any

import numpy as np

from . import _core
from .names import GROUPS, NAMES
from .records import PathArg
from .tables import Errors, _read_table

if TYPE_CHECKING:
    import xarray

#: The dimension of the files when none is named: "file", as restart-tool
#: table names its first column and its netCDF export its dimension.
DEFAULT_DIM = "file"

# The names a Dataset of restart files gives other coordinates.
_OTHER_COORDINATES = ("layer", "path", "depth")

# The attributes that netCDF's conventions (CF) name, from a description.
_CF_ATTRIBUTES = ("long_name", "units", "valid_min", "valid_max")


def _dimension(dim: Any) -> str:
    """`dim` as the files' dimension: a name other than the coordinates' own."""
    if not isinstance(dim, str) or not dim or dim in _OTHER_COORDINATES:
        raise ValueError(f"dim: a name other than layer, path and depth, not {dim!r}")
    return dim


def _labels(coords: "Sequence[Any] | np.ndarray | None", count: int) -> "np.ndarray | None":
    """`coords` as the files' labels, one per file of `count` (None: the
    paths are the labels)."""
    if coords is None:
        return None
    labels = coords if isinstance(coords, np.ndarray) else np.asarray(list(coords))
    if labels.ndim != 1 or len(labels) != count:
        given = len(labels) if labels.ndim == 1 else f"an array of shape {labels.shape}"
        raise ValueError(f"coords: one label per file ({count}), not {given}")
    return labels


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


def _layered_dataset(values, columns: "list[int]", dim: str, paths_read, labels, known):
    """The Dataset of `values` (files x `columns`, a numpy or dask array):
    each group whose ten names are all among `columns` over (dim, layer),
    every other column over `dim`, with the CF attributes and depths that
    `known` (_known_by_name) gives. Along `dim` the labels, the paths read
    then being the coordinate path, or without labels (None) the paths."""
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
    dataset_coords: dict[str, Any] = {}
    if labels is None:
        dataset_coords[dim] = paths_read
    else:
        dataset_coords[dim] = labels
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
    dim: str = DEFAULT_DIM,
    coords: "Sequence[Any] | np.ndarray | None" = None,
    description: "PathArg | None" = None,
) -> "xarray.Dataset":
    """The values of many restart files as an xarray Dataset along the
    dimension `dim`.

    Each ten-element group whose ten names are all chosen becomes one
    variable named by its stem with a ``layer`` dimension 1 to 10
    (``soilw``, ``litr1c``, ``NH4``, ...), and, where the description gives
    the layers' depths, a ``depth`` coordinate along it in metres
    (``<stem>_depth`` where groups differ); every other chosen name is a
    variable of its own along `dim`. Each variable carries the CF
    attributes units, long_name, valid_min and valid_max that the
    description (as for describe) knows.

    Parameters
    ----------
    paths : iterable of str, bytes or os.PathLike
        The files, a list of them (not one path).
    names : str, iterable of str or None, default None
        The names and patterns chosen, as for table(); all with None.
    errors : {"raise", "skip"}, default "raise"
        As for table(); the files that failed are listed in
        ``dataset.attrs["failed"]``, one "path: reason" line each (there
        only when some did), so that the Dataset writes to netCDF as it is.
    partial : bool, default False
        As for table().
    dim : str, default "file"
        The name of the files' dimension: any but ``layer``, ``path`` and
        ``depth``. A keyword, as for open_ensemble.
    coords : sequence, numpy.ndarray or None, default None
        One label per path given (member numbers, years), the coordinate
        along `dim` instead of the paths, which are then the coordinate
        ``path`` beside it; the labels of files that failed are left out
        with them. A keyword, as for open_ensemble.
    description : str, bytes, os.PathLike or None, default None
        The description file of the attributes and depths, as for
        describe().

    Returns
    -------
    xarray.Dataset
        One entry per file read along `dim`.

    Raises
    ------
    ValueError
        For a `dim` that another coordinate has, and for `coords` that
        are not one label per path; else as table().
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths: a list of paths, not one path")
    paths = list(paths)
    dim = _dimension(dim)
    labels = _labels(coords, len(paths))
    known = _known_by_name(description)
    values, rows, index, columns, failed = _read_table(paths, names, errors, partial)
    paths_read = np.array(index, dtype=object)
    if labels is not None:
        labels = labels[np.asarray(rows, dtype=np.intp)]
    dataset = _layered_dataset(values, columns, dim, paths_read, labels, known)
    if failed:
        dataset.attrs["failed"] = "\n".join(f"{path}: {reason}" for path, reason in failed.items())
    return dataset
