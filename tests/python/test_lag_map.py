"""The lag map from Python: counts by offset against a plain loop, the table, bad input."""

import numpy as np
import pytest

import vesculan


def plain_lag_map(cells, class_count, offset):
    rows, columns = cells.shape
    side = 2 * offset + 1
    pairs = np.zeros((class_count, class_count, side, side), dtype=np.int64)
    for r1 in range(rows):
        for c1 in range(columns):
            a = cells[r1, c1]
            if not 1 <= a <= class_count:
                continue
            for dr in range(-offset, offset + 1):
                for dc in range(-offset, offset + 1):
                    r2, c2 = r1 + dr, c1 + dc
                    if (dr, dc) == (0, 0) or not (0 <= r2 < rows and 0 <= c2 < columns):
                        continue
                    b = cells[r2, c2]
                    if 1 <= b <= class_count:
                        pairs[a - 1, b - 1, dr + offset, dc + offset] += 1
    return pairs


def test_lag_map_counts_every_offset_as_the_plain_loop(tmp_path):
    random = np.random.default_rng(11)
    cells = random.integers(0, 4, size=(23, 31))
    result = vesculan.lag_map(cells, 4)
    expected = plain_lag_map(cells, 3, 4)
    np.testing.assert_array_equal(result.pairs, expected)
    np.testing.assert_array_equal(result.from_pairs, expected.sum(axis=1))
    assert np.isnan(result.probabilities[:, :, 4, 4]).all()  # (0, 0) holds no pair
    with np.errstate(invalid="ignore"):
        np.testing.assert_allclose(result.probabilities,
                                   expected / expected.sum(axis=1, keepdims=True))
    result.to_csv(tmp_path / "lag-map.csv")
    lines = (tmp_path / "lag-map.csv").read_text().splitlines()
    assert lines[0] == "from,to,dr,dc,pairs,from_pairs,p"
    assert len(lines) == 1 + 3 * 3 * (81 - 1)


def test_lag_map_refuses_what_it_cannot_count():
    with pytest.raises(ValueError):
        vesculan.lag_map(np.ones((3, 3), dtype=np.int8), 0)
    with pytest.raises(ValueError):
        vesculan.lag_map(np.ones((3, 3), dtype=float), 1)


@pytest.mark.parametrize("class_count, max_offset, budget, needed", [
    (255, 30, 1 << 20, 1943255040),  # 255 classes at offsets up to 30: 1.8 GiB refused at once
    (2, 2, 1199, 1200),
])
def test_a_lag_map_beyond_its_memory_budget_is_refused_with_the_figures(class_count, max_offset,
                                                                         budget, needed):
    cells = (np.arange(16 * 16).reshape(16, 16) % class_count + 1).astype(np.int32)
    with pytest.raises(vesculan.Error) as refusal:
        vesculan.lag_map(cells, max_offset, class_count=class_count, memory_budget=budget)
    assert refusal.value.code == vesculan.ErrorCode.BEYOND_BUDGET
    assert ("needs at least %d bytes" % needed) in str(refusal.value)
    assert ("memory budget of %d bytes" % budget) in str(refusal.value)


def test_a_lag_map_within_its_memory_budget_is_counted():
    cells = np.array([[1], [2], [1]], dtype=np.int32)
    counted = vesculan.lag_map(cells, 2, memory_budget=1200)
    assert counted.pairs[0, 1, 2 + 1, 2] == 1
    with pytest.raises(ValueError, match="memory_budget"):
        vesculan.lag_map(cells, 2, memory_budget=0)
