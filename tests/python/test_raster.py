"""vesculan.read_raster: a GeoTIFF written with rasterio, read back as class codes and
counted in one pipeline."""

import numpy as np
import pytest

import vesculan
from conftest import patchy_grid

rasterio = pytest.importorskip("rasterio")


def write_geotiff(path, values, nodata, cell_size=30.0):
    transform = rasterio.transform.from_origin(180000.0, 330000.0, cell_size, cell_size)
    with rasterio.open(path, "w", driver="GTiff", width=values.shape[1],
                       height=values.shape[0], count=1, dtype=values.dtype, nodata=nodata,
                       crs="EPSG:28992", transform=transform) as dataset:
        dataset.write(values, 1)


@pytest.mark.parametrize("raster_values, nodata, kept_as_codes", [
    ([11, 21, 41], 255, False),   # land-cover codes: numbered 1..3 in rising order
    ([1, 2, 5], 0, True),         # codes as they stand
])
def test_geotiff_to_transiograms(tmp_path, raster_values, nodata, kept_as_codes):
    codes = patchy_grid(40, 50, 3, seed=11)
    lookup = np.array([nodata] + raster_values, dtype=np.uint8)
    path = tmp_path / "landcover.tif"
    write_geotiff(path, lookup[codes], nodata)

    raster = vesculan.read_raster(path)
    expected_codes = np.array(raster_values) if kept_as_codes else np.arange(1, 4)
    expected_cells = np.concatenate([[0], expected_codes])[codes]
    np.testing.assert_array_equal(raster.cells, expected_cells)
    assert raster.cells.dtype == np.int32
    assert raster.class_count == expected_codes[-1]
    np.testing.assert_array_equal(raster.codes, expected_codes)
    np.testing.assert_array_equal(raster.values, raster_values)
    np.testing.assert_array_equal(raster.cell_counts,
                                  [np.sum(codes == k) for k in (1, 2, 3)])
    assert raster.names == [None, None, None]
    assert raster.cell_size == 30.0

    result = vesculan.transiograms(raster.cells, 2, class_count=raster.class_count)
    direct = vesculan.transiograms(expected_cells, 2, class_count=raster.class_count)
    np.testing.assert_array_equal(result.pairs, direct.pairs)
    frame = result.to_dataframe(cell_size=raster.cell_size)
    np.testing.assert_allclose(frame["distance"], frame["mean_distance"] * 30.0)


def test_window_and_extra_no_data_values(tmp_path):
    values = np.arange(1, 13, dtype=np.int16).reshape(3, 4) * 10
    path = tmp_path / "small.tif"
    write_geotiff(path, values, nodata=-1)
    raster = vesculan.read_raster(path, window=(1, 1, 3, 2), nodata=[70])
    # Values 60, 80, 100, 110, 120 (70 is no data) are numbered 1..5.
    np.testing.assert_array_equal(raster.cells, [[1, 0, 2], [3, 4, 5]])
    np.testing.assert_array_equal(raster.values, [60, 80, 100, 110, 120])


def test_category_names_of_the_values_present(tmp_path):
    path = tmp_path / "named.tif"
    write_geotiff(path, np.array([[11, 21], [41, 255]], dtype=np.uint8), nodata=255)
    # The names beside the raster, where GDAL keeps what a GeoTIFF cannot hold itself.
    names = [""] * 42
    names[11], names[21] = "Open water", "Developed, \"open\" space"
    categories = "".join("<Category>%s</Category>" % name.replace('"', "&quot;") for name in names)
    (tmp_path / "named.tif.aux.xml").write_text(
        '<PAMDataset><PAMRasterBand band="1"><CategoryNames>%s</CategoryNames>'
        "</PAMRasterBand></PAMDataset>" % categories)
    raster = vesculan.read_raster(path)
    np.testing.assert_array_equal(raster.values, [11, 21, 41])
    assert raster.names == ["Open water", 'Developed, "open" space', None]
    assert raster.crs.to_epsg() == 28992
    assert raster.transform.c == 180000.0 and raster.transform.f == 330000.0


@pytest.mark.parametrize("values, message", [
    (np.array([[1.5, 2.0]], dtype=np.float32), r"1.5 at raster column 0, row 0 is not an integer"),
    (np.arange(300, dtype=np.int32).reshape(15, 20), r"299 distinct values; at most 255"),
    (np.full((2, 2), 9, dtype=np.int16), r"no cell holds data"),
])
def test_rasters_that_cannot_be_read(tmp_path, values, message):
    path = tmp_path / "bad.tif"
    write_geotiff(path, values, nodata=9)
    with pytest.raises(ValueError, match=message):
        vesculan.read_raster(path)


@pytest.mark.parametrize("content, window, error, message", [
    (None, None, OSError, r"cannot open raster '.*missing.tif': no such file"),
    (b"not a raster", None, OSError, r"not in a raster format GDAL can read"),
    ("tif", (3, 0, 2, 2), ValueError, r"the window 3,0,2,2 does not lie inside the raster"),
])
def test_rasters_and_windows_that_cannot_be_read(tmp_path, content, window, error, message):
    path = tmp_path / "missing.tif"
    if content == "tif":
        write_geotiff(path, np.ones((3, 4), dtype=np.uint8), nodata=0)
    elif content is not None:
        path.write_bytes(content)
    with pytest.raises(error, match=message):
        vesculan.read_raster(path, window=window)


