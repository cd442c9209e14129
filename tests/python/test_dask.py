"""vesculan.dask: tile-by-tile counts on a cluster of two worker processes, checked count for
count against one count of the whole map."""

import inspect
import os

import numpy as np
import pytest

import vesculan
import vesculan.dask
from conftest import patchy_grid

dask_array = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")
rasterio = pytest.importorskip("rasterio")

needs_anchor_windows = pytest.mark.skipif(
    "anchor_window" not in inspect.signature(vesculan.transiograms).parameters,
    reason="the package counts no anchor windows yet")

FOUR_DIRECTIONS = [(0.0, 45.0), (90.0, 45.0), (180.0, 45.0), (270.0, 45.0)]


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as connected:
        yield connected


@pytest.fixture(scope="module")
def land_cover_file(tmp_path_factory):
    """A GeoTIFF of 1100 x 1000 cells with land-cover codes 11, 21, 41 and no data 255."""
    codes = patchy_grid(1000, 1100, 3, seed=7)
    values = np.array([255, 11, 21, 41], dtype=np.uint8)[codes]
    path = tmp_path_factory.mktemp("raster") / "land_cover.tif"
    with rasterio.open(path, "w", driver="GTiff", width=1100, height=1000, count=1,
                       dtype="uint8", nodata=255,
                       transform=rasterio.transform.from_origin(0, 1000, 1, 1)) as dataset:
        dataset.write(values, 1)
    return path


def assert_same_counts(tiled, whole):
    assert np.array_equal(tiled.pairs, whole.pairs)
    assert np.array_equal(tiled.from_pairs, whole.from_pairs)
    assert np.array_equal(tiled.class_cells, whole.class_cells)
    assert tiled.valid_cells == whole.valid_cells
    assert np.array_equal(tiled.lag_centres, whole.lag_centres)
    assert tiled.directions == whole.directions
    np.testing.assert_allclose(tiled.mean_distances, whole.mean_distances, rtol=1e-12)


@pytest.mark.parametrize("width, max_lag", [(1, 3), (2, 10), (7, 5), (100, 2)])
def test_the_halo_reaches_the_last_offset_of_the_last_lag(width, max_lag):
    halo = vesculan.dask.halo_cells(max_lag, width)
    row = np.ones((1, halo + 2), dtype=np.int32)
    result = vesculan.transiograms(row, width, max_lag=max_lag)
    # Ordered pairs at offsets 1..halo along the row; the offset halo + 1 lies beyond.
    expected = sum(2 * (halo + 2 - offset) for offset in range(1, halo + 1))
    assert result.pairs.sum() == expected


# Tiles that divide the map, that do not, and tiles narrower than their halo.
@needs_anchor_windows
@pytest.mark.parametrize("tile, width, max_lag, directions", [
    (500, 1, 12, None),
    (333, 2, 8, FOUR_DIRECTIONS),
    (100, 1, 130, None),
    (80, 2, 45, FOUR_DIRECTIONS),
])
def test_a_raster_counted_by_tiles_equals_one_count(client, land_cover_file, tile, width,
                                                     max_lag, directions):
    tiled = vesculan.dask.transiograms(land_cover_file, width, max_lag=max_lag,
                                       directions=directions, tolerance=45, tile=tile,
                                       client=client)
    raster = vesculan.read_raster(land_cover_file)
    whole = vesculan.transiograms(raster.cells, width, max_lag=max_lag, directions=directions,
                                  tolerance=45)
    assert_same_counts(tiled, whole)


@needs_anchor_windows
@pytest.mark.parametrize("as_dask, tile, directions", [
    (False, 300, None),
    (True, 420, FOUR_DIRECTIONS),
])
def test_an_array_counted_by_tiles_equals_one_count(client, as_dask, tile, directions):
    grid = patchy_grid(1000, 900, 5, seed=11)
    grid[grid == 0] = -9999
    source = dask_array.from_array(grid, chunks=256) if as_dask else grid
    tiled = vesculan.dask.transiograms(source, max_lag=20, directions=directions,
                                       tolerance=45, tile=tile, client=client)
    whole = vesculan.transiograms(grid, max_lag=20, directions=directions, tolerance=45)
    assert_same_counts(tiled, whole)


def _dies_once(block, marker):
    """Ends its worker's process the first time any block is made."""
    try:
        descriptor = os.open(marker, os.O_CREAT | os.O_EXCL | os.O_WRONLY)
    except FileExistsError:
        return block
    os.close(descriptor)
    os._exit(1)


@needs_anchor_windows
def test_a_worker_that_dies_is_replaced_and_the_count_stays_exact(client, tmp_path):
    grid = patchy_grid(800, 800, 4, seed=3)
    marker = str(tmp_path / "died")
    # meta given, so that Dask does not call the function on the client to learn its type.
    source = dask_array.from_array(grid, chunks=200).map_blocks(
        _dies_once, marker, dtype=grid.dtype, meta=np.array((), dtype=grid.dtype))
    tiled = vesculan.dask.transiograms(source, max_lag=10, tile=250, client=client)
    assert os.path.exists(marker)
    assert_same_counts(tiled, vesculan.transiograms(grid, max_lag=10))


@pytest.mark.parametrize("content", [None, b"not a raster at all"])
def test_a_source_that_cannot_be_read_raises_one_error_naming_it(tmp_path, content):
    path = tmp_path / "broken.tif"
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(OSError, match="broken.tif"):
        vesculan.dask.transiograms(path, max_lag=5, client=object())
