"""Transiograms of a numpy array: the arguments, the call and the result object."""

import numbers
import operator
import os

import numpy as np

from . import _core
from . import _figure
from . import _tidy
from ._errors import Error, ErrorCode
from ._progress import TerminalProgress
from . import _spatial

_LARGEST_WIDTH = 100
# The largest numbers the library's calls take: a C int, a size in bytes, a cell's code.
_LARGEST_INT = _core.LARGEST_INT
_LARGEST_SIZE = 2 ** 64 - 1
_CODE_RANGE = (-2 ** 63, 2 ** 63 - 1)


class Transiograms:
    """Experimental transiograms of one grid, as numpy arrays that own their memory.

    Without directions the arrays are indexed ``[from - 1, to - 1, lag - 1]``; with
    directions a leading axis runs over them in the order given.

    Attributes:
        probabilities: float64, (K, K, L) or (D, K, K, L): pairs / from_pairs, NaN exactly
            where from_pairs is 0.
        pairs: int64, same shape: the pairs of cells of the from- and to-class in the lag.
        from_pairs: int64, (K, L) or (D, K, L): pairs summed over the to-classes.
        lag_centres: int64, (L,): the lag centres as the result files print them,
            lag * width - width // 2.
        mean_distances: float64, (L,) or (D, L): the mean distance of the lag's pairs in
            cell widths, NaN where the lag holds no pair.
        proportions: float64, (K,): the cells of each class over the valid cells.
        class_cells: int64, (K,): the cells of each class.
        valid_cells: the cells that hold data.
        classes: int64, (K,): the class codes 1..K.
        width: the lag width in cell widths.
        directions: None without directions, else a tuple of (azimuth, tolerance) pairs in
            degrees, the azimuth brought into [0, 360).
        cell_size: map units per cell width where the count was given the same spacing on
            every axis (the result is then in cells, and the tables and figures give their
            distances in map units by it unless told another cell size), else None.
    """

    def __init__(self, estimate, directional, cell_size=None):
        self._estimate = estimate
        self.cell_size = None if cell_size is None else float(cell_size)
        arrays = estimate.arrays(with_direction_axis=directional)
        self._directions = tuple((float(a), float(t)) for a, t in arrays["directions"])
        self._shapes = tuple(tuple(shape) for shape in arrays["direction_shapes"])
        self.in_map_units = bool(arrays["in_map_units"])
        spatial = any(shape[0] != "sector" for shape in self._shapes)
        self.directions = ((tuple(_spatial.public_direction(s) for s in self._shapes)
                            if spatial else self._directions) if directional else None)
        self.pairs = arrays["pairs"]
        self.from_pairs = arrays["from_pairs"]
        self.probabilities = arrays["probabilities"]
        self.mean_distances = arrays["mean_distances"]
        whole_width = int(arrays["width"]) > 0
        self.lag_centres = (arrays["lag_centres"] if whole_width and not self.in_map_units
                            else arrays["lag_centre_distances"])
        self.proportions = arrays["proportions"]
        self.class_cells = arrays["class_cells"]
        self.valid_cells = int(arrays["valid_cells"])
        self.width = (int(arrays["width"]) if whole_width and not self.in_map_units
                      else float(arrays["lag_width"]))
        self.classes = np.arange(1, len(self.proportions) + 1, dtype=np.int64)

    def __reduce__(self):
        # Pickled and copied as the library's counts; the arrays follow from them again.
        return Transiograms, (self._estimate, self.directions is not None, self.cell_size)

    def __repr__(self):
        return ("<vesculan.Transiograms: %d classes, %d lags of width %s, %s>" %
                (len(self.classes), len(self.lag_centres), self.width,
                 "omnidirectional" if self.directions is None
                 else "%d directions" % len(self.directions)))

    def _directional(self, name):
        """An array with the direction axis, also for a result without directions."""
        array = getattr(self, name)
        return array if self.directions is not None else array[np.newaxis]

    def _direction_list(self):
        return self._directions

    def _label_size(self, cell_size):
        """The cell size that labels outputs in map units: the one given, else the count's."""
        if cell_size is not None:
            return float(cell_size)
        return None if self.in_map_units else self.cell_size

    def to_csv(self, path, cell_size=None):
        """Writes the tidy CSV table to ``path``: the header
        ``direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p`` and
        one line for every direction, from-class, to-class and lag, in that order, ending in
        LF. ``direction`` is ``omni`` for the whole circle (tolerance empty), else the
        azimuth (for 3-D input ``azimuth/dip``, ``vertical`` or ``horizontal``); ``h`` the
        lag centre; ``distance`` the mean distance times ``cell_size`` (default: the result's
        own ``cell_size``; empty without one), for a result in map units the mean distance
        itself; ``p`` is empty where the from-class has no pairs, the distances
        where the lag holds none. Reals are written in the shortest form that reads back as
        the same double. The file replaces an existing one only when complete. Raises
        vesculan.Error when it cannot be written."""
        self._estimate.write_tidy_csv(path, self._label_size(cell_size))

    def to_dataframe(self, cell_size=None):
        """The tidy table of ``to_csv`` as a pandas DataFrame (empty fields are NaN;
        ``direction`` holds ``"omni"`` or the azimuth). Raises ImportError without pandas."""
        try:
            import pandas
        except ImportError as missing:
            raise ImportError("to_dataframe needs pandas (Debian package python3-pandas)") \
                from missing
        columns = _tidy.tidy_columns(self, self._label_size(cell_size))
        return pandas.DataFrame({name: columns[name] for name in _tidy.COLUMNS})

    def to_svg(self, path, *, classes=None, fits=None, y_range="unit", title=None,
               cell_size=None):
        """Draws the transiograms as an SVG figure: one panel per class pair, the estimates
        of each direction as markers at the mean distance of each lag's pairs (hollow where
        fewer than 30 pairs start in the from-class; none past 40 lags) joined by a light
        line, each fitted model as a solid curve from h = 0, the proportions as dashed lines.

        classes: the class codes to draw, in order (default: all); fits: a FittedModel or a
        list of them (result.fit, result.fit_all); y_range: "unit" (0 to 1 in every panel)
        or "column" (one range per column, so transiograms into rare classes can be read);
        title: the first title line; cell_size: map units per cell width, to label the
        distances in map units. The figure is written as every output is (an existing file
        replaced only when complete); a failure raises OSError naming ``path``."""
        request = _figure.figure_request(classes, fits, y_range, title,
                                         self._label_size(cell_size))
        document = self._estimate.render_figure(request)
        _core.write_file(os.fspath(path), document.encode("utf-8"))

    def _repr_svg_(self):
        """The figure inline in a notebook (Jupyter shows SVG representations)."""
        return self._estimate.render_figure(
            _figure.figure_request(cell_size=self._label_size(None)))

    def figure_model(self, *, classes=None, fits=None, y_range="unit", title=None,
                     cell_size=None, direction=None):
        """The figure model the library draws: a dict of its texts, colours, and for every
        series and model curve (n, n, points) arrays of distances in the axis's units and
        probabilities (NaN where a lag has no pairs). direction: draw that direction only."""
        request = _figure.figure_request(classes, fits, y_range, title,
                                         self._label_size(cell_size), direction)
        return self._estimate.figure_model(request)

    def plot(self, classes=None, fits=None, y_range="unit", figsize=None):
        """Draws the panels of to_svg with matplotlib (Debian python3-matplotlib) and returns
        the matplotlib.figure.Figure; the points, curves, texts and colours are the library's
        figure model's."""
        return _figure.draw_figure(self.figure_model(classes=classes, fits=fits,
                                                     y_range=y_range), figsize)

    def write_result_files(self, folder):
        """Writes the console program's result files ``VesculanOmni_1.txt`` .. into
        ``folder``, byte for byte as ``vesculan-omni`` writes them for the same grid and
        width (omnidirectional results of at most 35 classes and 3000 lags, counted with
        every lag: ``max_lag="all"``). Raises vesculan.Error, for example when the folder
        does not exist or the result holds other lags than every lag of its map."""
        self._estimate.write_result_files(folder)

    def count_arrays(self):
        """The counts behind the result as a dict of plain values and 1-D numpy arrays:
        class_count, lag_count, width, directions (a list of (azimuth, tolerance)),
        directional, pairs [direction][from][to][lag], distance_sums [direction][lag],
        lag_pairs [direction][lag], class_cells, valid_cells. from_count_arrays makes the
        same result back, so counts can travel between processes."""
        counts = self._estimate.count_arrays()
        counts["directional"] = self.directions is not None
        return counts

    @classmethod
    def from_count_arrays(cls, counts):
        """The result made from a dict of count_arrays()."""
        plain = {key: value for key, value in counts.items() if key != "directional"}
        return cls(_core.Estimate.from_count_arrays(plain),
                   directional=bool(counts.get("directional", False)))

    def merged(self, other):
        """The result with the counts of other (a result of another part of the same map,
        counted with the same classes, width, lags and directions) added; raises
        vesculan.Error 6612 for any other."""
        return Transiograms(self._estimate.merged(other._estimate),
                            directional=self.directions is not None, cell_size=self.cell_size)

    def fit(self, model="markov", direction=0, *, max_lag=None, fix_proportions=False):
        """Fits a transiogram model to one direction (its index, 0 without directions),
        weighting each lag's estimate by the pairs behind it.

        model: "markov" (the continuous-lag Markov chain T(h) = exp(R h)) or one of the basic
        models "exponential", "spherical", "gaussian" (one practical range per class pair,
        sills at the class proportions). fix_proportions (Markov chain only) constrains R so
        that its stationary vector is the observed proportions.

        Returns a FittedModel; raises vesculan.Error when no lag has pairs to fit, ValueError
        for an unknown model."""
        direction = _integer("direction", direction, 0, len(self._directions) - 1)
        if max_lag is not None:
            max_lag = _integer("max_lag", max_lag, 1, len(self.lag_centres))
        if model == "markov":
            fitted = self._estimate.fit_markov(direction, max_lag, bool(fix_proportions))
        elif model in ("exponential", "spherical", "gaussian"):
            if fix_proportions:
                raise ValueError("fix_proportions applies to the Markov chain model only")
            fitted = self._estimate.fit_basic(model, direction, max_lag)
        else:
            raise ValueError("model must be 'markov', 'exponential', 'spherical' or 'gaussian',"
                             " not %r" % (model,))
        return FittedModel(model, direction, fitted)

    def fit_all(self, model="markov", *, max_lag=None):
        """Fits a transiogram model to every direction, as ``fit`` fits one: a list of
        FittedModel in the order of the directions. With two or more directions the Markov
        chains are held to the observed proportions (their stationary vector), so that they
        share one proportion vector and form one model of the map.

        Raises vesculan.Error when a direction has no lag with pairs to fit, ValueError for
        an unknown model."""
        if max_lag is not None:
            max_lag = _integer("max_lag", max_lag, 1, len(self.lag_centres))
        if model == "markov":
            fitted = self._estimate.fit_markov_each(max_lag, False)
        elif model in ("exponential", "spherical", "gaussian"):
            fitted = self._estimate.fit_basic_each(model, max_lag)
        else:
            raise ValueError("model must be 'markov', 'exponential', 'spherical' or 'gaussian',"
                             " not %r" % (model,))
        return [FittedModel(model, direction, each) for direction, each in enumerate(fitted)]

    def summary(self, fits=None, *, names=None):
        """The classes as a pandas DataFrame, one row per class: ``code``, ``name`` (from
        ``names``, a sequence of the classes' names in code order; "" without one),
        ``cells``, ``proportion``, and with Markov chain fits a column
        ``mean_length <label>`` per direction (cell widths; the label as in the tidy
        table's direction column: ``omni`` or the azimuth).

        fits: None; "markov" to fit the chains first (``fit_all("markov")``); or the list
        ``fit_all("markov")`` returned, one Markov chain per direction. Raises ValueError for
        fits of other models or of another number of directions, ImportError without
        pandas."""
        try:
            import pandas
        except ImportError as missing:
            raise ImportError("summary needs pandas (Debian package python3-pandas)") \
                from missing
        if isinstance(fits, str):
            if fits != "markov":
                raise ValueError("mean lengths are a Markov chain's: fits must be 'markov' or "
                                 "the list fit_all('markov') returns, not %r" % (fits,))
            fits = self.fit_all("markov")
        chains = []
        if fits is not None:
            fits = list(fits)
            if len(fits) != len(self._directions) or any(
                    not isinstance(fit, FittedModel) or fit.model != "markov" for fit in fits):
                raise ValueError("fits must be one Markov chain per direction (%d), as "
                                 "fit_all('markov') returns them" % len(self._directions))
            chains = [fit._fitted for fit in fits]
        class_names = [] if names is None else ["" if name is None else str(name)
                                                for name in names]
        values = self._estimate.class_summary(class_names, chains)
        rows = values["rows"]
        columns = {
            "code": [row["code"] for row in rows],
            "name": [row["name"] for row in rows],
            "cells": [row["cells"] for row in rows],
            "proportion": [row["proportion"] for row in rows],
        }
        for index, label in enumerate(values["directions"]):
            columns["mean_length " + label] = [row["mean_lengths"][index] for row in rows]
        return pandas.DataFrame(columns)


