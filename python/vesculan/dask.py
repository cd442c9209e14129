"""Transiograms of maps too large for one count, counted tile by tile on a Dask cluster.

Each task reads one tile and a halo to its south and east (as wide as the largest row or
column offset of the last lag) and counts with the library (vesculan's estimate_tile) the
pairs whose bounding box has its north-west corner in the tile; a tree of additions merges
the tiles' counts. Every pair of the map has that corner in exactly one tile, so the merged
counts are those of one count of the whole map.

    import vesculan.dask
    result = vesculan.dask.transiograms("landcover.tif", width=2, max_lag=300)
"""

import logging
import os
import sys

import numpy as np

from . import _core
from . import _estimate
from . import _progress
from . import _raster
from ._estimate import Transiograms

_TASK_RETRIES = 2
_DISTINCT_VALUES_TILE = 2048


def halo_cells(max_lag, width):
    """The largest row or column offset of a pair in lags 1..max_lag, in whole cells."""
    return _estimate.tile_halo(max_lag, width)


def _tile_windows(rows, columns, tile, halo):
    """For every tile: the block read (first row, first column, rows, columns), 0-based, and
    the tile's rows and columns at the block's top left. The block reaches halo cells beyond
    the tile to the south and the east, as far as the map goes."""
    windows = []
    for first_row in range(0, rows, tile):
        tile_rows = min(tile, rows - first_row)
        block_rows = min(rows, first_row + tile_rows + halo) - first_row
        for first_column in range(0, columns, tile):
            tile_columns = min(tile, columns - first_column)
            block_columns = min(columns, first_column + tile_columns + halo) - first_column
            windows.append(((first_row, first_column, block_rows, block_columns),
                            (tile_rows, tile_columns)))
    return windows


# What a count on a worker may use: 80 % of the worker's memory limit (where Dask pauses the
# worker; its nanny ends it at 95 %) less the worker's own memory (Python and the modules,
# about 125 MB), shared among the worker's threads, less the copies of the block the task
# holds while it counts (the cells as numpy holds them, the library's grid of them, one strip
# of the block).
_WORKER_SHARE_OF_LIMIT = 0.8
_WORKER_OWN_BYTES = 192 * 2**20
_BLOCK_COPIES = 3
_SMALLEST_BUDGET = 1


def _task_memory_budget(block_bytes=0):
    """The bytes one count on this worker may use; None outside a worker or without a
    memory limit. Below what any count needs, the count fails with vesculan.Error 6608
    rather than the worker being ended for its memory."""
    try:
        import distributed
        worker = distributed.get_worker()
    except (ImportError, ValueError):
        return None
    limit = getattr(getattr(worker, "memory_manager", None), "memory_limit", None)
    threads = getattr(getattr(worker, "state", worker), "nthreads", 1) or 1
    if not limit:
        return None
    share = (limit * _WORKER_SHARE_OF_LIMIT - _WORKER_OWN_BYTES) / threads
    return max(_SMALLEST_BUDGET, int(share - _BLOCK_COPIES * block_bytes))


def _count_tile(cells, tile_shape, settings):
    """The count arrays of the tile at the top left of cells (the tile and its halo): the
    library's estimate_tile."""
    cells = np.asarray(cells)
    return _estimate.tile_transiograms(
        cells, tile_shape, settings["width"], max_lag=settings["max_lag"],
        class_count=settings["class_count"], nodata=settings["nodata"],
        directions=settings["directions"], tolerance=settings["tolerance"],
        threads=settings["threads"],
        memory_budget=_task_memory_budget(cells.nbytes)).count_arrays()


def _add_counts(first, second):
    """The sum of two tiles' count arrays, added by the library."""
    return _core.Estimate.from_count_arrays(first).merged(
        _core.Estimate.from_count_arrays(second)).count_arrays()


def _tree_sum(parts, add):
    """Adds the delayed parts pairwise, level by level."""
    while len(parts) > 1:
        paired = [add(parts[index], parts[index + 1]) for index in range(0, len(parts) - 1, 2)]
        if len(parts) % 2:
            paired.append(parts[-1])
        parts = paired
    return parts[0]


# --- rasters -------------------------------------------------------------------------------

def _window(block):
    """A block (first row, first column, rows, columns) as the library's window (column,
    row, width, height)."""
    row, column, rows, columns = block
    return (column, row, columns, rows)


def _distinct_values(path, band, block, nodata):
    """The distinct values with data in the block, rising."""
    opened = _raster.open_band(path, band, nodata)
    budget = _task_memory_budget() or 0
    return _raster.raster_call(lambda: opened.distinct_values(_window(block), budget))


def _union(first, second):
    return np.union1d(first, second)


