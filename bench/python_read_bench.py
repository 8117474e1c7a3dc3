"""restart_reader.read of one 361-value file against numpy.fromfile of it,
warm page cache.

    PYTHONPATH=build/python/python python3 bench/python_read_bench.py

Prints the time per call of each (best of --repeat rounds) and their ratio;
read is to take at most 2 times numpy.fromfile (exit status 1 otherwise).
"""

from __future__ import annotations

import argparse
import sys
import tempfile
import timeit
from pathlib import Path

import numpy as np

import restart_reader as rr

LIMIT = 2.0


def per_call(statement, number: int, repeat: int) -> float:
    return min(timeit.repeat(statement, number=number, repeat=repeat)) / number


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--number", type=int, default=20_000, help="calls per round")
    parser.add_argument("--repeat", type=int, default=7, help="rounds")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="restart-read-bench-") as folder:
        path = str(Path(folder) / "end.rst")
        values = np.random.default_rng(1).lognormal(0.0, 3.0, len(rr.NAMES)).astype("<f8")
        Path(path).write_bytes(values.tobytes())
        assert (rr.read(path).values.view("<u8") == np.fromfile(path, "<f8").view("<u8")).all()

        rounds = dict(number=options.number, repeat=options.repeat)
        seconds_fromfile = per_call(lambda: np.fromfile(path, "<f8"), **rounds)
        seconds_read = per_call(lambda: rr.read(path), **rounds)
        seconds_value = per_call(lambda: rr.read(path)["soilw1"], **rounds)

    ratio = seconds_read / seconds_fromfile
    print(f"one file of {len(rr.NAMES)} values, "
          f"best of {options.repeat} rounds of {options.number}:")
    print(f"  numpy.fromfile(path, '<f8')       {seconds_fromfile * 1e6:7.2f} us")
    print(f"  restart_reader.read(path)         {seconds_read * 1e6:7.2f} us")
    print(f"  restart_reader.read(path)[name]   {seconds_value * 1e6:7.2f} us")
    print(f"  ratio to numpy.fromfile: {ratio:.2f} (limit {LIMIT})")
    return 0 if ratio <= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
