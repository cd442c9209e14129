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