def _count_raster_block(path, band, block, tile_shape, nodata, values, settings):
    opened = _raster.open_band(path, band, nodata)
    # The window is refused unread when its cells alone exceed the task's budget.
    budget = _task_memory_budget() or 0
    cells = _raster.raster_call(lambda: opened.read_cells(_window(block), values, budget))
    return _count_tile(cells, tile_shape, settings)


def _raster_graph(path, band, nodata, tile, halo, settings, compute):
    import dask
    opened = _raster.open_band(path, band, nodata)
    rows, columns = opened.rows, opened.columns
    # The numbering of the classes follows from the values of the whole map: found once,
    # in windows no smaller than the default tile (reading is cheap, tasks are not).
    windows = _tile_windows(rows, columns, max(tile, _DISTINCT_VALUES_TILE), 0)
    distinct = _tree_sum([dask.delayed(_distinct_values, pure=True)(path, band, block, nodata)
                          for block, _ in windows], dask.delayed(_union, pure=True))
    values = [float(value) for value in np.asarray(compute(distinct))]
    class_count = _raster.raster_call(lambda: _core.class_count_of_values(values))
    settings = dict(settings, class_count=class_count, nodata=(0,))
    count = dask.delayed(_count_raster_block, pure=True)
    return [count(path, band, block, tile_shape, nodata, values, settings)
            for block, tile_shape in _tile_windows(rows, columns, tile, halo)]


# --- arrays --------------------------------------------------------------------------------

def _array_graph(source, nodata, tile, halo, settings, compute):
    import dask
    import dask.array as da
    if not isinstance(source, da.Array):
        array = np.asarray(source)
        if array.ndim != 2:
            raise ValueError("cells must be a 2-D array, not %d-D" % array.ndim)
        source = da.from_array(array, chunks=tile)
    if source.ndim != 2:
        raise ValueError("cells must be a 2-D array, not %d-D" % source.ndim)
    if source.dtype.kind not in "iu":
        raise ValueError("cells must hold integer class codes, not %s" % source.dtype)
    no_data = _estimate._no_data_values(nodata)
    class_count = settings.get("class_count")
    if class_count is None:
        with_data = source if not no_data else da.where(da.isin(source, no_data), 0, source)
        class_count = int(compute(with_data.max()))
        if class_count < 1:
            raise ValueError("no cell holds a class code of 1 or more")
    settings = dict(settings, class_count=class_count, nodata=tuple(no_data))
    rows, columns = source.shape
    count = dask.delayed(_count_array_block, pure=True)
    parts = []
    for (row, column, block_rows, block_columns), tile_shape in _tile_windows(rows, columns,
                                                                              tile, halo):
        block = source[row:row + block_rows, column:column + block_columns]
        parts.append(count(block, (row, column), tile_shape, settings))
    return parts


def _count_array_block(cells, origin, tile_shape, settings):
    """_count_tile, refusing a code that is no class with its place in the whole array (the
    library would name its place in the block)."""
    cells = np.asarray(cells)
    no_data = np.asarray(settings["nodata"])
    class_count = settings["class_count"]
    bad = ~np.isin(cells, no_data) & ((cells < 1) | (cells > class_count))
    if bad.any():
        row, column = np.unravel_index(int(np.argmax(bad)), bad.shape)
        place = "the code %d at row %d, column %d (counted from 0)" % (
            cells[row, column], origin[0] + row, origin[1] + column)
        if cells[row, column] < 1:
            raise ValueError("%s is no class: class codes are 1 and up, and no data is marked "
                             "by the values of nodata (%s)"
                             % (place, ", ".join(str(value) for value in settings["nodata"])))
        raise ValueError("%s is above class_count %d" % (place, class_count))
    return _count_tile(cells, tile_shape, settings)


# --- the cluster ---------------------------------------------------------------------------

def _usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


