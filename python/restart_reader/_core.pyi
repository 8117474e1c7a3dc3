"""The compiled part of restart_reader: the core's names, value texts, reads
and replace. Use the restart_reader package; these are its building blocks.

Paths are bytes (os.fsencode); failures are raised as the classes handed
over by _set_error_classes, with restart-tool's messages.
"""

import numpy as np
import numpy.typing as npt

__version__: str

#: The 361 state-variable names in record order.
NAMES: tuple[str, ...]
#: The ten-element groups: stem -> the value numbers of elements 1 to 10.
GROUP_INDICES: dict[str, tuple[int, ...]]
#: (name, element, value numbers) of each pool: element "carbon",
#: "nitrogen" or "water".
POOLS: tuple[tuple[str, str, tuple[int, ...]], ...]

#: The runs' colours as (red, green, blue), the first run's first: the
#: window's, Okabe and Ito's.
RUN_COLOURS: tuple[tuple[int, int, int], ...]
#: The runs' markers: "circle", "square", "triangle", "diamond", "star", "pentagon".
RUN_MARKERS: tuple[str, ...]
#: The runs' lines: "solid", "dotted", "dash-dotted".
RUN_LINES: tuple[str, ...]

def pool_totals(values: npt.NDArray[np.float64]) -> npt.NDArray[np.float64]:
    """The total of each pool of POOLS over the 361 values of a record."""

def _set_error_classes(
    file_error: type[OSError],
    not_found: type[OSError],
    permission: type[OSError],
    length_error: type[ValueError],
    unknown_name: type[KeyError],
    description: type[ValueError],
    changed: type[OSError],
) -> None:
    """Hands over the exception classes that failures are raised as."""

def read_record(path: bytes, allow_partial: bool) -> tuple[npt.NDArray[np.float64], int]:
    """(values, fragment_bytes) of the file at path: a read-only float64
    array. Without allow_partial only a complete record of 361 values."""

def write_record(path: bytes, values: npt.NDArray[np.float64]) -> None:
    """Replaces the file at path with the 361 values (a C-contiguous
    float64 array), all or nothing; only over a complete record or where
    there is no file."""

def write_record_if_unchanged(
    path: bytes, as_read: npt.NDArray[np.float64], values: npt.NDArray[np.float64]
) -> None:
    """write_record, only while the file at path still holds the 361 values
    as_read; RecordChangedError otherwise, the file kept."""

def read_table(
    paths: list[bytes], columns: list[int], stop_at_failure: bool, partial: bool
) -> tuple[npt.NDArray[np.float64], list[int], list[Exception]]:
    """(values, rows, failures): the values numbered columns (ascending) of
    each file that could be read, one row each; rows[r] is the index in
    paths of row r; failures are the exceptions of the others, not raised.
    With stop_at_failure the first failure is raised. Without partial only
    a complete record of 361 values is read."""

def describe(
    path: bytes | None,
) -> tuple[tuple[str, ...], list[tuple[str | int | float | bool | None, ...]]]:
    """(columns, rows): the description that path (or RESTART_DESCRIPTION,
    or the built-in one) gives, one row per variable in record order."""

def display_names(first: int, end: int) -> tuple[str, ...]:
    """The names of value numbers first to end - 1 as restart-tool lists
    them: the state variables' names, then "#362", "#363", ... (the row)."""

def value_index(name: str) -> int:
    """The value number of a name; UnknownNameError with suggestions otherwise."""

def value_indices(names: list[str]) -> list[int]:
    """The value numbers named or matched by names and shell patterns, each
    once, in record order; UnknownNameError for the first that matches none."""

def missing_value_error(path: bytes, count: int, value_index: int) -> ValueError:
    """The RecordLengthError of a file of count values that lacks value number value_index."""

def incomplete_record_error(path: bytes, count: int, fragment_bytes: int) -> ValueError:
    """The RecordLengthError of a file of count values and fragment_bytes
    more where a complete record is needed."""

def format_value(value: float) -> str:
    """The exact text of a value, as restart-tool writes it."""

def parse_value(text: str) -> float:
    """The value of an exact text, as restart-tool reads it; ValueError otherwise."""
