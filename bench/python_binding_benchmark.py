#!/usr/bin/env python3
"""The Python binding's cost: vesculan.transiograms on a numpy array against the library's
own estimate of the same grid (build/.../python/library_estimate_timing), as medians of
interleaved runs.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_binding_benchmark.py \
        [--build build/release] [--side 3000] [--classes 35] [--width 2] [--rounds 5]

The Python figure is the whole call (checking and converting the array, counting, making
the result arrays); the library's is vesculan::estimate alone, and Grid::fromCells with it.
Both count every lag (max_lag="all" in Python, EstimateOptions{} in C++).
Both also give the time before the count's first progress report and after its last: the
difference is what the binding adds, free of the count's own variation on a busy machine.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np


def patchy_grid(side, class_count, seed):
    """Seeded patches of 1..class_count, a fifth of the cells speckled, 5 % without data."""
    generator = np.random.default_rng(seed)
    coarse = generator.integers(1, class_count + 1, size=(side // 8 + 1, side // 8 + 1),
                                dtype=np.int32)
    grid = np.kron(coarse, np.ones((8, 8), dtype=np.int32))[:side, :side].copy()
    speckle = generator.random((side, side)) < 0.2
    grid[speckle] = generator.integers(1, class_count + 1, size=int(speckle.sum()))
    grid[generator.random((side, side)) < 0.05] = 0
    return grid


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    source = pathlib.Path(__file__).resolve().parents[1]
    parser.add_argument("--build", default=str(source / "build" / "release"))
    parser.add_argument("--side", type=int, default=3000)
    parser.add_argument("--classes", type=int, default=35)
    parser.add_argument("--width", type=int, default=2)
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()

    sys.path.insert(0, os.path.join(arguments.build, "python"))
    import vesculan

    timing = pathlib.Path(arguments.build) / "python" / "library_estimate_timing"
    grid = patchy_grid(arguments.side, arguments.classes, seed=4)
    print("grid %d x %d, %d classes, width %d, %d rounds, %d cores" % (
        arguments.side, arguments.side, arguments.classes, arguments.width, arguments.rounds,
        len(os.sched_getaffinity(0))))
    library_estimate, library_total, library_outside = [], [], []
    python_call, around_count = [], []
    with tempfile.TemporaryDirectory() as scratch:
        raw = pathlib.Path(scratch) / "cells.raw"
        grid.astype(np.int32).tofile(raw)
        for round_number in range(arguments.rounds):
            # The two take turns at going first, so neither gains from the other's
            # leftovers (a warm page cache, a busy moment of the machine).
            steps = ["library", "python"] if round_number % 2 == 0 else ["python", "library"]
            for step in steps:
                if step == "library":
                    output = subprocess.run(
                        [str(timing), str(raw), str(arguments.side), str(arguments.side),
                         str(arguments.classes), str(arguments.width)],
                        check=True, capture_output=True, text=True).stdout.split()
                    library_estimate.append(float(output[1]))
                    library_total.append(float(output[3]))
                    library_first_pair = int(output[5])
                    library_outside.append(float(output[7]))
                else:
                    reports = []
                    start = time.perf_counter()
                    result = vesculan.transiograms(
                        grid, arguments.width, class_count=arguments.classes, max_lag="all",
                        progress=lambda share: reports.append(time.perf_counter()))
                    end = time.perf_counter()
                    python_call.append(end - start)
                    # Before the count's first report and after its last: the array's
                    # conversion, the result arrays, and the library's own set-up and
                    # summing up.
                    around_count.append((reports[0] - start) + (end - reports[-1]))
                    python_first_pair = int(result.pairs[0, 0, 0])
                    del result
            assert library_first_pair == python_first_pair
            print("round %d (%s first): library estimate %.3f s (with the grid %.3f s), "
                  "Python call %.3f s; outside the count: library %.3f s, Python call %.3f s"
                  % (round_number + 1, steps[0], library_estimate[-1], library_total[-1],
                     python_call[-1], library_outside[-1], around_count[-1]), flush=True)
    estimate_median = statistics.median(library_estimate)
    python_median = statistics.median(python_call)
    print("median: library estimate %.3f s, with the grid %.3f s, Python call %.3f s: "
          "%+.1f %% over the estimate; outside the count: library %.3f s, Python call %.3f s"
          % (estimate_median, statistics.median(library_total), python_median,
             100 * (python_median / estimate_median - 1), statistics.median(library_outside),
             statistics.median(around_count)))


if __name__ == "__main__":
    main()
