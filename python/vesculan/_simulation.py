"""Realizations of categorical maps from a spatial Markov chain model."""

import numbers
import os

import numpy as np

from . import _core
from ._errors import Error, ErrorCode
from ._estimate import _count

SpatialMarkovModel = _core.SpatialMarkovModel

_UNITS = ("cell", "map_unit")


def _value_errors(call):
    """Runs call(); the library's argument refusals become ValueError."""
    try:
        return call()
    except Error as failure:
        if failure.code == ErrorCode.ARGUMENT_OUT_OF_RANGE:
            raise ValueError(failure.detail or str(failure)) from failure
        raise


def _square(name, matrix):
    array = np.asarray(matrix, dtype=np.float64)
    if array.ndim != 2 or array.shape[0] != array.shape[1] or array.shape[0] < 1:
        raise ValueError("%s must be a square (K, K) matrix, not of shape %s"
                         % (name, array.shape))
    return array.ravel().tolist()


def markov_model(rates, proportions=None, *, unit=None):
    """A spatial Markov chain model.

    Args:
        rates: one (K, K) rate matrix for all directions (isotropic), or a dict with the
            keys "east" and "north" holding one each, and "vertical" for 3-D grids (the
            rates downwards, towards deeper layers; upwards the model takes their adjoint).
            Off-diagonal rates >= 0, rows summing to 0.
        proportions: the class proportions (K,); None: the stationary vector of the
            (east) rates.
        unit: "cell" (rates per cell width, the default) or "map_unit" (per unit of the
            map's coordinates).

    Raises:
        ValueError naming the offending entries of a model that is not valid.
    """
    unit = "cell" if unit is None else unit
    if unit not in _UNITS:
        raise ValueError("unit must be 'cell' or 'map_unit', not %r" % (unit,))
    if isinstance(rates, dict):
        if not {"east", "north"} <= set(rates) <= {"east", "north", "vertical"}:
            raise ValueError("rates must have the keys 'east' and 'north' (and 'vertical'), "
                             "not %s" % sorted(rates))
        axes = [_square("rates[%r]" % axis, rates[axis])
                for axis in ("east", "north", "vertical") if axis in rates]
    else:
        axes = [_square("rates", rates)]
    shares = [] if proportions is None else np.asarray(proportions, np.float64).ravel().tolist()
    return _value_errors(lambda: SpatialMarkovModel(axes, shares, unit))


def _direction_fields(direction):
    """(azimuth or None, name or None, dip) of a direction: an azimuth, a name ("vertical",
    "horizontal"), a vesculan.Direction, an (azimuth, tolerance) pair or a mapping."""
    if isinstance(direction, str):
        return None, direction, 0.0
    if isinstance(direction, numbers.Real) and not isinstance(direction, bool):
        return float(direction), None, 0.0
    if isinstance(direction, dict):
        name = direction.get("kind", direction.get("label"))
        return direction.get("azimuth"), name, float(direction.get("dip", 0.0))
    if isinstance(direction, (tuple, list)) and len(direction) == 2:
        return float(direction[0]), None, 0.0
    azimuth = getattr(direction, "azimuth", None)
    return azimuth, None, float(getattr(direction, "dip", 0.0) or 0.0)


def _axis_and_fit(entry):
    """("east" | "north" | "vertical" | "horizontal" | None, fit, azimuth or None) of one
    entry of fits: a (direction, fit) pair or a fit with an azimuth attribute or a
    direction that names it."""
    if isinstance(entry, tuple) and len(entry) == 2:
        direction, fit = entry
        azimuth, name, dip = _direction_fields(direction)
    elif getattr(entry, "azimuth", None) is not None:
        fit = entry
        azimuth, name, dip = float(entry.azimuth), None, 0.0
    else:
        fit = entry
        direction = getattr(entry, "direction", None)
        # A direction's index says nothing of its axis.
        if isinstance(direction, numbers.Integral):
            direction = None
        azimuth, name, dip = _direction_fields(direction)
    name = None if name is None else str(name).lower()
    if name in ("vertical", "horizontal"):
        return name, fit, None
    if abs(dip - 90.0) < 1e-9:
        return "vertical", fit, None
    if azimuth is None:
        raise ValueError("each fit must name its direction: a fit with an azimuth attribute, "
                         "an (azimuth, fit) pair or a ('vertical', fit) pair")
    azimuth = float(azimuth)
    if abs(dip) >= 1e-9:
        return None, fit, azimuth

    def near(wanted):
        return abs((azimuth - wanted + 180.0) % 360.0 - 180.0) < 1e-9
    return ("east" if near(90.0) else "north" if near(0.0) else None), fit, azimuth


