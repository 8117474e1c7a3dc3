"""restart_reader.open_ensemble: eager against restart_reader.table over
10,000 files, and through a dask.distributed LocalCluster of 1, 2 and 4
workers over 100,000 files against restart-tool table in one process.

    PYTHONPATH=build/python/python python3 bench/python_ensemble_bench.py \
        --tool build/python/cli/restart-tool [--cluster]

Prints the best of --repeat runs of each way. open_ensemble(...).load()
without dask is to take at most 1.2 times table() (exit status 1
otherwise). With --cluster, files per second for each cluster size, both
loading every value into this process and computing the ensemble mean on
the workers (only the mean comes back), against the tool's table; these are
figures to report, with no limit.
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np

import restart_reader as rr
from bench_timing import best_of

LIMIT = 1.2


def make_ensemble(folder: Path, count: int) -> list[str]:
    """`count` files of model-like magnitudes, a thousand to a folder."""
    rng = np.random.default_rng(1)
    paths = []
    for i in range(count):
        path = folder / f"block{i // 1000:04d}" / f"site{i:06d}.rst"
        path.parent.mkdir(exist_ok=True)
        path.write_bytes(rng.lognormal(0.0, 3.0, len(rr.NAMES)).astype("<f8").tobytes())
        paths.append(str(path))
    return paths


def eager(paths: list[str], repeat: int) -> float:
    ensemble = rr.open_ensemble(paths).load()
    frame = rr.table(paths)
    assert (ensemble["snoww"].values.view("<u8") == frame["snoww"].to_numpy().view("<u8")).all()
    seconds_table = best_of(repeat, lambda: rr.table(paths))
    seconds_ensemble = best_of(repeat, lambda: rr.open_ensemble(paths).load())
    ratio = seconds_ensemble / seconds_table
    print(f"{len(paths)} files x {len(rr.NAMES)} values, best of {repeat}:")
    print(f"  restart_reader.table                 {seconds_table * 1e3:8.1f} ms")
    print(f"  restart_reader.open_ensemble().load() {seconds_ensemble * 1e3:7.1f} ms")
    print(f"  ratio: {ratio:.2f} (limit {LIMIT})")
    return ratio


def cluster(paths: list[str], tool: str, chunk: int, repeat: int) -> None:
    import distributed

    listing = Path(paths[0]).parent.parent / "ensemble.txt"
    listing.write_text("".join(p + "\n" for p in paths))

    def tool_table() -> None:
        subprocess.run([tool, "table", "--files-from", str(listing)], check=True,
                       stdout=subprocess.DEVNULL)

    seconds_tool = best_of(repeat, tool_table)
    count = len(paths)
    print(f"\n{count} files, chunks of {chunk} files, best of {repeat} (files per second):")
    print(f"  restart-tool table, one process      {count / seconds_tool:10.0f}")
    first = {}
    for workers in (1, 2, 4):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as local, \
                distributed.Client(local):
            def load() -> None:
                rr.open_ensemble(paths, chunks=chunk).load()

            def mean() -> None:
                rr.open_ensemble(paths, chunks=chunk).mean("file").compute()

            rates = {"load": count / best_of(repeat, load), "mean": count / best_of(repeat, mean)}
        first.setdefault("load", rates["load"])
        first.setdefault("mean", rates["mean"])
        print(f"  {workers} worker(s): load {rates['load']:10.0f} (x{rates['load'] / first['load']:.2f})"
              f"   mean on the workers {rates['mean']:10.0f} (x{rates['mean'] / first['mean']:.2f})")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="restart-tool of a release build")
    parser.add_argument("--files", type=int, default=10_000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--cluster", action="store_true", help="also the LocalCluster runs")
    parser.add_argument("--cluster-files", type=int, default=100_000)
    parser.add_argument("--chunk", type=int, default=5_000, help="files per dask chunk")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="restart-ensemble-bench-") as folder:
        paths = make_ensemble(Path(folder), max(options.files, options.cluster_files
                                                 if options.cluster else 0))
        ratio = eager(paths[: options.files], options.repeat)
        if options.cluster:
            # The workers import restart_reader as this process does.
            os.environ["PYTHONPATH"] = os.pathsep.join(sys.path)
            cluster(paths[: options.cluster_files], options.tool, options.chunk,
                    max(1, options.repeat // 2))
    return 0 if ratio <= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
