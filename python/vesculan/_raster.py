"""One band of a GIS raster as class codes, by the rules of ``vesculan-omni-import``."""

import collections
import numbers

import numpy as np

LARGEST_CLASS_COUNT = 255
# Values that all lie in 1..35 (the console program's class codes) are kept as codes, as
# vesculan-omni-import keeps them; land-cover codes such as 11, 21, 41 are renumbered.
LARGEST_KEPT_CODE = 35
LARGEST_SIDE = 32768

Raster = collections.namedtuple("Raster", [
    "cells", "class_count", "codes", "values", "names", "cell_counts", "cell_size",
    "resolution", "crs", "transform"])
Raster.__doc__ = """A raster band as class codes.

Fields:
    cells: int32 array (rows, columns), the raster's top row first; 0 marks no data.
    class_count: K, the codes run from 1 to K.
    codes: int64 array of the codes present, rising.
    values: the raster value of each code present (int64 array).
    names: the category name of each code present, or None where the raster names none.
    cell_counts: int64 array, the cells of each code present.
    cell_size: the width of a cell in the raster's units (the column spacing).
    resolution: (column spacing, row spacing).
    crs: the raster's coordinate reference system (rasterio CRS, or None).
    transform: the window's affine transform.
"""


def _open_raster(path):
    try:
        import rasterio
    except ImportError as missing:
        raise ImportError("read_raster needs rasterio (Debian package python3-rasterio)") \
            from missing
    return rasterio, rasterio.open(path)


def _category_names(path, band):
    """The band's category names by raster value, through GDAL's Python bindings where they
    are installed (rasterio does not read them); empty otherwise."""
    try:
        from osgeo import gdal
    except ImportError:
        return []
    dataset = gdal.Open(str(path))
    if dataset is None:
        return []
    return list(dataset.GetRasterBand(band).GetCategoryNames() or [])


def _position_text(window_column, window_row, index, columns):
    row, column = divmod(int(index), columns)
    return "raster column %d, row %d" % (window_column + column, window_row + row)


def read_raster(path, band=1, window=None, nodata=None):
    """Reads one band of a raster (any format rasterio opens) as class codes.

    The codes follow ``vesculan-omni-import``: when every value with data is an integer from
    1 to 35 the values are the codes as they stand; otherwise the distinct values are
    numbered 1 to K in rising order. The band's no-data value, masked cells and the values
    of ``nodata`` (a number or a sequence) become no data (0). Values that are not integers,
    more than 255 distinct values, a window without data or a side above 32768 raise
    ValueError.

    Args:
        path: the raster file.
        band: the band, from 1.
        window: None for the whole raster, else (column, row, width, height): the offsets of
            the part's top-left cell from the raster's, counted from 0, and its size.
        nodata: further values that mark no data.

    Returns:
        Raster (a namedtuple): cells, class_count, codes, values, names, cell_counts,
        cell_size, resolution, crs, transform.
    """
    rasterio, dataset = _open_raster(path)
    with dataset:
        if not 1 <= band <= dataset.count:
            raise ValueError("band %d: the raster has bands 1 to %d" % (band, dataset.count))
        if window is None:
            column, row, width, height = 0, 0, dataset.width, dataset.height
        else:
            column, row, width, height = (int(v) for v in window)
            if (column < 0 or row < 0 or width < 1 or height < 1 or
                    column + width > dataset.width or row + height > dataset.height):
                raise ValueError("the window %s does not lie within the raster of %d x %d cells"
                                 % (tuple(window), dataset.width, dataset.height))
        if width > LARGEST_SIDE or height > LARGEST_SIDE:
            raise ValueError("a part of %d x %d cells: each side must be at most %d (choose a "
                             "window)" % (width, height, LARGEST_SIDE))
        part = rasterio.windows.Window(column, row, width, height)
        data = dataset.read(band, window=part, masked=True)
        resolution = tuple(float(v) for v in dataset.res)
        crs = dataset.crs
        transform = dataset.window_transform(part)
    names_by_value = _category_names(path, band)

    values = np.ma.getdata(data)
    no_data = np.ma.getmaskarray(data).copy()
    if nodata is not None:
        extra = [nodata] if isinstance(nodata, numbers.Real) else list(nodata)
        no_data |= np.isin(values, np.asarray(extra, dtype=values.dtype))
    with_data = values[~no_data]
    if with_data.size == 0:
        raise ValueError("no cell holds data: every cell is no-data or masked")
    if values.dtype.kind == "f":
        bad = ~np.isfinite(with_data) | (with_data != np.trunc(with_data))
        if bad.any():
            index = np.flatnonzero(~no_data.reshape(-1))[np.argmax(bad)]
            raise ValueError("the raster value %r at %s is not an integer; only integer class "
                             "values can be read" % (float(with_data[np.argmax(bad)]),
                                                    _position_text(column, row, index, width)))
    elif values.dtype.kind not in "iu":
        raise ValueError("the band holds %s values; only integer class values can be read"
                         % values.dtype)
    distinct, counts = np.unique(with_data, return_counts=True)
    if len(distinct) > LARGEST_CLASS_COUNT:
        raise ValueError("the raster holds %d distinct values; at most %d classes can be read"
                         % (len(distinct), LARGEST_CLASS_COUNT))
    kept_as_codes = distinct[0] >= 1 and distinct[-1] <= LARGEST_KEPT_CODE
    cells = np.zeros(values.shape, dtype=np.int32)
    if kept_as_codes:
        codes = distinct.astype(np.int64)
        cells[~no_data] = with_data.astype(np.int32)
    else:
        codes = np.arange(1, len(distinct) + 1, dtype=np.int64)
        cells[~no_data] = (np.searchsorted(distinct, with_data) + 1).astype(np.int32)
    raster_values = distinct.astype(np.int64)
    names = []
    for value in raster_values:
        name = names_by_value[value] if 0 <= value < len(names_by_value) else ""
        names.append(name if name else None)
    return Raster(cells=cells, class_count=int(codes[-1]), codes=codes, values=raster_values,
                  names=names, cell_counts=counts.astype(np.int64), cell_size=resolution[0],
                  resolution=resolution, crs=crs, transform=transform)