class FittedModel:
    """A transiogram model fitted to one direction of a result. Lags h in cell widths.

    Attributes:
        model: "markov", "exponential", "spherical" or "gaussian".
        direction: the direction's index.
        error: the weighted squared misfit at the optimum.
        pair_errors: float64, (K, K): its share per class pair.
        Markov chain only: rate_matrix (K, K, per cell width), mean_lengths (K,),
            embedded (K, K, zero on the diagonal), proportions (K,, the stationary vector).
        Basic models only: ranges (K, K, NaN for each row's closing entry),
            leaves_unit_interval (K, K, where the row closure leaves [0, 1]) and at_bound
            (K, K, where the range stopped at the shortest or longest range searched: the
            data do not settle it).
    """

    def __init__(self, model, direction, fitted):
        self.model = model
        self.direction = direction
        self._fitted = fitted
        self.error = float(fitted.error)
        self.pair_errors = fitted.pair_errors
        if model == "markov":
            self.rate_matrix = fitted.rate_matrix
            self.mean_lengths = fitted.mean_lengths
            self.embedded = fitted.embedded
            self.proportions = fitted.proportions
        else:
            self.ranges = fitted.ranges
            self.leaves_unit_interval = fitted.leaves_unit_interval.astype(bool)
            self.at_bound = fitted.at_bound.astype(bool)

    def __reduce__(self):
        return FittedModel, (self.model, self.direction, self._fitted)

    def predict(self, h):
        """The model's transition probabilities at lag distance h (cell widths): a (K, K)
        array for a number, (len(h), K, K) for a sequence."""
        if np.ndim(h) == 0:
            return self._fitted.matrix_at(float(h))
        return np.stack([self._fitted.matrix_at(float(value)) for value in np.asarray(h)])

    def __repr__(self):
        return "<vesculan.FittedModel %s, direction %d, error %g>" % (
            self.model, self.direction, self.error)


