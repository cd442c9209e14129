"""The tidy table of a result as columns, one row for every direction, from-class, to-class
and lag (the library writes the same table as CSV)."""

import math

import numpy as np

from . import _core

# The library's columns of the table, in order.
COLUMNS = tuple(_core.tidy_csv_columns())


def _is_omnidirectional(tolerance):
    return tolerance == 180


def tidy_columns(result, cell_size=None):
    """The table's columns as numpy arrays (and one list for ``direction``)."""
    pairs = result._directional("pairs")
    from_pairs = result._directional("from_pairs")
    probabilities = result._directional("probabilities")
    mean_distances = result._directional("mean_distances")
    directions = result._direction_list()
    count, classes, _, lags = pairs.shape
    rows_per_direction = classes * classes * lags
    direction_index = np.repeat(np.arange(count), rows_per_direction)
    lag_index = np.tile(np.arange(lags), count * classes * classes)
    mean_distance = mean_distances[direction_index, lag_index]
    columns = {
        "direction": [("omni" if _is_omnidirectional(t) else a) for a, t in directions
                      for _ in range(rows_per_direction)],
        "tolerance": np.repeat(np.array([math.nan if _is_omnidirectional(t) else t
                                         for _, t in directions], dtype=np.float64),
                               rows_per_direction),
        "from": np.tile(np.repeat(np.arange(1, classes + 1), classes * lags), count),
        "to": np.tile(np.repeat(np.arange(1, classes + 1), lags), count * classes),
        "lag": lag_index + 1,
        "h": result.lag_centres[lag_index],
        "mean_distance": mean_distance,
        "distance": (mean_distance * cell_size if cell_size is not None
                     else np.full(mean_distance.shape, math.nan)),
        "pairs": pairs.reshape(-1),
        "from_pairs": np.broadcast_to(from_pairs[:, :, None, :],
                                      (count, classes, classes, lags)).reshape(-1),
        "p": probabilities.reshape(-1),
    }
    return columns
