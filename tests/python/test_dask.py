"""vesculan.dask: tile-by-tile counts on a cluster of two worker processes, checked count for
count against one count of the whole map."""

import os
import pty
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import vesculan
import vesculan.dask
from conftest import patchy_grid

dask_array = pytest.importorskip("dask.array")
distributed = pytest.importorskip("distributed")
rasterio = pytest.importorskip("rasterio")

FOUR_DIRECTIONS = [(0.0, 45.0), (90.0, 45.0), (180.0, 45.0), (270.0, 45.0)]


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as connected:
        yield connected


@pytest.fixture(scope="module")
def land_cover_file(tmp_path_factory):
    """A GeoTIFF of 2300 x 2000 cells with land-cover codes 11, 21, 41 and no data 255, its
    north-west a sea of no data wider than some tiles and their halos."""
    codes = patchy_grid(2000, 2300, 3, seed=7)
    codes[:700, :900] = 0
    values = np.array([255, 11, 21, 41], dtype=np.uint8)[codes]
    path = tmp_path_factory.mktemp("raster") / "land_cover.tif"
    with rasterio.open(path, "w", driver="GTiff", width=2300, height=2000, count=1,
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


@pytest.mark.parametrize("code, message", [
    (-5, r"the code -5 at row 551, column 10 \(counted from 0\) is no class"),
    (9, r"the code 9 at row 551, column 10 \(counted from 0\) is above class_count 5"),
])
def test_a_code_that_is_no_class_is_refused_at_its_place_in_the_map(client, code, message):
    grid = patchy_grid(600, 600, 5, seed=13)
    grid[551, 10] = code
    with pytest.raises(ValueError, match=message):
        vesculan.dask.transiograms(grid, max_lag=3, tile=50, class_count=5, client=client)


def _dies_once(block, marker):
    """Ends its worker's process the first time any block is made."""
    try:
        descriptor = os.open(marker, os.O_CREAT | os.O_EXCL | os.O_WRONLY)
    except FileExistsError:
        return block
    os.close(descriptor)
    os._exit(1)


def test_a_worker_that_dies_is_replaced_and_the_count_stays_exact(client, tmp_path):
    grid = patchy_grid(800, 800, 4, seed=3)
    marker = str(tmp_path / "died")
    # meta given, so that Dask does not call the function on the client to learn its type.
    source = dask_array.from_array(grid, chunks=200).map_blocks(
        _dies_once, marker, dtype=grid.dtype, meta=np.array((), dtype=grid.dtype))
    tiled = vesculan.dask.transiograms(source, max_lag=10, tile=250, client=client)
    assert os.path.exists(marker)
    assert_same_counts(tiled, vesculan.transiograms(grid, max_lag=10))


def test_a_count_keeps_within_its_workers_memory_limit():
    # One tile of 1800 x 1800 cells and 20 classes: the library's default count takes about
    # 720 MB, beyond the 570 MB at which the nanny ends a worker of 600 MB.
    grid = patchy_grid(1800, 1800, 20, seed=5)
    with distributed.LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                                  memory_limit="600MB", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as small:
        budget = small.submit(vesculan.dask._task_memory_budget, grid.nbytes).result()
        tiled = vesculan.dask.transiograms(grid, max_lag=100, tile=1800, client=small)
        peak = max(small.run(_peak_resident_bytes).values())
    assert 0 < budget < 600e6 * 0.8 - 125e6
    assert peak < 600e6 * 0.9
    assert_same_counts(tiled, vesculan.transiograms(grid, max_lag=100))


def _peak_resident_bytes():
    # VmHWM is the worker's own peak; ru_maxrss would also hold the peak of the process it
    # was started from.
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmHWM in /proc/self/status")


@pytest.mark.parametrize("content", [None, b"not a raster at all"])
def test_a_source_that_cannot_be_read_raises_one_error_naming_it(tmp_path, content):
    path = tmp_path / "broken.tif"
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(OSError, match="broken.tif"):
        vesculan.dask.transiograms(path, max_lag=5, client=object())


# Counts 36 tiles of chunks that take 0.2 s each to make on two workers, with the current
# client (so client=None), standard output a pipe and standard error the terminal given.
_COUNT_ON_A_TERMINAL = textwrap.dedent("""
    import time
    import dask.array
    import distributed
    import numpy as np
    import vesculan.dask

    def slowly(block):
        time.sleep(0.2)
        return block

    grid = np.arange(600 * 600, dtype=np.int32).reshape(600, 600) % 3 + 1
    source = dask.array.from_array(grid, chunks=100).map_blocks(
        slowly, dtype=grid.dtype, meta=np.array((), dtype=grid.dtype))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=50) as cluster, \
            distributed.Client(cluster):
        result = vesculan.dask.transiograms(source, max_lag=3, tile=100)
    print(result.valid_cells)
""")


def _run_with_standard_error_on(terminal):
    """Runs the count with standard error on a pseudo-terminal or a pipe; its standard output
    and standard error."""
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    if not terminal:
        done = subprocess.run([sys.executable, "-c", _COUNT_ON_A_TERMINAL], env=environment,
                              capture_output=True, timeout=120)
        return done.stdout, done.stderr
    controller, terminal_end = pty.openpty()
    child = subprocess.Popen([sys.executable, "-c", _COUNT_ON_A_TERMINAL], env=environment,
                             stdout=subprocess.PIPE, stderr=terminal_end)
    os.close(terminal_end)
    shown = b""
    while True:
        try:
            chunk = os.read(controller, 4096)
        except OSError:  # the child's end closed
            break
        if not chunk:
            break
        shown += chunk
    os.close(controller)
    output = child.stdout.read()
    assert child.wait(timeout=120) == 0, shown
    return output, shown


def test_the_share_of_tiles_counted_is_shown_on_a_terminal_and_erased():
    output, shown = _run_with_standard_error_on(terminal=True)
    assert output == b"360000\n"
    lines = shown.split(b"\r")
    shares = [line for line in lines if line.startswith(b"vesculan:")]
    assert shares and all(line.rstrip().endswith(b"% counted") for line in shares), shown
    percents = [int(line.split()[1].rstrip(b"%")) for line in shares]
    assert percents == sorted(percents) and 0 < percents[-1] <= 100
    assert shown.endswith(b"\r" + b" " * len(shares[-1].rstrip()) + b"\r")


def test_nothing_is_shown_when_standard_error_is_no_terminal():
    output, errors = _run_with_standard_error_on(terminal=False)
    assert output == b"360000\n"
    assert b"counted" not in errors


@pytest.mark.parametrize("rows_from_south, columns_from_east", [(True, False), (False, True)])
def test_a_raster_stored_south_up_or_mirrored_counts_as_north_up(client, tmp_path,
                                                                 rows_from_south,
                                                                 columns_from_east):
    codes = patchy_grid(300, 260, 3, seed=3)
    values = np.array([255, 11, 21, 41], dtype=np.uint8)[codes]
    stored = values[::-1 if rows_from_south else 1, ::-1 if columns_from_east else 1]
    transform = rasterio.Affine(-1.0 if columns_from_east else 1.0, 0.0,
                                260.0 if columns_from_east else 0.0, 0.0,
                                1.0 if rows_from_south else -1.0,
                                700.0 if rows_from_south else 1000.0)
    path = tmp_path / "stored.tif"
    with rasterio.open(path, "w", driver="GTiff", width=260, height=300, count=1,
                       dtype="uint8", nodata=255, transform=transform) as dataset:
        dataset.write(np.ascontiguousarray(stored), 1)
    tiled = vesculan.dask.transiograms(path, max_lag=10, directions=FOUR_DIRECTIONS,
                                       tolerance=45, tile=100, client=client)
    whole = vesculan.transiograms(codes, max_lag=10,
                                  directions=FOUR_DIRECTIONS, tolerance=45)
    assert_same_counts(tiled, whole)