class _Cluster:
    """The client given, the current one, or a local cluster of worker processes started
    for the call and closed after it."""

    def __init__(self, client, threads_per_task):
        import distributed
        self._owned = None
        if client is None:
            try:
                client = distributed.get_client()
            except ValueError:
                # Quiet below errors: counts fill their workers' memory by design, which
                # the workers would otherwise warn of on every check.
                cluster = distributed.LocalCluster(
                    n_workers=max(1, _usable_cores() // threads_per_task),
                    threads_per_worker=1, processes=True, dashboard_address=None,
                    silence_logs=logging.ERROR)
                client = distributed.Client(cluster)
                self._owned = (client, cluster)
        self.client = client

    def compute(self, graph):
        return self.client.compute(graph, retries=_TASK_RETRIES).result()

    def sum_counts(self, parts):
        """The sum of the tiles' counts, with the share of tiles counted on standard error
        when it is a terminal."""
        import distributed
        futures = self.client.compute(parts, retries=_TASK_RETRIES)
        total = _tree_sum(futures, lambda first, second: self.client.submit(
            _add_counts, first, second, retries=_TASK_RETRIES))
        display = _progress.TerminalProgress(sys.stderr)
        try:
            for done, future in enumerate(distributed.as_completed(futures), start=1):
                if future.status == "error":
                    break  # its exception comes with the total
                display(done / len(futures))
            display.finish()
            return total.result()
        except BaseException:
            # A failed tile or Ctrl-C: what is still queued on the cluster is of no use.
            display.finish()
            self.client.cancel(futures + [total])
            raise

    def close(self):
        if self._owned is not None:
            client, cluster = self._owned
            client.close()
            cluster.close()


def _map_shape(source, is_path, band, nodata):
    """(rows, columns) of the whole map."""
    if is_path:
        opened = _raster.open_band(source, band, nodata)
        return opened.rows, opened.columns
    shape = getattr(source, "shape", None)
    if shape is None:
        shape = np.shape(source)
    if len(shape) != 2:
        raise ValueError("cells must be a 2-D array, not %d-D" % len(shape))
    return int(shape[0]), int(shape[1])


def transiograms(source, width=1, *, max_lag=None, directions=None, tolerance=22.5, tile=2048,
                 band=1, nodata=None, class_count=None, client=None, threads_per_task=1):
    """Counts the transiograms of a large map tile by tile on a Dask cluster.

    The result is the one vesculan.transiograms gives on the whole map with the same
    arguments, count for count.

    Args:
        source: a raster path (any format GDAL reads), read by windows with the rules of
            vesculan.read_raster (the band's no-data value and ``nodata`` mark no data; codes
            not all in 1..35 are renumbered 1..K in rising order, decided from the whole
            raster); or a 2-D integer numpy or dask array of codes 1..K, whose ``nodata``
            values (default 0 and -9999, as vesculan.transiograms) mark no data.
        width, directions, tolerance: as vesculan.transiograms.
        max_lag: the lags counted, 1..max_lag; None (the default) and "all" as for
            vesculan.transiograms, from the shape of the whole map. It sets the halo of each
            tile.
        tile: the side of the square tiles, in cells.
        band: the raster's band, from 1.
        class_count: for an array source, K (default: the largest code).
        client: a distributed.Client; None uses the current one, or starts a local cluster
            of worker processes for the call.
        threads_per_task: the cores each tile's count runs on. Each count may use 80 % of
            its worker's memory limit, less 192 MiB for the worker itself, over the worker's
            threads, less three copies of its block; it trades speed for memory within that.

    Returns:
        vesculan.Transiograms.

    Raises:
        OSError naming the file when the raster cannot be read, ValueError for arguments
        and values that cannot be counted, vesculan.Error for a library failure.
    """
    import dask  # noqa: F401  (a clear ImportError when Dask is missing)
    width = _estimate._integer("width", width, 1, _estimate._LARGEST_WIDTH)
    tile = _estimate._integer("tile", tile, 1)
    band = _estimate._integer("band", band, 1)
    threads_per_task = _estimate._integer("threads_per_task", threads_per_task, 1)
    if class_count is not None:
        class_count = _estimate._integer("class_count", class_count, 1,
                                         _core.LARGEST_CLASS_COUNT)
    sectors = _estimate._direction_sectors(directions, tolerance)
    is_path = isinstance(source, (str, bytes, os.PathLike))
    if is_path:
        source = os.fspath(source)
    shape = _map_shape(source, is_path, band, nodata)
    map_lag_count = _estimate.console_lag_count(shape, width)
    max_lag = _estimate._reported_lags(max_lag, shape, width)
    if max_lag is None:
        max_lag = map_lag_count
    settings = dict(width=width, max_lag=max_lag, tolerance=tolerance, threads=threads_per_task,
                    directions=None if directions is None else sectors,
                    class_count=class_count)
    halo = halo_cells(max_lag, width)
    cluster = _Cluster(client, threads_per_task)
    try:
        compute = cluster.compute
        if is_path:
            parts = _raster_graph(source, band, nodata, tile, halo, settings, compute)
        else:
            parts = _array_graph(source, (0, -9999) if nodata is None else nodata, tile, halo,
                                 settings, compute)
        counts = cluster.sum_counts(parts)
    finally:
        cluster.close()
    if counts["valid_cells"] == 0:
        raise ValueError("no cell holds data: every cell is no-data or masked")
    return Transiograms.from_count_arrays(dict(counts, directional=directions is not None,
                                               map_lag_count=map_lag_count))
