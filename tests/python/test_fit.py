"""Models fitted to a result from Python: the Markov chain and the basic models."""

import numpy as np
import pytest

import vesculan


def patchy_rows(seed=3, rows=40, columns=80, classes=3):
    """Rows of runs of classes 1..classes with mean run length of about 6 cells."""
    random = np.random.default_rng(seed)
    cells = np.empty((rows, columns), dtype=np.int32)
    for row in range(rows):
        code = 1
        for column in range(columns):
            if random.random() < 1 / 6:
                code = int(random.integers(1, classes + 1))
            cells[row, column] = code
    return cells


def test_markov_chain_fit_gives_rates_lengths_and_predictions():
    result = vesculan.transiograms(patchy_rows(), 1, max_lag=15)
    model = result.fit("markov")
    assert model.rate_matrix.shape == (3, 3)
    np.testing.assert_allclose(model.rate_matrix.sum(axis=1), 0, atol=1e-12)
    assert (model.rate_matrix - np.diag(np.diag(model.rate_matrix)) >= 0).all()
    np.testing.assert_allclose(model.mean_lengths, -1 / np.diag(model.rate_matrix))
    np.testing.assert_allclose(model.embedded.sum(axis=1), 1, atol=1e-12)
    assert np.diag(model.embedded).tolist() == [0, 0, 0]
    single = model.predict(2.5)
    assert single.shape == (3, 3)
    np.testing.assert_allclose(single.sum(axis=1), 1, atol=1e-12)
    several = model.predict([0.0, 1.0, 100.0])
    assert several.shape == (3, 3, 3)
    np.testing.assert_allclose(several[0], np.eye(3), atol=1e-12)
    np.testing.assert_allclose(several[2], np.tile(model.proportions, (3, 1)), atol=1e-6)
    fixed = result.fit("markov", fix_proportions=True)
    np.testing.assert_allclose(fixed.proportions, result.proportions, atol=1e-8)


@pytest.mark.parametrize("kind", ["exponential", "spherical", "gaussian"])
def test_basic_models_close_every_row(kind):
    result = vesculan.transiograms(patchy_rows(), 1, max_lag=15)
    model = result.fit(kind, max_lag=10)
    assert model.ranges.shape == (3, 3)
    np.testing.assert_allclose(model.predict(np.linspace(0, 30, 7)).sum(axis=2), 1, atol=1e-12)
    assert model.leaves_unit_interval.dtype == bool


def test_fit_refuses_what_it_cannot_fit():
    result = vesculan.transiograms(patchy_rows(), 1, max_lag=5)
    with pytest.raises(ValueError, match="model must be"):
        result.fit("linear")
    with pytest.raises(ValueError):
        result.fit("markov", direction=1)
    with pytest.raises(ValueError):
        result.fit("gaussian", fix_proportions=True)
    # One class in one cell: no lag has pairs.
    lonely = vesculan.transiograms(np.array([[1, 0, 0]]), 1)
    with pytest.raises(vesculan.Error) as raised:
        lonely.fit("markov")
    assert raised.value.code is vesculan.ErrorCode.FIT_REFUSED


def east_and_north(seed=5):
    """Rows of runs (continuity east) drawn apart (none north), east first."""
    return vesculan.transiograms(patchy_rows(seed, rows=60, columns=60), 1, max_lag=8,
                                 directions=[(90, 1), (0, 1)])


def test_fit_all_fits_every_direction_sharing_the_observed_proportions():
    result = east_and_north()
    fits = result.fit_all("markov")
    assert [fit.direction for fit in fits] == [0, 1]
    for fit in fits:
        np.testing.assert_allclose(fit.proportions, result.proportions, atol=1e-6)
    # Each is the fit of its direction alone under that constraint.
    alone = result.fit("markov", direction=1, fix_proportions=True)
    np.testing.assert_array_equal(fits[1].rate_matrix, alone.rate_matrix)
    assert (fits[0].mean_lengths > 2 * fits[1].mean_lengths).all()
    spherical = result.fit_all("spherical", max_lag=6)
    assert len(spherical) == 2
    assert spherical[1].error == result.fit("spherical", direction=1, max_lag=6).error
    assert spherical[0].at_bound.dtype == bool and spherical[0].at_bound.shape == (3, 3)
    with pytest.raises(ValueError, match="model must be"):
        result.fit_all("linear")


def test_summary_gives_the_classes_and_their_mean_lengths_per_direction():
    pytest.importorskip("pandas")
    result = east_and_north()
    plain = result.summary(names=["sand", "clay"])
    assert list(plain.columns) == ["code", "name", "cells", "proportion"]
    assert plain["code"].tolist() == [1, 2, 3]
    assert plain["name"].tolist() == ["sand", "clay", ""]
    assert plain["cells"].tolist() == result.class_cells.tolist()
    np.testing.assert_allclose(plain["proportion"], result.proportions)
    fits = result.fit_all("markov")
    table = result.summary(fits)
    assert list(table.columns) == ["code", "name", "cells", "proportion", "mean_length 90",
                                   "mean_length 0"]
    np.testing.assert_allclose(table["mean_length 90"], fits[0].mean_lengths)
    np.testing.assert_allclose(table["mean_length 0"], fits[1].mean_lengths)
    np.testing.assert_allclose(result.summary("markov")["mean_length 0"], fits[1].mean_lengths)
    with pytest.raises(ValueError, match="one Markov chain per direction"):
        result.summary(fits[:1])
    with pytest.raises(ValueError, match="one Markov chain per direction"):
        result.summary(result.fit_all("gaussian"))


def test_a_max_lag_beyond_the_farthest_pair_of_valid_cells_is_refused():
    cells = np.zeros((20, 20), dtype=np.int32)
    cells[2:6, 3:7] = [[1, 2, 1, 2]] * 4
    # The valid cells span 3 x 3 cell widths: their farthest pair lies 4.24 cells apart, in
    # lag 5 at width 1 (4.01 to 5.01 cells) and in lag 3 at width 2.
    assert len(vesculan.transiograms(cells, 1, max_lag=5).lag_centres) == 5
    with pytest.raises(ValueError, match="max_lag 6 lies beyond lag 5, the lag of the farthest"):
        vesculan.transiograms(cells, 1, max_lag=6)
    with pytest.raises(ValueError, match="beyond lag 3,"):
        vesculan.transiograms(cells, 2, max_lag=4)
    # The default lags are not refused, though they reach further.
    assert len(vesculan.transiograms(cells, 1).lag_centres) == vesculan.default_max_lag((20, 20))
