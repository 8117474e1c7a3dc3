"""RestartState: the values of one restart file, as read."""

from __future__ import annotations

import os
from collections.abc import Iterator
from typing import TYPE_CHECKING

import numpy as np

from . import _core
from .names import NAMES

if TYPE_CHECKING:
    import pandas


class RestartState:
    """The values of one restart file, as read (see read).

    ``state["soilw1"]`` is one value by name; iterating gives the names,
    so that ``dict(state)`` maps each to its value.

    Parameters
    ----------
    values : numpy.ndarray
        The values in file order, float64.
    path : str
        The path read.
    fragment_bytes : int, default 0
        Bytes after the last whole value, never read.
    """

    __slots__ = ("_values", "_path", "_fragment_bytes")

    def __init__(self, values: np.ndarray, path: str, fragment_bytes: int = 0) -> None:
        self._values = values
        self._path = path
        self._fragment_bytes = fragment_bytes

    @property
    def values(self) -> np.ndarray:
        """The values in file order: a read-only float64 array, bit for bit
        the file's, NaN payloads and -0 kept (copy() it to change them)."""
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
        """The value named `name`.

        Raises
        ------
        UnknownNameError
            A KeyError, for a name the table does not hold.
        RecordLengthError
            For a name beyond a partial file's values.
        """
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
        """The values as a pandas Series.

        Returns
        -------
        pandas.Series
            float64, indexed by name, named by the path.
        """
        import pandas

        index = pandas.Index(self.names, name="name")
        return pandas.Series(self._values, index=index, name=self._path)

    def __repr__(self) -> str:
        return f"RestartState({self._path!r}, {len(self._values)} values)"
