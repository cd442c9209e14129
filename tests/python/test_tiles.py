"""Tiles counted apart with an anchor window merge into the whole map's counts."""

import math

import numpy as np
import pytest

import vesculan


def test_tiles_with_margins_merge_into_the_whole_map():
    random = np.random.default_rng(5)
    cells = random.integers(0, 5, size=(45, 60)).astype(np.int16)
    cells[random.random(cells.shape) < 0.1] = -9999
    options = dict(max_lag=6, directions=[(0, 180), (90, 45), (270, 45)])
    whole = vesculan.transiograms(cells, 2, **options)
    margin = math.ceil((6 + 0.0099999904632568359375) * 2)
    merged = None
    for row in range(0, 45, 17):
        for column in range(0, 60, 23):
            top, left = max(0, row - margin), max(0, column - margin)
            block = cells[top:row + 17 + margin, left:column + 23 + margin]
            window = (row - top, column - left, min(17, 45 - row), min(23, 60 - column))
            tile = vesculan.transiograms(block, 2, class_count=4, anchor_window=window,
                                         **options)
            travelled = vesculan.Transiograms.from_count_arrays(tile.count_arrays())
            merged = travelled if merged is None else merged.merged(travelled)
    np.testing.assert_array_equal(merged.pairs, whole.pairs)
    np.testing.assert_array_equal(merged.from_pairs, whole.from_pairs)
    np.testing.assert_array_equal(merged.class_cells, whole.class_cells)
    assert merged.valid_cells == whole.valid_cells
    np.testing.assert_allclose(merged.mean_distances, whole.mean_distances, rtol=1e-12)
    np.testing.assert_array_equal(merged.probabilities, whole.probabilities)


def test_results_of_another_shape_do_not_merge():
    cells = np.ones((5, 5), dtype=np.int8)
    with pytest.raises(vesculan.Error) as raised:
        vesculan.transiograms(cells, 1, max_lag=2).merged(vesculan.transiograms(cells, 1, max_lag=3))
    assert raised.value.code == 6612
    with pytest.raises(ValueError):
        vesculan.transiograms(cells, 1, anchor_window=(4, 4, 2, 2))
