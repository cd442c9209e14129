"""Directional transiograms through vesculan.transiograms: the counts of every sector
against the plain pairwise loop, the whole circle as one of the directions, and the
directions in the tidy table."""

import numpy as np
import pytest

import vesculan
from conftest import count_pairs_one_by_one, patchy_grid

pytestmark = pytest.mark.directions

# Sector edges that no offset of the lattice meets exactly (no tan of an edge is rational).
SECTORS = [(10.0, 20.0), (97.0, 32.0), (0.0, 180.0), (250.0, 12.5)]


@pytest.mark.parametrize("width", [1, 3])
def test_sector_counts_equal_the_pairwise_loop(width):
    codes = patchy_grid(11, 14, 3, seed=20 + width)
    result = vesculan.transiograms(codes, width, directions=SECTORS)
    lag_count = len(result.lag_centres)
    pairs, distance_sums, lag_pairs = count_pairs_one_by_one(codes, 3, width, lag_count,
                                                             SECTORS)
    assert result.pairs.shape == (4, 3, 3, lag_count)
    assert result.from_pairs.shape == (4, 3, lag_count)
    assert result.mean_distances.shape == (4, lag_count)
    np.testing.assert_array_equal(result.pairs, pairs)
    with np.errstate(invalid="ignore", divide="ignore"):
        np.testing.assert_allclose(result.mean_distances, distance_sums / lag_pairs,
                                   rtol=1e-12)
    no_pairs = result.from_pairs == 0
    assert np.array_equal(np.isnan(result.probabilities),
                          np.broadcast_to(no_pairs[:, :, None, :], result.probabilities.shape))
    assert result.directions == tuple(SECTORS)


def test_whole_circle_equals_the_omnidirectional_result():
    codes = patchy_grid(30, 20, 4, seed=30)
    omni = vesculan.transiograms(codes, 2)
    directional = vesculan.transiograms(codes, 2, directions=[45, (0, 180)])
    np.testing.assert_array_equal(directional.pairs[1], omni.pairs)
    assert directional.directions[0] == (45.0, 22.5)


def test_azimuths_are_brought_into_one_turn():
    codes = patchy_grid(15, 15, 2, seed=31)
    plain = vesculan.transiograms(codes, 1, directions=[30, 60], tolerance=15)
    turned = vesculan.transiograms(codes, 1, directions=[-330, 420], tolerance=15)
    assert turned.directions == ((30.0, 15.0), (60.0, 15.0))
    np.testing.assert_array_equal(turned.pairs[0], plain.pairs[0])
    np.testing.assert_array_equal(turned.pairs[1], plain.pairs[1])
    # Brought into one turn, -330 and 390 are one direction: given twice, it is refused.
    with pytest.raises(ValueError, match="directions 1 and 2 are the same sector"):
        vesculan.transiograms(codes, 1, directions=[-330, 390], tolerance=15)


def test_tidy_table_names_each_direction(tmp_path):
    codes = patchy_grid(8, 9, 2, seed=32)
    result = vesculan.transiograms(codes, 1, directions=[(0, 180), (22.5, 22.5)], max_lag=3)
    path = tmp_path / "directions.csv"
    result.to_csv(path)
    lines = path.read_text().splitlines()[1:]
    assert len(lines) == 2 * 2 * 2 * 3
    assert {line.split(",", 2)[0] + "," + line.split(",", 2)[1] for line in lines} == {
        "omni,", "22.5,22.5"}
    assert lines[0].startswith("omni,,1,1,1,") and lines[12].startswith("22.5,22.5,1,1,1,")
    for line in lines[12:]:
        fields = line.split(",")
        origin, target, lag = (int(v) for v in fields[2:5])
        assert int(fields[8]) == result.pairs[1, origin - 1, target - 1, lag - 1]
    frame = result.to_dataframe()
    assert list(frame["direction"].unique()) == ["omni", 22.5]