def _progress_callback(progress):
    """The callback progress asks for: itself when callable, a terminal display for True,
    none for False (or None); TypeError for anything else."""
    if callable(progress):
        return progress
    if progress is None or isinstance(progress, (bool, np.bool_)):
        return TerminalProgress() if progress else None
    raise TypeError("progress must be True (the share counted on standard error), False or a "
                    "callable taking the share done (0 to 1), not %r" % (progress,))


def _count(progress, call):
    """Runs call(callback) with the progress callback progress asks for (see
    _progress_callback); the library's argument refusals become ValueError."""
    callback = _progress_callback(progress)
    display = callback if isinstance(callback, TerminalProgress) else None
    try:
        return call(callback)
    except Error as failure:
        if failure.code == ErrorCode.ARGUMENT_OUT_OF_RANGE:
            raise ValueError(failure.detail or str(failure)) from failure
        raise
    finally:
        if display is not None:
            display.finish()


def _integer(name, value, smallest, largest=_LARGEST_INT, others=""):
    """value as an int from smallest to largest (by default the largest the library's calls
    take); ValueError naming the argument and what it may be (others: the values it may be
    besides these numbers, as words) for anything else."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (numbers.Integral,
                                                                      np.integer)):
        raise ValueError("%s must be an integer%s, not %r" % (name, others, value))
    value = operator.index(value)
    if value < smallest or value > largest:
        raise ValueError("%s of %d: it must be %d to %d%s" % (name, value, smallest, largest,
                                                              others))
    return value


def _thread_count(threads):
    """The threads argument as the library takes it: 0 for every core."""
    if threads is None:
        return 0
    return _integer("threads", threads, 1, others=", or None for every core")


def _memory_budget(memory_budget):
    """The memory_budget argument as the library takes it: 0 for its default."""
    if memory_budget is None:
        return 0
    return _integer("memory_budget", memory_budget, 1, _LARGEST_SIZE,
                    others=", or None for the library's default")


def _cell_array(cells):
    """The cells as an array without copying, and the mask of a masked array (or None)."""
    mask = None
    if np.ma.isMaskedArray(cells):
        if np.ma.getmask(cells) is not np.ma.nomask:
            mask = np.ma.getmaskarray(cells)
        cells = np.ma.getdata(cells)
    cells = np.asarray(cells)
    if cells.ndim != 2:
        raise ValueError("cells must be a 2-D array (rows, columns), not %d-D with shape %s"
                         % (cells.ndim, cells.shape))
    if cells.dtype.kind not in "iu":
        hint = (" (whole-numbered values can be converted with cells.astype(int))"
                if cells.dtype.kind == "f" else "")
        raise ValueError("cells must hold integer class codes, not %s%s" % (cells.dtype, hint))
    if not cells.dtype.isnative:
        cells = cells.astype(cells.dtype.newbyteorder("="))
    return cells, mask


def _no_data_values(nodata):
    if nodata is None:
        return []
    if isinstance(nodata, (numbers.Integral, np.integer)):
        nodata = [nodata]
    if isinstance(nodata, (numbers.Number, str, bytes)) or not hasattr(nodata, "__iter__"):
        raise TypeError("nodata must be an integer class code or a sequence of them (or None), "
                        "not %r" % (nodata,))
    values = []
    for value in nodata:
        if isinstance(value, (bool, np.bool_)) or not isinstance(value, (numbers.Integral,
                                                                          np.integer)):
            raise ValueError("nodata values must be integers, not %r" % (value,))
        values.append(_integer("nodata value", value, *_CODE_RANGE))
    return values


def _direction_sectors(directions, tolerance):
    if directions is None:
        return []
    if isinstance(directions, numbers.Real):
        directions = [directions]
    sectors = []
    for entry in directions:
        if isinstance(entry, numbers.Real):
            azimuth, width = entry, tolerance
        else:
            try:
                azimuth, width = entry
            except (TypeError, ValueError):
                raise ValueError("a direction is an azimuth or an (azimuth, tolerance) pair, "
                                 "not %r" % (entry,)) from None
        sectors.append((float(azimuth), float(width)))
    if not sectors:
        raise ValueError("directions must name at least one direction (or be None)")
    return sectors


def _grid_shape(shape):
    """(rows, columns) of a shape argument, each a whole number from 1."""
    try:
        rows, columns = shape
        return _integer("rows", rows, 1), _integer("columns", columns, 1)
    except (TypeError, ValueError) as wrong:
        raise ValueError("shape must be (rows, columns) of whole numbers from 1 to %d, not %r"
                         % (_LARGEST_INT, shape)) from wrong


def default_max_lag(shape, width=1):
    """The lags reported by default for a grid of shape (rows, columns): the largest lag
    whose centre lies at most half the distance between the first and the last cell centre
    along the shorter side (the longer side for one row or one column), at least 1; beyond
    it a lag's pairs come from the map's edges only (vesculan::defaultMaxLag)."""
    rows, columns = _grid_shape(shape)
    return _core.default_max_lag(columns, rows, _integer("width", width, 1, _LARGEST_WIDTH))


def console_lag_count(shape, width=1):
    """Every lag of a grid of shape (rows, columns): the distance between the first and the
    last cell centre over the width, rounded; the console program's lag count
    (vesculan::consoleLagCount)."""
    rows, columns = _grid_shape(shape)
    return _core.console_lag_count(columns, rows, _integer("width", width, 1, _LARGEST_WIDTH))


def _reported_lags(max_lag, shape, width):
    """The max_lag argument as the lags to count: None for every lag ("all"), else a
    number (the default's for None)."""
    if isinstance(max_lag, str) and max_lag == "all":
        return None
    if max_lag is None:
        # An empty grid is refused by the count itself, with what is wrong with it.
        return default_max_lag(shape, width) if min(shape) >= 1 else None
    return _integer("max_lag", max_lag, 1, others=', None or "all"')


def transiograms(cells, width=1, *, spacing=None, class_count=None, nodata=(0, -9999),
                 max_lag=None, directions=None, tolerance=22.5, threads=None, progress=False,
                 memory_budget=None):
    """Counts the experimental transiograms of a categorical grid.

    Args:
        cells: a 2-D integer numpy array of class codes, rows first, the first row north
            (any integer dtype, any memory order), or a masked array whose mask marks cells
            without data. A 3-D array (layers, rows, columns), layer 0 the top, is a voxel
            model: max_lag is then required and directions are 3-D (see
            point_transiograms); codes above class_count are valid but not reported.
        spacing: the cell size per axis, a number or one value per axis in the array's
            axis order ((dz, dy, dx), (dy, dx)). Where it differs between axes, distances,
            width and lag centres are in map units (width may then be any number above 0);
            where it is the same (the default), in cells, and a spacing given labels the
            outputs in map units (Transiograms.cell_size).
        width: the lag width in cell widths, 1 to 100: lag L holds the pairs at
            distances d with L - 0.99 <= d / width < L + 0.01.
        class_count: the number of classes K; the codes are 1..K. Default: the largest code
            present. A code below 1 that is no no-data value, or above class_count, raises
            ValueError naming the code and its (row, column).
        nodata: the values that mark cells without data (an integer or a sequence).
        max_lag: report lags 1..max_lag, at most the lag of the farthest pair of valid
            cells (that of the diagonal of their bounding box; beyond it ValueError names
            that lag); None (the default): the lags up to half the grid's
            shorter side, as the command vesculan reports them (default_max_lag); "all": every
            lag the grid holds, the console program's lag count (the grid's diagonal over the
            width, rounded), which write_result_files needs.
        directions: None for the omnidirectional transiograms, else a sequence of azimuths
            in degrees clockwise from north (towards the first row), each the sector
            [azimuth - tolerance, azimuth + tolerance) of the offset from the first cell of a
            pair to the second; an entry may be an (azimuth, tolerance) pair of its own. A
            tolerance of 180 is the whole circle, so the omnidirectional result can be one
            of the directions.
        tolerance: the half-width of each direction's sector in degrees: above 0 and at
            most 90, or 180.
        threads: the cores to count on; None uses every core the process may use.
        progress: True shows the share counted on standard error when it is a terminal; a
            callable is called with the share done (0 to 1) instead.
        memory_budget: None for the library's default, else the bytes the count may use;
            within it the count trades speed for memory, and a count that cannot fit raises
            vesculan.Error (code 6608).

    Returns:
        Transiograms; with directions every array has a leading direction axis.

    Raises:
        ValueError for arguments and cells that cannot be counted, vesculan.Error for a
        library failure (such as a job beyond the memory budget), KeyboardInterrupt when
        Ctrl-C stops the count (within about a second). The GIL is released while counting.
    """
    dimensions = np.ndim(cells)
    if dimensions == 3 or (dimensions == 2 and spacing is not None and
                           len(set(_spatial.spacing_of(spacing, 2)[1:])) > 1):
        return _spaced_transiograms(cells, width, dimensions, spacing=spacing,
                                    class_count=class_count, nodata=nodata, max_lag=max_lag,
                                    directions=directions, tolerance=tolerance,
                                    threads=threads, progress=progress)
    array, mask = _cell_array(cells)
    width = _integer("width", width, 1, _LARGEST_WIDTH)
    if class_count is not None:
        class_count = _integer("class_count", class_count, 1, _core.LARGEST_CLASS_COUNT)
    max_lag_given = max_lag is not None and not isinstance(max_lag, str)
    max_lag = _reported_lags(max_lag, array.shape, width)
    thread_count = _thread_count(threads)
    sectors = _direction_sectors(directions, tolerance)
    budget = _memory_budget(memory_budget)
    estimate = _count(progress, lambda callback: _core.estimate(
        array, mask, _no_data_values(nodata), class_count, width, max_lag, sectors,
        thread_count, callback, budget, max_lag_given))
    # Square cells: the count is in cells, and the spacing labels the outputs in map units.
    cell_size = None if spacing is None else _spatial.spacing_of(spacing, 2)[2]
    return Transiograms(estimate, directional=directions is not None, cell_size=cell_size)


def _real_width(width):
    if isinstance(width, (bool, np.bool_)) or not isinstance(width, numbers.Real) or \
            not np.isfinite(width) or width <= 0:
        raise ValueError("width must be a number above 0, not %r" % (width,))
    return float(width)


def _spaced_transiograms(cells, width, dimensions, *, spacing, class_count, nodata, max_lag,
                         directions, tolerance, threads, progress):
    """3-D grids and 2-D grids of rectangular cells."""
    if max_lag is None and dimensions == 3:
        raise ValueError("max_lag is required for a 3-D grid")
    if dimensions == 2 and max_lag is None:
        max_lag = default_max_lag(np.shape(cells), 1)
    max_lag = _integer("max_lag", max_lag, 1)
    if class_count is not None:
        class_count = _integer("class_count", class_count, 1)
    codes, class_count = _spatial.coded(cells, _no_data_values(nodata), class_count, "cells")
    shapes = (_spatial.direction_shapes(directions, tolerance) if dimensions == 3 else
              [("sector", a, 0.0, t) for a, t in _direction_sectors(directions, tolerance)])
    thread_count = 0 if threads is None else _integer("threads", threads, 1)
    steps = _spatial.spacing_of(spacing, dimensions)
    estimate = _count(progress, lambda callback: _core.estimate_spaced(
        codes, class_count, _real_width(width), max_lag, shapes, steps, thread_count,
        callback))
    # The same spacing on every axis: the count is in cells, labelled in map units by it.
    cell_size = (steps[2] if spacing is not None and
                 len(set(steps if dimensions == 3 else steps[1:])) == 1 else None)
    return Transiograms(estimate, directional=directions is not None, cell_size=cell_size)


def point_transiograms(coordinates, classes, width, *, max_lag, directions=None,
                       tolerance=22.5, holes=None, hole_pairs="all", class_count=None,
                       nodata=(0, -9999), threads=None, progress=False):
    """Counts the experimental transiograms of scattered points or boreholes.

    Args:
        coordinates: (n, 2) x, y or (n, 3) x, y, z coordinates (east, north, up) in map
            units.
        classes: (n,) integer class codes; the nodata values mark points without data, codes
            above class_count are valid but not reported.
        width: the lag width in map units, above 0: lag L holds the pairs at distances d
            with L - 0.99 <= d / width < L + 0.01; coinciding points are in no lag.
        max_lag: report lags 1..max_lag (required).
        directions: None for every pair. 2-D points take azimuths and (azimuth, tolerance)
            pairs as vesculan.transiograms; 3-D points vesculan.Direction cones, (azimuth,
            dip) and (azimuth, dip, tolerance) tuples, "vertical" (the cone (0, 90): from a
            sample to the samples below it) and "horizontal" (every pair whose elevation
            angle is at most the tolerance, either way).
        tolerance: the tolerance in degrees of the entries that give none.
        holes: (n,) hole ids (any integers), for hole_pairs.
        hole_pairs: "all" (every pair), "within" (pairs of one hole) or "between" (pairs of
            different holes).
        class_count, nodata, threads, progress: as for vesculan.transiograms.

    Returns:
        Transiograms in map units; counts and mean distances are the same bit for bit for
        any thread count.
    """
    points = np.ascontiguousarray(coordinates, dtype=np.float64)
    if points.ndim != 2 or points.shape[1] not in (2, 3):
        raise ValueError("coordinates must be an (n, 2) or (n, 3) array, not shape %s"
                         % (points.shape,))
    if class_count is not None:
        class_count = _integer("class_count", class_count, 1)
    codes, class_count = _spatial.coded(classes, _no_data_values(nodata), class_count,
                                        "classes")
    if codes.shape != (points.shape[0],):
        raise ValueError("classes must hold one code per point (%d), not shape %s"
                         % (points.shape[0], codes.shape))
    hole_ids = None
    if holes is not None:
        hole_ids = np.ascontiguousarray(holes)
        if hole_ids.dtype.kind not in "iu":
            _, hole_ids = np.unique(hole_ids, return_inverse=True)
        hole_ids = np.ascontiguousarray(hole_ids, dtype=np.int64).reshape(-1)
        if hole_ids.shape != (points.shape[0],):
            raise ValueError("holes must hold one id per point")
    max_lag = _integer("max_lag", max_lag, 1)
    shapes = (_spatial.direction_shapes(directions, tolerance) if points.shape[1] == 3 else
              [("sector", a, 0.0, t) for a, t in _direction_sectors(directions, tolerance)])
    thread_count = 0 if threads is None else _integer("threads", threads, 1)
    estimate = _count(progress, lambda callback: _core.estimate_points(
        points, codes, hole_ids, class_count, _real_width(width), max_lag, shapes,
        str(hole_pairs), thread_count, callback))
    return Transiograms(estimate, directional=directions is not None)


def tile_halo(max_lag, width=1):
    """The rows and columns a tile's block reaches beyond the tile to the south and the
    east: the largest row or column offset of a pair in lags 1..max_lag."""
    width = _integer("width", width, 1, _LARGEST_WIDTH)
    max_lag = _integer("max_lag", max_lag, 1)
    return _core.tile_halo(width, max_lag)


def tile_transiograms(block, tile_shape, width=1, *, max_lag, class_count, nodata=(0, -9999),
                      directions=None, tolerance=22.5, threads=None, memory_budget=None):
    """Counts one tile of a map too large for one count, in its block: the tile at the
    block's top left and tile_halo(max_lag, width) rows and columns of the map beyond it to
    the south and the east (fewer where the map ends).

    The result holds the pairs whose bounding box has its north-west corner in the tile, and
    the tile's class cells and valid cells; the results of the tiles of a map, added with
    Transiograms.merged, are the whole map's count for count.

    Args:
        block: a 2-D integer array or a masked array, as cells of vesculan.transiograms.
        tile_shape: (rows, columns) of the tile.
        width, nodata, directions, tolerance, threads, memory_budget: as for
            vesculan.transiograms.
        max_lag: the lags counted, 1..max_lag (required: the lags cannot follow from a block).
        class_count: K, the same for every tile of the map.

    Returns:
        Transiograms.
    """
    array, mask = _cell_array(block)
    width = _integer("width", width, 1, _LARGEST_WIDTH)
    max_lag = _integer("max_lag", max_lag, 1)
    class_count = _integer("class_count", class_count, 1, _core.LARGEST_CLASS_COUNT)
    try:
        tile_rows, tile_columns = (_integer("tile_shape", value, 1, _core.LARGEST_GRID_SIDE)
                                   for value in tile_shape)
    except (TypeError, ValueError) as wrong:
        raise ValueError("tile_shape must be (rows, columns) of whole numbers from 1 to %d, not %r"
                         % (_core.LARGEST_GRID_SIDE, tile_shape)) from wrong
    thread_count = _thread_count(threads)
    budget = _memory_budget(memory_budget)
    sectors = _direction_sectors(directions, tolerance)
    estimate = _count(False, lambda _: _core.estimate_tile(
        array, mask, _no_data_values(nodata), class_count, tile_rows, tile_columns, width,
        max_lag, sectors, thread_count, budget))
    return Transiograms(estimate, directional=directions is not None)


class LagMap:
    """The lag map (transiogram surface) of one grid, as numpy arrays that own their memory,
    indexed ``[from - 1, to - 1, dr + M, dc + M]``: dc = column of the second cell less that
    of the first (east positive), dr = row of the second less that of the first (south
    positive), M the largest offset. Offset (0, 0) holds no pair.

    Attributes:
        pairs: int64, (K, K, 2M + 1, 2M + 1).
        from_pairs: int64, (K, 2M + 1, 2M + 1): pairs summed over the to-classes.
        probabilities: float64, like pairs: pairs / from_pairs, NaN where from_pairs is 0.
        max_offset: M.
        classes: int64, (K,): the class codes 1..K.
    """

    def __init__(self, counted):
        self._counted = counted
        arrays = counted.arrays()
        self.pairs = arrays["pairs"]
        self.from_pairs = arrays["from_pairs"]
        self.probabilities = arrays["probabilities"]
        self.max_offset = int(arrays["max_offset"])
        self.classes = np.arange(1, self.pairs.shape[0] + 1, dtype=np.int64)

    def __reduce__(self):
        return LagMap, (self._counted,)

    def __repr__(self):
        return "<vesculan.LagMap: %d classes, offsets up to %d>" % (len(self.classes),
                                                                    self.max_offset)

    def to_csv(self, path):
        """Writes the tidy table ``from,to,dr,dc,pairs,from_pairs,p``: one line for every
        from-class, to-class, dr and dc in that order, (0, 0) left out, ``p`` empty where
        there are no pairs; the file replaces an existing one only when complete."""
        self._counted.write_csv(path)


def lag_map(cells, max_offset, *, class_count=None, nodata=(0, -9999), threads=None,
            progress=False, memory_budget=None):
    """Counts the lag map of a categorical grid: for every offset (dc, dr) with |dc| and |dr|
    at most max_offset, the pairs of valid cells at that offset by class pair.

    Args:
        cells, class_count, nodata, threads, progress: as for vesculan.transiograms.
        max_offset: the largest column and row offset, 1 or more.
        memory_budget: None for the library's default (half the machine's memory), else the
            bytes the count may use. The counts alone take (K * K + K) * (2M + 1)^2 * 8
            bytes; a map beyond the budget raises vesculan.Error (code 6608) with both
            figures before any of it is allocated. (The arrays of the LagMap returned are a
            copy of the counts, and its probabilities as many bytes again.)

    Returns:
        LagMap.

    Raises:
        ValueError for arguments and cells that cannot be counted, vesculan.Error for a
        library failure, KeyboardInterrupt when Ctrl-C stops the count.
    """
    array, mask = _cell_array(cells)
    max_offset = _integer("max_offset", max_offset, 1, _core.LARGEST_GRID_SIDE)
    if class_count is not None:
        class_count = _integer("class_count", class_count, 1, _core.LARGEST_CLASS_COUNT)
    thread_count = _thread_count(threads)
    budget = _memory_budget(memory_budget)
    counted = _count(progress, lambda callback: _core.lag_map(
        array, mask, _no_data_values(nodata), class_count, max_offset, thread_count, callback,
        budget))
    return LagMap(counted)


def read_sample_file(path):
    """Reads a grid in the free-form sample layout (``sampledata.txt``) and returns
    ``(cells, class_count)``: an int32 array (rows, columns), the first row first, holding
    the codes as the file gives them (0 and -9999 for no data), and the class count of the
    file's class range. Raises vesculan.Error when the file cannot be read."""
    return _core.read_sample_file(path)
