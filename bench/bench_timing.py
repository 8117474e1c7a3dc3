"""Timing shared by the Python benchmarks."""

from __future__ import annotations

import time


def best_of(repeat: int, run) -> float:
    """The shortest of `repeat` runs of `run()`, in seconds."""
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)
