"""plot_profile and plot_pools: the window's pictures in a notebook, drawn
from the module's own reads and the core's totals."""

from __future__ import annotations

import math
import sys

import numpy as np
import pytest

import restart_reader as rr
from conftest import bits

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


@pytest.fixture(autouse=True)
def close_figures():
    yield
    plt.close("all")


def thirds(offset: float = 0.0) -> np.ndarray:
    # 16 or 17 digits each: what a text would round, the bits keep.
    return np.array([(k + 1) / 3 + offset for k in range(len(rr.NAMES))])


def test_a_profile_draws_each_run_bit_for_bit_with_layer_1_on_top(make_file):
    values = thirds()
    values[rr.NAMES.index("soil2c3")] = math.nan
    values[rr.NAMES.index("soil2c7")] = math.inf
    base = make_file("base.rst", values)
    other = make_file("other.rst", thirds(1))
    ax = rr.plot_profile(base, "soil2c", others=[rr.read(other)])
    lines = ax.get_lines()
    assert [line.get_label() for line in lines] == ["base.rst", "other.rst"]
    indices = [rr.NAMES.index(name) for name in rr.GROUPS["soil2c"]]
    drawn = np.asarray(lines[0].get_xdata(), dtype=np.float64)
    finite = np.isfinite(values[indices])
    assert (bits(drawn[finite]) == bits(values[indices][finite])).all()
    assert np.isnan(drawn[~finite]).all()  # NaN and infinity are gaps
    assert (bits(lines[1].get_xdata()) == bits(thirds(1)[indices])).all()
    assert list(lines[0].get_ydata()) == list(range(1, 11))
    bottom, top = ax.get_ylim()
    assert top < bottom  # layer 1 at the top
    assert ax.get_title() == "soil2c"
    # The runs keep apart without colour: markers differ.
    assert lines[0].get_marker() != lines[1].get_marker()


def test_each_run_takes_the_windows_colour_marker_and_line(make_file):
    # Okabe and Ito's colours, black first; markers and lines cycle with
    # lengths of their own, as in the Profiles window.
    colours = ["#000000", "#E69F00", "#0072B2", "#D55E00", "#56B4E9", "#009E73", "#CC79A7",
               "#F0E442", "#000000"]
    markers = ["o", "s", "^", "D", "*", "p", "o", "s", "^"]
    lines = ["-", ":", "-.", "-", ":", "-.", "-", ":", "-."]
    paths = [make_file(f"run{k}.rst", thirds(k)) for k in range(len(colours))]
    ax = rr.plot_profile(paths[0], "soilw", others=paths[1:])
    drawn = ax.get_lines()
    assert [line.get_color() for line in drawn] == colours
    assert [line.get_marker() for line in drawn] == markers
    assert [line.get_linestyle() for line in drawn] == lines
    bars = rr.plot_pools(paths[0], others=paths[1:3], element="water")
    faces = {matplotlib.colors.to_hex(patch.get_facecolor()).upper() for patch in bars.patches}
    assert faces == set(colours[:3])


def test_a_profile_refuses_an_unknown_group_and_fails_as_a_read(make_file, tmp_path):
    base = make_file("base.rst", thirds())
    with pytest.raises(KeyError, match="unknown group 'soilw1'"):
        rr.plot_profile(base, "soilw1")
    with pytest.raises(rr.RestartFileNotFoundError):
        rr.plot_profile(base, "soilw", others=[str(tmp_path / "missing.rst")])
    with pytest.raises(rr.RecordLengthError):
        rr.plot_profile(make_file("short.rst", thirds()[:10]), "soilw")


def test_pools_are_the_cores_totals_one_bar_per_run(make_file):
    values = thirds()
    values[rr.NAMES.index("cwdn4")] = math.nan
    base = make_file("base.rst", values)
    other = make_file("other.rst", thirds(2))
    ax = rr.plot_pools(base, others=[other], element="carbon")
    carbon = [pool for pool in rr.POOLS if pool[1] == "carbon"]
    assert [label.get_text() for label in ax.get_yticklabels()] == [pool[0] for pool in carbon]
    bars = ax.patches
    assert len(bars) == 2 * len(carbon)
    leaf = sum(values[rr.NAMES.index(name)] for name in ("leafc", "leafc_storage", "leafc_transfer"))
    assert bars[0].get_width() == leaf
    assert [text.get_text() for text in ax.get_legend().get_texts()] == ["base.rst", "other.rst"]

    axes = rr.plot_pools(rr.read(base))
    assert [each.get_title() for each in axes] == ["Carbon", "Nitrogen", "Water"]
    cwd = [pool[0] for pool in rr.POOLS if pool[1] == "nitrogen"].index("cwd")
    assert axes[1].patches[cwd].get_width() == 0  # a NaN total, drawn as 0
    with pytest.raises(ValueError, match="element"):
        rr.plot_pools(base, element="phosphorus")


def test_the_pools_are_those_of_the_window():
    names = {(name, element) for name, element, _ in rr.POOLS}
    assert ("leaf", "carbon") in names and ("leaf", "nitrogen") in names
    assert ("soilw", "water") in names
    assert dict((name, members) for name, element, members in rr.POOLS if element == "carbon")[
        "yield"
    ] == ("yield", "yieldc_storage", "yieldc_transfer")


def test_without_matplotlib_the_error_says_what_to_install(make_file, monkeypatch):
    base = make_file("base.rst", thirds())
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    monkeypatch.setitem(sys.modules, "matplotlib.pyplot", None)
    with pytest.raises(ImportError, match="python3-matplotlib"):
        rr.plot_profile(base, "soilw")
