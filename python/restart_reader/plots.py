"""The Profiles window's pictures with matplotlib: a group's profile and
the pools' totals, each run in the window's colour, marker and line."""

from __future__ import annotations

import os
from collections.abc import Iterable
from typing import Any

import numpy as np

from . import _core
from .names import GROUPS, POOLS
from .records import read
from .state import RestartState

# matplotlib's names for the core's markers and lines.
_MARKER_CODES = {"circle": "o", "square": "s", "triangle": "^", "diamond": "D", "star": "*",
                 "pentagon": "p"}
_LINE_CODES = {"solid": "-", "dotted": ":", "dash-dotted": "-."}

_ELEMENTS = ("carbon", "nitrogen", "water")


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
    """The matplotlib style of run `run` (0 for the first), the window's."""
    red, green, blue = _core.RUN_COLOURS[run % len(_core.RUN_COLOURS)]
    return {
        "color": f"#{red:02X}{green:02X}{blue:02X}",
        "marker": _MARKER_CODES[_core.RUN_MARKERS[run % len(_core.RUN_MARKERS)]],
        "linestyle": _LINE_CODES[_core.RUN_LINES[run % len(_core.RUN_LINES)]],
    }


def plot_profile(source, group: str, others: Iterable = (), ax=None):
    """Draws a ten-layer group of `source` as a profile, as the window's
    Profiles view does.

    Layer 1 at the top, the values along the horizontal axis, one line per
    run, `source` first and then each of `others`, labelled by file name.
    A NaN or infinite layer is a gap in its line.

    Parameters
    ----------
    source : RestartState, str, bytes or os.PathLike
        The first run: a state, or a path read with read()'s rules and
        failures.
    group : str
        The group's stem: "soilw", "litr1c", "NH4", ... (see GROUPS).
    others : iterable, default ()
        More runs, each a state or a path as `source`.
    ax : matplotlib.axes.Axes or None, default None
        The axes to draw on; new axes of a new figure with None.

    Returns
    -------
    matplotlib.axes.Axes
        The axes drawn on.

    Raises
    ------
    KeyError
        For a group that is not one of GROUPS.
    ImportError
        When matplotlib is missing.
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


def plot_pools(source, others: Iterable = (), element: str | None = None, ax=None):
    """Draws the totals of POOLS for `source` and each of `others` as bars,
    one bar per run, as the window's Pools view does.

    The totals are the core's (the values added in pool order); a total
    that is NaN or infinite is drawn as 0.

    Parameters
    ----------
    source : RestartState, str, bytes or os.PathLike
        The first run: a state, or a path read as read() does.
    others : iterable, default ()
        More runs, each a state or a path as `source`.
    element : {"carbon", "nitrogen", "water"} or None, default None
        The pools of one element; all three side by side with None.
    ax : matplotlib.axes.Axes, a sequence of three, or None, default None
        The axes to draw on (three of them without an element); new ones
        with None.

    Returns
    -------
    matplotlib.axes.Axes or tuple of three
        The axes drawn on.

    Raises
    ------
    ValueError
        For another element, and for other than three axes without one.
    ImportError
        When matplotlib is missing.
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
