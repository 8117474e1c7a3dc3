"""An ensemble of complete records as an xarray Dataset (open_ensemble),
read at once or as dask arrays whose chunks read their files where they
are computed."""

from __future__ import annotations

import functools
import numbers
import os
import warnings
from collections.abc import Iterable, Mapping, Sequence
from typing import TYPE_CHECKING, Any

import numpy as np

from . import _core
from .datasets import DEFAULT_DIM, _dimension, _known_by_name, _labels, _layered_dataset
from .names import NAMES
from .records import PathArg, _path_text

if TYPE_CHECKING:
    import xarray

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


def _keywords_once_positional(*names: str):
    """Takes `names`, once open_ensemble's positional parameters after
    paths, in that order still, with a DeprecationWarning: they are
    keywords now, as in to_xarray."""

    def decorate(function):
        @functools.wraps(function)
        def taking(paths, *positional, **keywords):
            if positional:
                if len(positional) > len(names):
                    raise TypeError(
                        f"{function.__name__}() takes paths and the keywords "
                        f"{', '.join(names)}; {len(positional) + 1} positional arguments were given"
                    )
                given = dict(zip(names, positional))
                for name in given:
                    if name in keywords:
                        raise TypeError(f"{function.__name__}() got multiple values for {name!r}")
                warnings.warn(
                    f"{function.__name__}: give {', '.join(given)} by keyword ("
                    + ", ".join(f"{name}=..." for name in given)
                    + "); positional, they will be refused",
                    DeprecationWarning,
                    stacklevel=2,
                )
                keywords.update(given)
            return function(paths, **keywords)

        return taking

    return decorate


@_keywords_once_positional("dim", "coords", "chunks")
def open_ensemble(
    paths: Iterable[PathArg],
    *,
    dim: str = DEFAULT_DIM,
    coords: "Sequence[Any] | np.ndarray | None" = None,
    chunks: "int | Mapping[str, int] | None" = None,
    description: "PathArg | None" = None,
) -> "xarray.Dataset":
    """An ensemble of restart files, each one complete record, as an xarray
    Dataset along `dim`.

    The Dataset is that of to_xarray() of every name: groups over (`dim`,
    ``layer``), depths and CF attributes from `description`, bit for bit
    the files' values.

    Parameters
    ----------
    paths : iterable of str, bytes or os.PathLike
        The files, at least one (a list of them, not one path).
    dim : str, default "file"
        The name of the files' dimension, as for to_xarray(): any but
        ``layer``, ``path`` and ``depth``.
    coords : sequence, numpy.ndarray or None, default None
        One label per file (member numbers, years), the coordinate along
        `dim` instead of the paths, which are then the coordinate ``path``
        beside it, as for to_xarray().
    chunks : int, mapping or None, default None
        Without it the files are read at once, as table() reads them, into
        numpy arrays, and the first file that fails raises. With ``N`` (or
        ``{dim: N}``) nothing is read yet: the variables are dask arrays
        over chunks of N files, and each chunk is one task that reads its
        files through the core when it is computed, wherever dask runs it,
        so that a ``dask.distributed`` cluster spreads the reading over its
        workers and machines (which need restart_reader importable and the
        files at the same paths). A file that fails then raises when its
        chunk is computed. Chunks of thousands of files keep the
        scheduler's share small: each chunk is a task per variable.
    description : str, bytes, os.PathLike or None, default None
        The description file of the attributes and depths, as for
        describe().

    Returns
    -------
    xarray.Dataset
        One entry per file along `dim`.

    Raises
    ------
    RestartFileError, RecordLengthError
        Without `chunks`, for the first file that fails.
    TypeError
        For one path instead of a list of them.
    ValueError
        For no file, a `dim` that another coordinate has, `coords` that
        are not one label per file, and `chunks` that are no whole number
        of at least 1 for `dim`.

    Notes
    -----
    `dim`, `coords` and `chunks` were once positional after `paths`, and
    `dim` was "member" by default. Positional ones are still taken, with a
    DeprecationWarning; name the dimension for the old one:
    ``open_ensemble(paths, dim="member")``.
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths: a list of paths, not one path")
    paths = list(paths)
    if not paths:
        raise ValueError("paths: an ensemble needs at least one file")
    dim = _dimension(dim)
    labels = _labels(coords, len(paths))
    texts = np.array([_path_text(p) for p in paths], dtype=object)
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
    return _layered_dataset(values, _ALL_COLUMNS, dim, texts, labels, known)