def markov_model_from_fits(fits, *, proportions=None):
    """The spatial model of Markov chains fitted along several directions of one result.

    Args:
        fits: the Markov fits (each with rate_matrix per cell width and its direction, or
            (azimuth, fit) pairs, or ("vertical", fit) and ("horizontal", fit) pairs). The
            fits at azimuths 90 and 0 name the east and north axes (a horizontal fit names
            both), a vertical fit the vertical axis; a single fit of any direction makes an
            isotropic model.
        proportions: the shared proportions; None: those of the east (or only) fit.
    """
    entries = [_axis_and_fit(entry) for entry in fits]
    if not entries:
        raise ValueError("no fit given")
    if len(entries) == 1:
        chosen = {"isotropic": entries[0][1]}
    else:
        def first(axis):
            return next((fit for named, fit, _ in entries if named == axis), None)
        east, north = first("east"), first("north")
        if east is None or north is None:
            east = north = first("horizontal")
        if east is None:
            raise ValueError("fits of several directions need one at azimuth 90 (east) and "
                             "one at 0 (north), or a horizontal one; the azimuths are %s"
                             % [azimuth for _, _, azimuth in entries if azimuth is not None])
        chosen = {"east": east, "north": north}
        if first("vertical") is not None:
            chosen["vertical"] = first("vertical")
    for fit in chosen.values():
        if getattr(fit, "rate_matrix", None) is None:
            raise ValueError("a Markov fit with a rate_matrix is needed")
    if proportions is None:
        proportions = next(iter(chosen.values())).proportions
    rates = ({axis: fit.rate_matrix for axis, fit in chosen.items()}
             if "isotropic" not in chosen else chosen["isotropic"].rate_matrix)
    return markov_model(rates, proportions, unit="cell")


def read_markov_model(path):
    """The model of a JSON file: one that SpatialMarkovModel.to_json wrote, or the fit.json
    of `vesculan transiograms --fit markov` (per map unit where it has a cell size)."""
    return _value_errors(lambda: _core.read_markov_model(os.fspath(path)))


def _shape_of(shape):
    try:
        sides = tuple(int(side) for side in shape)
    except (TypeError, ValueError) as wrong:
        raise ValueError("shape must be (rows, columns) or (layers, rows, columns), not %r"
                         % (shape,)) from wrong
    if len(sides) not in (2, 3) or min(sides) < 1:
        raise ValueError("shape must be (rows, columns) or (layers, rows, columns) of sides "
                         "from 1, not %r" % (shape,))
    return sides


def _spacing_of(model, spacing, dimensions):
    """(dz, dy, dx) of a spacing given in the array's axis order."""
    if spacing is None:
        if model.unit == "map_unit":
            raise ValueError("a model per map unit needs the spacing of the cells")
        return 1.0, 1.0, 1.0
    values = np.asarray(spacing, dtype=np.float64).ravel()
    if values.size == 1:
        values = np.repeat(values, dimensions)
    if values.size != dimensions or not np.all(np.isfinite(values)) or np.any(values <= 0):
        order = "(dz, dy, dx)" if dimensions == 3 else "(dy, dx)"
        raise ValueError("spacing must be a positive number or %s, not %r" % (order, spacing))
    if dimensions == 2:
        return 1.0, float(values[0]), float(values[1])
    return float(values[0]), float(values[1]), float(values[2])