def write_stored(path, north_up, rows_from_south, columns_from_east, cell_size=30.0):
    """The north-up values stored south-up, mirrored east-west, or both: the file's rows or
    the cells of each row reversed, and the geotransform's steps turned to match."""
    rows, columns = north_up.shape
    stored = north_up[::-1 if rows_from_south else 1, ::-1 if columns_from_east else 1]
    west, north = 180000.0, 330000.0
    transform = rasterio.Affine(-cell_size if columns_from_east else cell_size, 0.0,
                                west + columns * cell_size if columns_from_east else west,
                                0.0, cell_size if rows_from_south else -cell_size,
                                north - rows * cell_size if rows_from_south else north)
    with rasterio.open(path, "w", driver="GTiff", width=columns, height=rows, count=1,
                       dtype=stored.dtype, nodata=255, crs="EPSG:28992",
                       transform=transform) as dataset:
        dataset.write(np.ascontiguousarray(stored), 1)


STORED_ORDERS = [(True, False), (False, True), (True, True)]


@pytest.mark.parametrize("rows_from_south, columns_from_east", STORED_ORDERS)
def test_every_stored_order_is_read_north_up(tmp_path, rows_from_south, columns_from_east):
    codes = patchy_grid(30, 41, 3, seed=5)
    values = np.array([255, 11, 21, 41], dtype=np.uint8)[codes]
    write_stored(tmp_path / "north_up.tif", values, False, False)
    write_stored(tmp_path / "stored.tif", values, rows_from_south, columns_from_east)
    north_up = vesculan.read_raster(tmp_path / "north_up.tif")
    stored = vesculan.read_raster(tmp_path / "stored.tif")
    np.testing.assert_array_equal(stored.cells, north_up.cells)
    assert stored.transform == north_up.transform
    assert stored.resolution == (30.0, 30.0)
    window = (3, 4, 20, 11)
    np.testing.assert_array_equal(vesculan.read_raster(tmp_path / "stored.tif", window=window).cells,
                                  north_up.cells[4:15, 3:23])
    directions = [0, 90]
    assert np.array_equal(vesculan.transiograms(stored.cells, directions=directions).pairs,
                          vesculan.transiograms(north_up.cells, directions=directions).pairs)


@pytest.mark.parametrize("transform, message", [
    (rasterio.Affine(30.0, 5.0, 0.0, 0.0, -30.0, 0.0), r"is a rotated raster; warp it north-up"),
    (rasterio.Affine(30.0, 0.0, 0.0, 0.0, -20.0, 0.0),
     r"are not square \(30.000000 by 20.000000\)"),
])
def test_rotated_rasters_and_cells_that_are_not_square_are_refused(tmp_path, transform, message):
    path = tmp_path / "odd.tif"
    with rasterio.open(path, "w", driver="GTiff", width=4, height=3, count=1, dtype="uint8",
                       nodata=0, transform=transform) as dataset:
        dataset.write(np.ones((3, 4), dtype=np.uint8), 1)
    with pytest.raises(OSError, match=message):
        vesculan.read_raster(path)


def test_a_window_beyond_the_memory_budget_is_refused_before_it_is_read(tmp_path):
    # 20000 x 20000 cells that the file leaves sparse: reading them would take 5.2 GB.
    path = tmp_path / "large.tif"
    with rasterio.open(path, "w", driver="GTiff", width=20000, height=20000, count=1,
                       dtype="uint8", nodata=0, tiled=True, sparse_ok=True,
                       transform=rasterio.transform.from_origin(0, 20000, 1, 1)):
        pass
    with pytest.raises(vesculan.Error) as refusal:
        vesculan.read_raster(path, memory_budget=1 << 20)
    assert refusal.value.code == vesculan.ErrorCode.BEYOND_BUDGET
    assert refusal.value.detail == (
        "reading the window 0,0,20000,20000 (400000000 cells of 13 bytes) needs at least "
        "5200000000 bytes (4.84 GiB), beyond its memory budget of 1048576 bytes (0.00 GiB)")
    # A window within the budget is read: its cells are all no data.
    with pytest.raises(ValueError, match="no cell holds data"):
        vesculan.read_raster(path, window=(5, 5, 4, 3), memory_budget=156)


@pytest.mark.parametrize("nodata", [[float("nan")], float("nan"), [np.nan, 7]])
def test_not_a_number_is_a_no_data_value_of_a_float_raster(tmp_path, nodata):
    values = np.array([[1, np.nan, 2], [np.nan, 3, 1]], dtype=np.float32)
    path = tmp_path / "float.tif"
    write_geotiff(path, values, nodata=None)
    raster = vesculan.read_raster(path, nodata=nodata)
    np.testing.assert_array_equal(raster.cells, [[1, 0, 2], [0, 3, 1]])


def test_the_raster_librarys_messages_are_inside_the_error_and_not_printed(tmp_path, capfd):
    path = tmp_path / "cut.tif"
    write_geotiff(path, np.ones((200, 300), dtype=np.uint8), nodata=0)
    with open(path, "r+b") as raster:
        raster.truncate(2000)
    with pytest.raises(OSError, match=r"cannot read the cells of band 1 of '.*cut.tif': .*TIFF"):
        vesculan.read_raster(path)
    assert capfd.readouterr().err == ""
