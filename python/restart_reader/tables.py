"""Many restart files as a pandas DataFrame (table), and the state
description as one (describe)."""

from __future__ import annotations

import os
from collections.abc import Iterable
from typing import TYPE_CHECKING, Literal

from . import _core
from .names import NAMES
from .records import PathArg, _path_text

if TYPE_CHECKING:
    import pandas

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
    """(values, rows, paths read, columns, {path: reason} of the failed)."""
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
    """The values of many restart files as a DataFrame.

    As restart-tool table, a file that cannot be read, or that is not one
    complete record of 361 values (fewer or more values, trailing bytes),
    fails ("run1.rst: holds 362 values; expected exactly 361").

    Parameters
    ----------
    paths : iterable of str, bytes or os.PathLike
        The files, a list of them (not one path).
    names : str, iterable of str or None, default None
        Names and shell patterns ("soilw*", "NH4[1-3]", "snoww"), as a list
        or one comma-separated text, as restart-tool's ``--names`` takes
        them; all 361 with None.
    errors : {"raise", "skip"}, default "raise"
        "raise" raises the first failure (RestartFileError or
        RecordLengthError, naming the file); "skip" leaves the files that
        failed out and lists them in ``frame.attrs["failed"]``, a dict of
        path to reason ("File not found").
    partial : bool, default False
        As table --partial: only the values up to the last chosen name are
        read; a file that holds fewer values than a chosen name needs
        fails, more values and trailing bytes are no failure.

    Returns
    -------
    pandas.DataFrame
        One row per file read, indexed by path (the index named ``file``,
        as restart-tool table names its first column), one float64 column
        per chosen name, in record order.

    Raises
    ------
    RestartFileError, RecordLengthError
        With ``errors="raise"``, for the first file that fails.
    UnknownNameError
        For a name or pattern that names nothing.
    TypeError
        For one path instead of a list of them.
    ValueError
        For other `errors`, and for an empty list of names.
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
    gives it.

    Parameters
    ----------
    description : str, bytes, os.PathLike or None, default None
        A description file (TOML); None takes the one that
        RESTART_DESCRIPTION names, if any, else the built-in description,
        which knows what the names tell and no units.

    Returns
    -------
    pandas.DataFrame
        Indexed by name (361 rows, record order), with the columns row,
        kind ("water", "carbon", "nitrogen", "thickness", "water_content"
        or "unknown"), place, group and layer (its ten-layer group's stem
        and 1 to 10), depth (the layer's depth in metres), zone_group and
        zone, counterpart (its carbon or nitrogen counterpart), companion
        ("storage", "transfer"), non_negative, stock (counted in drift's
        totals), long_name, units, valid_min (the description's, else 0
        where the variable cannot be negative) and valid_max. Unknown
        texts are None, unknown numbers NaN (<NA> for layer).

    Raises
    ------
    DescriptionError
        For a file that cannot be used, with its line.
    RestartFileError
        For one that cannot be read.
    """
    import pandas

    columns, rows = _core.describe(None if description is None else os.fsencode(description))
    frame = pandas.DataFrame.from_records(rows, columns=columns)
    frame["layer"] = frame["layer"].astype("Int64")
    for column in ("depth", "valid_min", "valid_max"):
        frame[column] = frame[column].astype("float64")
    return frame.set_index("name")
