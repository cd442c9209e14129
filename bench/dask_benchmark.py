"""Times vesculan.dask on a synthetic map made inside the tasks (no file needed).

    PYTHONPATH=build/release/python python3 bench/dask_benchmark.py [--side 20000]
        [--classes 20] [--max-lag 300] [--workers 1,2,4,8] [--tile 2048] [--corner 6000]
        [--tiles 1024,2048,4096]
        [--corner-workers N]

Prints the whole map's time, the workers' CPU time and the peak resident memory of a worker
for each number of workers (one thread each), then the corner's time and CPU time by tile
size against one vesculan.transiograms call on every core, with the share of cells the
tiles read beyond the map's (the halo overhead). The corner is computed once and handed to
the tiles as an array in memory, so that its making is not timed.
"""

import argparse
import os
import resource
import time

import dask.array as da
import distributed
import numpy as np

import vesculan
import vesculan.dask

PATCH = 8


def patchy_block(block, classes, seed, block_info=None):
    """Patches of PATCH x PATCH cells of seeded classes 1..classes with a fifth of the cells
    speckled, seeded by the block's place so that the map is the same for any workers."""
    (row, _), (column, _) = block_info[None]["array-location"]
    rows, columns = block_info[None]["chunk-shape"]
    generator = np.random.default_rng([seed, row, column])
    coarse = generator.integers(1, classes + 1, size=(rows // PATCH + 1, columns // PATCH + 1),
                                dtype=np.int32)
    cells = np.kron(coarse, np.ones((PATCH, PATCH), dtype=np.int32))[:rows, :columns].copy()
    speckle = generator.random((rows, columns)) < 0.2
    cells[speckle] = generator.integers(1, classes + 1, size=int(speckle.sum()))
    return cells


def synthetic_map(side, classes, chunk=1000, seed=2026):
    template = da.zeros((side, side), dtype=np.int32, chunks=chunk)
    return da.map_blocks(patchy_block, template, classes, seed, dtype=np.int32,
                         meta=np.array((), dtype=np.int32))


def _resident_peak_kib():
    # VmHWM is this process's own peak; ru_maxrss would also hold the peak of the process
    # the worker was started from.
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def peak_worker_memory(client):
    return max(client.run(_resident_peak_kib).values()) / 1024.0  # MiB


def _cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def worker_cpu_seconds(client):
    return sum(client.run(_cpu_seconds).values())


def halo_overhead(side, tile, halo):
    """The cells the tiles' blocks (each tile with the halo to its south and east) hold
    beyond the map's, as a share of the map's."""
    read = sum(min(side, first + tile + halo) - first for first in range(0, side, tile))
    return (read / side) ** 2 - 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--side", type=int, default=20000)
    parser.add_argument("--classes", type=int, default=20)
    parser.add_argument("--max-lag", type=int, default=300)
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--corner", type=int, default=6000)
    parser.add_argument("--tiles", default="1024,2048,4096")
    parser.add_argument("--tile", type=int, default=2048, help="the whole map's tile")
    parser.add_argument("--corner-workers", type=int, default=0, help="default: every core")
    arguments = parser.parse_args()
    cores = len(os.sched_getaffinity(0))
    source = synthetic_map(arguments.side, arguments.classes)
    halo = vesculan.dask.halo_cells(arguments.max_lag, 1)
    print("map %d x %d, %d classes, max_lag %d, halo %d, %d cores" % (
        arguments.side, arguments.side, arguments.classes, arguments.max_lag, halo, cores))

    for workers in [int(v) for v in arguments.workers.split(",") if v]:
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            cpu = worker_cpu_seconds(client)
            start = time.perf_counter()
            vesculan.dask.transiograms(source, max_lag=arguments.max_lag, tile=arguments.tile,
                                       class_count=arguments.classes, client=client)
            seconds = time.perf_counter() - start
            print("whole map, %2d workers: %8.1f s, %8.0f CPU s, peak worker memory %7.0f MiB"
                  % (workers, seconds, worker_cpu_seconds(client) - cpu,
                     peak_worker_memory(client)), flush=True)

    corner = source[:arguments.corner, :arguments.corner]
    cells = corner.compute()
    cpu = _cpu_seconds()
    start = time.perf_counter()
    vesculan.transiograms(cells, max_lag=arguments.max_lag)
    print("corner %d x %d, one call on %d cores: %8.1f s, %6.0f CPU s"
          % (arguments.corner, arguments.corner, cores, time.perf_counter() - start,
             _cpu_seconds() - cpu))
    corner = da.from_array(cells, chunks=1000)
    with distributed.LocalCluster(n_workers=arguments.corner_workers or cores,
                                  threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        for tile in [int(v) for v in arguments.tiles.split(",") if v]:
            cpu = worker_cpu_seconds(client)
            start = time.perf_counter()
            vesculan.dask.transiograms(corner, max_lag=arguments.max_lag, tile=tile,
                                       class_count=arguments.classes,
                                       client=client)
            print("corner, tile %4d: %8.1f s, %6.0f CPU s, halo overhead %4.0f %% of the cells "
                  "read, peak worker memory %7.0f MiB"
                  % (tile, time.perf_counter() - start, worker_cpu_seconds(client) - cpu,
                     100 * halo_overhead(arguments.corner, tile, halo),
                     peak_worker_memory(client)), flush=True)


if __name__ == "__main__":
    main()