def simulate(model, shape, *, spacing=None, conditioning=None, mask=None, realizations=1,
             seed=0, proportion_correction=None, threads=None, progress=False):
    """Draws equally probable realizations of the model on a 2-D or 3-D grid.

    Args:
        model: a SpatialMarkovModel.
        shape: (rows, columns), or (layers, rows, columns) for a 3-D grid; the first row is
            the northmost, the first layer the top. A grid of several layers needs a model
            with vertical rates, or an isotropic one.
        spacing: the cells' sides in the model's unit, one number or one per axis in the
            array's order: (dy, dx), or (dz, dy, dx) for a 3-D grid; None: 1 (a model per
            cell width).
        conditioning: None, or an integer grid of the shape: codes 1..K keep their class in
            every realization, 0, -9999 and masked cells are unknown.
        mask: None, or a boolean grid of the shape: False cells are no data (0) in every
            realization.
        realizations: how many to draw; realization k follows from (seed, k) alone, for any
            thread count.
        seed: a whole number from 0 to 2**64 - 1.
        proportion_correction: how strongly each realization's class proportions are drawn
            back towards the model's while it is drawn, 0 (not at all) to 10; None: the
            library's default (1).
        threads: the cores to draw on (over the realizations); None: every core.
        progress: True shows the share drawn on standard error when it is a terminal; a
            callable is called with the share done (0 to 1) instead.

    Returns:
        int32 class codes of shape (realizations, *shape), no data as 0.

    Raises:
        ValueError for arguments out of range, KeyboardInterrupt when Ctrl-C stops the
        drawing (within about a second). The GIL is released while drawing.
    """
    if not isinstance(model, SpatialMarkovModel):
        raise ValueError("model must be a vesculan.SpatialMarkovModel")
    sides = _shape_of(shape)
    steps = _spacing_of(model, spacing, len(sides))
    known = None
    if conditioning is not None:
        raw = np.ma.asarray(conditioning)
        if raw.shape != sides:
            raise ValueError("conditioning must have the shape %s, not %s" % (sides, raw.shape))
        if not np.issubdtype(raw.dtype, np.integer):
            raise ValueError("conditioning must hold integer class codes")
        known = np.ascontiguousarray(np.ma.filled(raw, 0), dtype=np.int32)
    flags = None
    if mask is not None:
        flags = np.asarray(mask)
        if flags.shape != sides:
            raise ValueError("mask must have the shape %s, not %s" % (sides, flags.shape))
        flags = np.ascontiguousarray(flags.astype(bool), dtype=np.uint8)
    if isinstance(realizations, bool) or int(realizations) != realizations or realizations < 1:
        raise ValueError("realizations must be a whole number from 1, not %r" % (realizations,))
    if isinstance(seed, bool) or int(seed) != seed or not 0 <= seed < 2 ** 64:
        raise ValueError("seed must be a whole number from 0 to 2**64 - 1, not %r" % (seed,))
    correction = _core.DEFAULT_PROPORTION_CORRECTION if proportion_correction is None \
        else proportion_correction
    largest = _core.LARGEST_PROPORTION_CORRECTION
    if isinstance(correction, bool) or not isinstance(correction, (int, float)) \
            or not 0 <= correction <= largest:
        raise ValueError("proportion_correction must be a number from 0 to %g, not %r"
                         % (largest, proportion_correction))
    if threads is not None and (isinstance(threads, bool) or int(threads) != threads
                                or threads < 1):
        raise ValueError("threads must be a whole number from 1, not %r" % (threads,))
    return _count(progress, lambda callback: _core.simulate(
        model, list(sides), list(steps), known, flags, int(realizations), int(seed),
        float(correction), 0 if threads is None else int(threads), callback))


def class_frequencies(realizations, class_count):
    """The class frequencies of realizations over the realizations with data at each cell.

    Args:
        realizations: integer codes of shape (realizations, *shape), no data as 0 or -9999.
        class_count: K; codes above it raise ValueError.

    Returns:
        (frequencies float32 (K, *shape), most_frequent int32 (*shape), ties to the lower
        code, 0 where no realization has data).
    """
    array = np.asarray(realizations)
    if array.ndim < 2 or not np.issubdtype(array.dtype, np.integer):
        raise ValueError("realizations must be integer codes of shape (realizations, *shape)")
    if isinstance(class_count, bool) or int(class_count) != class_count or class_count < 1:
        raise ValueError("class_count must be a whole number from 1, not %r" % (class_count,))
    codes = np.ascontiguousarray(array, dtype=np.int32)
    return _value_errors(lambda: _core.class_frequencies(codes, int(class_count)))
