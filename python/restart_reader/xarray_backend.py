"""The xarray engine "restart": xarray.open_dataset and open_mfdataset read
restart files through this module's own reader.

    xr.open_dataset("run.rst", engine="restart")
    xr.open_mfdataset(paths, engine="restart", combine="nested", concat_dim="file")

xarray finds the engine through the package's entry point (group
"xarray.backends"); importing restart_reader does not import this module,
nor xarray.
"""

from __future__ import annotations

import os
from collections.abc import Iterable
from typing import Any

from xarray.backends import BackendEntrypoint

from .datasets import DEFAULT_DIM, to_xarray


def _path_of(filename_or_obj: Any) -> "str | bytes | None":
    """The path that xarray hands over, or None for a file object or a store."""
    try:
        path = os.fspath(filename_or_obj)
    except TypeError:
        return None
    return path


def _nothing_to_close() -> None:
    pass


class RestartBackendEntrypoint(BackendEntrypoint):
    """Opens one restart file as the Dataset that to_xarray() gives of it.

    One entry along the files' dimension, named by the path, so that
    xarray.open_mfdataset puts many files along it: with
    ``combine="nested", concat_dim="file"`` in the order given, with the
    default ``combine="by_coords"`` in the order of their paths.
    """

    description = "Restart files of the soil-vegetation model (361 float64 values) via restart_reader"
    open_dataset_parameters = ("filename_or_obj", "drop_variables", "names", "partial",
                               "description", "dim")

    def open_dataset(
        self,
        filename_or_obj: Any,
        *,
        drop_variables: "str | Iterable[str] | None" = None,
        names: "str | Iterable[str] | None" = None,
        partial: bool = False,
        description: Any = None,
        dim: str = DEFAULT_DIM,
    ):
        """The restart file at `filename_or_obj` as to_xarray([path]) gives it.

        Parameters
        ----------
        filename_or_obj : str, bytes or os.PathLike
            The file's path; file objects are not taken.
        drop_variables : str, iterable of str or None, default None
            Variables to leave out of the Dataset (a group by its stem).
        names : str, iterable of str or None, default None
            The names and patterns chosen, as for to_xarray().
        partial : bool, default False
            As for to_xarray().
        description : str, bytes, os.PathLike or None, default None
            As for to_xarray().
        dim : str, default "file"
            As for to_xarray().

        Returns
        -------
        xarray.Dataset
            One entry along `dim`.

        Raises
        ------
        TypeError
            For a file object instead of a path.
        RestartFileError, RecordLengthError
            As read() raises them.
        """
        path = _path_of(filename_or_obj)
        if path is None:
            raise TypeError(
                f"the restart engine opens restart files by path, not {type(filename_or_obj).__name__}"
            )
        dataset = to_xarray([path], names=names, partial=partial, dim=dim, description=description)
        if drop_variables is not None:
            dropped = [drop_variables] if isinstance(drop_variables, str) else list(drop_variables)
            dataset = dataset.drop_vars(dropped, errors="ignore")
        # Read whole, the file is closed already; open_mfdataset calls every
        # Dataset's closer all the same.
        dataset.set_close(_nothing_to_close)
        return dataset

    def guess_can_open(self, filename_or_obj: Any) -> bool:
        """Whether `filename_or_obj` is a path ending in ".rst", letter case aside.

        Parameters
        ----------
        filename_or_obj : Any
            What xarray.open_dataset was given.

        Returns
        -------
        bool
            True for the name of a restart file.
        """
        path = _path_of(filename_or_obj)
        if path is None:
            return False
        return os.path.splitext(os.fsdecode(path))[1].lower() == ".rst"
