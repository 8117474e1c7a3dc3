"""restart_reader.table against restart-tool table into pandas.read_csv:
10,000 files of 361 values, every name, warm page cache.

    PYTHONPATH=build/python/python python3 bench/python_table_bench.py \
        --tool build/python/cli/restart-tool

Prints the best of --repeat runs of each way and their ratio; the module is
to take at most 1.5 times the tool's way (exit status 1 otherwise).
"""

from __future__ import annotations

import argparse
import io
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
import pandas as pd

import restart_reader as rr
from bench_timing import best_of

LIMIT = 1.5


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="restart-tool of a release build")
    parser.add_argument("--files", type=int, default=10_000)
    parser.add_argument("--repeat", type=int, default=5)
    options = parser.parse_args()

    rng = np.random.default_rng(1)
    with tempfile.TemporaryDirectory(prefix="restart-table-bench-") as folder:
        paths = []
        for i in range(options.files):
            path = Path(folder) / f"site{i:05d}" / "end.rst"
            path.parent.mkdir()
            # Model-like magnitudes, so that the texts have their usual length.
            path.write_bytes(rng.lognormal(0.0, 3.0, len(rr.NAMES)).astype("<f8").tobytes())
            paths.append(str(path))
        listing = Path(folder) / "ensemble.txt"
        listing.write_text("".join(p + "\n" for p in paths))

        def tool_csv(**read_options) -> pd.DataFrame:
            out = subprocess.run([options.tool, "table", "--files-from", str(listing)],
                                 capture_output=True, check=True).stdout
            return pd.read_csv(io.BytesIO(out), index_col=0, **read_options)

        module = rr.table(paths)
        exact = tool_csv(float_precision="round_trip")
        assert module.shape == exact.shape == (options.files, len(rr.NAMES))
        assert (module.to_numpy().view("<u8") == exact.to_numpy().view("<u8")).all()

        seconds_module = best_of(options.repeat, lambda: rr.table(paths))
        seconds_tool = best_of(options.repeat, tool_csv)
        seconds_exact = best_of(options.repeat, lambda: tool_csv(float_precision="round_trip"))

    ratio = seconds_module / seconds_tool
    print(f"{options.files} files x {len(rr.NAMES)} values, best of {options.repeat}:")
    print(f"  restart_reader.table                          {seconds_module * 1e3:8.1f} ms")
    print(f"  restart-tool table | pandas.read_csv          {seconds_tool * 1e3:8.1f} ms")
    print(f"  ... read_csv(float_precision='round_trip')    {seconds_exact * 1e3:8.1f} ms")
    print(f"  ratio to the tool's way: {ratio:.2f} (limit {LIMIT})")
    return 0 if ratio <= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
