"""Tiles of a map counted apart, each in its block, merge into the whole map's counts."""

import numpy as np
import pytest

import vesculan
from conftest import count_pairs_one_by_one


def test_tiles_in_their_blocks_merge_into_the_whole_map():
    random = np.random.default_rng(5)
    cells = random.integers(0, 5, size=(45, 60)).astype(np.int16)
    cells[random.random(cells.shape) < 0.1] = -9999
    options = dict(max_lag=6, directions=[(0, 180), (90, 45), (270, 45)])
    whole = vesculan.transiograms(cells, 2, **options)
    halo = vesculan.tile_halo(6, 2)
    merged = None
    for row in range(0, 45, 17):
        for column in range(0, 60, 23):
            block = cells[row:row + 17 + halo, column:column + 23 + halo]
            tile_shape = (min(17, 45 - row), min(23, 60 - column))
            tile = vesculan.tile_transiograms(block, tile_shape, 2, class_count=4, **options)
            travelled = vesculan.Transiograms.from_count_arrays(tile.count_arrays())
            merged = travelled if merged is None else merged.merged(travelled)
    np.testing.assert_array_equal(merged.pairs, whole.pairs)
    np.testing.assert_array_equal(merged.from_pairs, whole.from_pairs)
    np.testing.assert_array_equal(merged.class_cells, whole.class_cells)
    assert merged.valid_cells == whole.valid_cells
    np.testing.assert_allclose(merged.mean_distances, whole.mean_distances, rtol=1e-12)
    np.testing.assert_array_equal(merged.probabilities, whole.probabilities)


def test_a_tile_counts_the_pairs_with_their_corner_in_it():
    random = np.random.default_rng(8)
    block = random.integers(0, 4, size=(14, 16)).astype(np.int32)
    tile = vesculan.tile_transiograms(block, (6, 9), 1, max_lag=4, class_count=3, nodata=0)
    # The block's pairs, less those wholly below the tile and those wholly right of it, plus
    # those in both strips: the pairs whose bounding box has its north-west corner in the tile.
    parts = [(1, block), (-1, block[6:, :]), (-1, block[:, 9:]), (1, block[6:, 9:])]
    pairs = sum(sign * count_pairs_one_by_one(part, 3, 1, 4)[0][0] for sign, part in parts)
    np.testing.assert_array_equal(tile.pairs, pairs)
    np.testing.assert_array_equal(tile.class_cells, [np.sum(block[:6, :9] == k) for k in (1, 2, 3)])
    masked = vesculan.tile_transiograms(np.ma.masked_equal(block, 0), (6, 9), 1, max_lag=4,
                                        class_count=3, nodata=())
    np.testing.assert_array_equal(masked.pairs, tile.pairs)


def test_results_of_another_shape_do_not_merge_and_a_tile_must_fit_its_block():
    cells = np.ones((5, 5), dtype=np.int8)
    with pytest.raises(vesculan.Error) as raised:
        vesculan.transiograms(cells, 1, max_lag=2).merged(vesculan.transiograms(cells, 1, max_lag=3))
    assert raised.value.code is vesculan.ErrorCode.RESULTS_NOT_MERGEABLE
    with pytest.raises(ValueError, match="does not fit its block"):
        vesculan.tile_transiograms(cells, (6, 2), 1, max_lag=2, class_count=1)
