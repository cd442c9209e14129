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
