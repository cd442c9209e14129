"""Transiograms of 3-D grids, grids of rectangular cells and point sets: directions in
space, spacings per axis and the arguments of those counts."""

import numbers

import numpy as np

from . import _core


class Direction:
    """A cone of directions in 3-D: the offsets within ``tolerance`` degrees of the unit
    vector (sin az cos dip, cos az cos dip, -sin dip) in (east, north, up). ``dip`` runs from
    -90 (straight up) to 90 (straight down, to deeper layers and lower z); pairs exactly on
    the cone's edge are in it."""

    __slots__ = ("azimuth", "dip", "tolerance")

    def __init__(self, azimuth, dip=0.0, tolerance=22.5):
        self.azimuth = float(azimuth)
        self.dip = float(dip)
        self.tolerance = float(tolerance)

    @property
    def label(self):
        """The tidy table's name of the cone, ``azimuth/dip`` (``30/0``)."""
        return "%s/%s" % (_number(self.azimuth), _number(self.dip))

    def __eq__(self, other):
        return (isinstance(other, Direction) and
                (self.azimuth, self.dip, self.tolerance) ==
                (other.azimuth, other.dip, other.tolerance))

    def __hash__(self):
        return hash((self.azimuth, self.dip, self.tolerance))

    def __repr__(self):
        return "vesculan.Direction(%r, %r, %r)" % (self.azimuth, self.dip, self.tolerance)


def _number(value):
    return repr(int(value)) if float(value).is_integer() else repr(float(value))


NAMES = ("vertical", "horizontal")


def direction_shapes(directions, tolerance):
    """3-D directions as the library's (kind, azimuth, dip, tolerance) tuples."""
    if directions is None:
        return []
    if isinstance(directions, (str, Direction)):
        directions = [directions]
    shapes = []
    for entry in directions:
        if isinstance(entry, Direction):
            shapes.append(("cone", entry.azimuth, entry.dip, entry.tolerance))
        elif isinstance(entry, str):
            if entry not in NAMES:
                raise ValueError("a named direction is 'vertical' or 'horizontal', not %r"
                                 % (entry,))
            shapes.append((entry, 0.0, 90.0 if entry == "vertical" else 0.0,
                           float(tolerance)))
        else:
            try:
                values = [float(value) for value in entry]
            except (TypeError, ValueError):
                values = []
            if len(values) not in (2, 3):
                raise ValueError("a 3-D direction is a vesculan.Direction, 'vertical', "
                                 "'horizontal' or an (azimuth, dip[, tolerance]) tuple, not %r"
                                 % (entry,))
            shapes.append(("cone", values[0], values[1],
                           values[2] if len(values) == 3 else float(tolerance)))
    if not shapes:
        raise ValueError("directions must name at least one direction (or be None)")
    return shapes


def public_direction(shape):
    """What Transiograms.directions holds for a library direction: a Direction, a name, or
    the (azimuth, tolerance) tuple of a 2-D sector."""
    kind, azimuth, dip, tolerance = shape
    if kind == "cone":
        return Direction(azimuth, dip, tolerance)
    if kind in NAMES:
        return kind
    return (float(azimuth), float(tolerance))


def tidy_label(shape):
    """The tidy table's ``direction`` field of a library direction."""
    kind, azimuth, dip, tolerance = shape
    if tolerance == 180:
        return "omni"
    if kind == "cone":
        return Direction(azimuth, dip, tolerance).label
    if kind in NAMES:
        return kind
    return azimuth


def spacing_of(spacing, dimensions):
    """The spacing as (dz, dy, dx): a number for every axis, or one value per axis in the
    array's axis order."""
    if spacing is None:
        return (1.0, 1.0, 1.0)
    if isinstance(spacing, numbers.Real):
        values = [float(spacing)] * dimensions
    else:
        values = [float(value) for value in spacing]
        if len(values) != dimensions:
            raise ValueError("spacing must be a number or %d values (one per axis), not %r"
                             % (dimensions, spacing))
    if not all(np.isfinite(value) and value > 0 for value in values):
        raise ValueError("spacing values must be above 0, not %r" % (spacing,))
    return tuple(values) if dimensions == 3 else (1.0,) + tuple(values)


def coded(values, nodata, class_count, what):
    """Integer class codes as int32 with every no-data value 0, and the class count (the
    largest code when not given). Codes above the class count stay: they are valid but
    never reported."""
    mask = None
    if np.ma.isMaskedArray(values):
        mask = np.ma.getmaskarray(values)
        values = np.ma.getdata(values)
    values = np.asarray(values)
    if values.dtype.kind not in "iu":
        raise ValueError("%s must hold integer class codes, not %s" % (what, values.dtype))
    codes = values.astype(np.int64)
    missing = np.isin(codes, list(nodata)) if nodata else np.zeros(codes.shape, bool)
    if mask is not None:
        missing |= mask
    wrong = ~missing & ((codes < 1) | (codes > np.iinfo(np.int32).max))
    if wrong.any():
        place = tuple(int(i) for i in np.argwhere(wrong)[0])
        raise ValueError("%s hold the code %d at %s: codes are 1 and up, or a nodata value"
                         % (what, codes[place], place))
    codes[missing] = 0
    if class_count is None:
        class_count = int(codes.max()) if codes.size and codes.max() > 0 else 1
    return np.ascontiguousarray(codes, dtype=np.int32), int(class_count)
