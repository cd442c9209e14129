"""One band of a GIS raster as class codes, read by the library's raster component (GDAL)
with the rules of ``vesculan-omni-import``."""

import collections
import numbers

from . import _core
from ._errors import Error, ErrorCode
from ._estimate import _memory_budget

Raster = collections.namedtuple("Raster", [
    "cells", "class_count", "codes", "values", "names", "cell_counts", "cell_size",
    "resolution", "crs", "transform"])
Raster.__doc__ = """A raster band as class codes.

Fields:
    cells: int32 array (rows, columns), the northmost row first and each row west to east,
        whichever way the file stores them; 0 marks no data.
    class_count: K, the codes run from 1 to K.
    codes: int64 array of the codes present, rising.
    values: the raster value of each code present (int64 array).
    names: the category name of each code present, or None where the raster names none.
    cell_counts: int64 array, the cells of each code present.
    cell_size: the width of a cell in the raster's units (the column spacing).
    resolution: (column spacing, row spacing).
    crs: the raster's coordinate reference system (a rasterio CRS where rasterio is
        installed, else its WKT), or None.
    transform: the window's affine transform of the cells as read, so with a positive
        column and a negative row step (an affine.Affine where affine is installed, else its
        six coefficients in GDAL's order), or None without georeferencing.
"""


def _no_data_values(nodata):
    if nodata is None:
        return []
    if isinstance(nodata, numbers.Real):
        return [float(nodata)]
    return [float(value) for value in nodata]


def raster_call(call):
    """call(), with the library's raster failures as OSError (a raster that cannot be read)
    and ValueError (values and arguments that cannot be counted)."""
    try:
        return call()
    except Error as failure:
        text = failure.detail or str(failure)
        if failure.code == ErrorCode.RASTER_UNREADABLE:
            raise OSError(text) from failure
        # Values that cannot be class codes, or a window or band the raster does not have.
        if failure.code in (ErrorCode.RASTER_VALUES_NOT_CLASSES,
                            ErrorCode.ARGUMENT_OUT_OF_RANGE):
            raise ValueError(text) from failure
        raise


def open_band(path, band, nodata):
    """The band as the library opens it; raises OSError when it cannot be read."""
    return raster_call(lambda: _core.RasterBand(str(path), band, _no_data_values(nodata)))


def _crs_of(wkt):
    if not wkt:
        return None
    try:
        import rasterio.crs
    except ImportError:
        return wkt
    return rasterio.crs.CRS.from_wkt(wkt)


def _transform_of(coefficients):
    if coefficients is None:
        return None
    try:
        import affine
    except ImportError:
        return tuple(coefficients)
    return affine.Affine.from_gdal(*coefficients)


def read_raster(path, band=1, window=None, nodata=None, memory_budget=None):
    """Reads one band of a raster (any format GDAL reads) as class codes.

    The codes follow ``vesculan-omni-import``: when every value with data is an integer from
    1 to 35 the values are the codes as they stand; otherwise the distinct values are
    numbered 1 to K in rising order. The band's no-data value, masked cells and the values
    of ``nodata`` (a number or a sequence) become no data (0). Values that are not integers,
    more than 255 distinct values, a window without data or a side above 32768 raise
    ValueError; a raster that cannot be read, a rotated raster and one whose cells are not
    square raise OSError. ``nodata`` may hold NaN for a floating-point raster.

    Args:
        path: the raster file.
        band: the band, from 1.
        window: None for the whole raster, else (column, row, width, height): the offsets of
            the part's top-left cell from the raster's, counted from 0, and its size.
        nodata: further values that mark no data.
        memory_budget: None for the library's default (half the machine's memory, at least
            3.25 GiB), else the bytes reading may take: 13 a cell of the window (its value,
            no-data mark and class code). A larger window raises vesculan.Error (code 6608)
            with both figures before anything is read.

    Returns:
        Raster (a namedtuple): cells, class_count, codes, values, names, cell_counts,
        cell_size, resolution, crs, transform.
    """
    budget = _memory_budget(memory_budget)
    opened = open_band(path, band, nodata)
    part = None if window is None else tuple(int(value) for value in window)
    read = raster_call(lambda: opened.read_classes(part, budget))
    resolution = tuple(float(value) for value in read["resolution"])
    return Raster(cells=read["cells"], class_count=int(read["class_count"]),
                  codes=read["codes"], values=read["values"], names=list(read["names"]),
                  cell_counts=read["cell_counts"], cell_size=resolution[0],
                  resolution=resolution, crs=_crs_of(read["crs_wkt"]),
                  transform=_transform_of(read["transform"]))
