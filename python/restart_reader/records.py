"""Reading and writing one restart file: read, write, and the float64 that
each value written must be as it is."""

from __future__ import annotations

import numbers
import os
from collections.abc import Mapping, Sequence
from typing import Any, Union

import numpy as np

from . import _core
from .names import NAMES
from .state import RestartState
from .values import format_value

PathArg = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def _path_text(path: PathArg) -> str:
    return os.fsdecode(path)


def read(path: PathArg, allow_partial: bool = False) -> RestartState:
    """Reads the restart file at `path`.

    A complete record is exactly 361 values (2,888 bytes).

    Parameters
    ----------
    path : str, bytes or os.PathLike
        The file.
    allow_partial : bool, default False
        Give every whole value there is (up to 4,096) and leave trailing
        bytes unread (``fragment_bytes``), instead of refusing a file that
        is not one complete record.

    Returns
    -------
    RestartState
        The values, bit for bit.

    Raises
    ------
    RecordLengthError
        A ValueError, "run1.rst: holds 360 values; expected exactly 361",
        for any other file without `allow_partial`, also for trailing
        bytes after the last value.
    RestartFileNotFoundError
        For a missing file.
    RestartPermissionError
        For a folder, a device, a pipe or FIFO and a file the user may not
        read ("Access denied"). Both are RestartFileError (an OSError) with
        restart-tool's message.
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

    Values are written bit for bit. As restart-tool's set and import, the
    replace keeps the file's links, owner, group and ACLs, and a failure
    leaves the file as it was. Only a file of exactly 361 values is
    replaced (or a new one created).

    Parameters
    ----------
    path : str, bytes or os.PathLike
        The file to replace or create.
    values : mapping, sequence or numpy.ndarray
        361 numbers in record order, or a mapping by name
        ({"soilw1": 0.31}) over a base state. Every value must be a
        float64 as it is: an integer beyond 2**53 that float64 cannot hold
        exactly (numpy's int64 or uint64 too), a longdouble that would
        round, a bool and a masked value are refused, and nothing is
        written.
    base : RestartState, path or None, default None
        For a mapping: the state it changes (a RestartState or the path of
        a complete record). Without it, the file at `path` itself, which
        is then written only while it still holds what was read, as
        restart-tool's set does.

    Raises
    ------
    RecordChangedError
        When another program changed the file at `path` since it was read
        (mapping, no `base`); the change is kept.
    RecordLengthError
        For a file at `path` (or a base) that is not one complete record,
        which is left alone.
    RestartFileError
        For I/O failures.
    ValueError
        For another number of values, and for a value that is no float64
        as it is (naming the variable).
    UnknownNameError
        For an unknown name in the mapping.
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
