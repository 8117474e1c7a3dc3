"""The exceptions of restart_reader, each with restart-tool's message for
the same failure; the compiled part raises them (handed over at import)."""

from __future__ import annotations

from . import _core


class RestartFileError(OSError):
    """A restart file could not be read or written.

    Missing, a folder, no permission, a full disk, ... str() is
    restart-tool's message for the same failure, "run1.rst: File not
    found".

    Attributes
    ----------
    filename : str
        The path.
    strerror : str
        The reason alone, "File not found".
    errno : int or None
        The matching errno, where there is one.
    io_code : int
        restart-tool's I/O error code (2, 5, 101, ...).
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
    of its values as edited.

    As restart-tool's set refuses it: "run1.rst: changed since it was
    read; not replaced". The file keeps the other program's change; read
    it again to edit that.
    """


class RecordLengthError(ValueError):
    """A file that does not hold the values asked for.

    Not exactly 361 values where a complete record is needed, or too few
    for a chosen name. str() is restart-tool's message, "run1.rst: holds
    360 values; expected exactly 361".

    Attributes
    ----------
    filename : str
        The path.
    strerror : str
        The reason alone.
    """

    filename: str
    strerror: str

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""


class UnknownNameError(KeyError):
    """A name that the table does not hold, or a pattern that matches none
    of its names.

    str() is the core's message: 'unknown name "soilw11" (did you mean
    soilw1 or soilw10?)', 'no name matches "nothing*"'.

    Attributes
    ----------
    name : str
        The name or pattern as given.
    is_pattern : bool
        Whether it was a pattern.
    """

    name: str
    is_pattern: bool

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""


class DescriptionError(ValueError):
    """A description file that cannot be used.

    str() is restart-tool's message with the file and line, 'model.toml:7:
    unknown key "unit" in [variables.snoww] (did you mean units?)'.

    Attributes
    ----------
    filename : str
        The path.
    lineno : int
        The line, 0 for the file as a whole.
    """

    filename: str
    lineno: int

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""


_core._set_error_classes(
    RestartFileError, RestartFileNotFoundError, RestartPermissionError, RecordLengthError,
    UnknownNameError, DescriptionError, RecordChangedError,
)
