"""3-D grids, grids of rectangular cells, scattered points and boreholes: counts against a
plain pairwise loop written from the definitions, a voxel grid against the same voxels as
points, thread counts, tidy labels, and the rates of a known borehole chain fitted back."""

import math

import numpy as np
import pytest

import vesculan


def cone_holds(direction, offset, distance):
    kind, azimuth, dip, tolerance = direction
    if tolerance == 180:
        return True
    if kind == "horizontal":
        return math.degrees(math.asin(min(1.0, abs(offset[2]) / distance))) <= tolerance + 1e-9
    az, dp = math.radians(azimuth), math.radians(dip)
    axis = (math.sin(az) * math.cos(dp), math.cos(az) * math.cos(dp), -math.sin(dp))
    cosine = (offset[0] * axis[0] + offset[1] * axis[1] + offset[2] * axis[2]) / distance
    return math.degrees(math.acos(max(-1.0, min(1.0, cosine)))) <= tolerance + 1e-9


def pairs_one_by_one(points, codes, holes, mode, classes, width, max_lag, directions):
    pairs = np.zeros((len(directions), classes, classes, max_lag), dtype=np.int64)
    offset_bin = np.float32(0.99).item()
    for a in range(len(codes)):
        for b in range(len(codes)):
            i, j = codes[a], codes[b]
            if a == b or not (1 <= i <= classes and 1 <= j <= classes):
                continue
            if mode == "within" and holes[a] != holes[b]:
                continue
            if mode == "between" and holes[a] == holes[b]:
                continue
            offset = [points[b][k] - points[a][k] for k in range(3)]
            distance = math.sqrt(offset[0] * offset[0] + offset[1] * offset[1] +
                                 offset[2] * offset[2])
            if distance == 0:
                continue
            lag = math.floor(distance / width + offset_bin)
            if not 1 <= lag <= max_lag:
                continue
            for d, direction in enumerate(directions):
                if cone_holds(direction, offset, distance):
                    pairs[d, i - 1, j - 1, lag - 1] += 1
    return pairs


DIRECTIONS = [("cone", 0.0, 0.0, 22.5), ("cone", 120.0, 30.0, 40.0), ("vertical", 0, 90, 22.5),
              ("horizontal", 0, 0, 22.5), ("cone", 0.0, 0.0, 180.0)]  # names take 22.5


def as_argument(direction):
    kind, azimuth, dip, tolerance = direction
    if kind in ("vertical", "horizontal"):
        return kind
    return vesculan.Direction(azimuth, dip, tolerance)


@pytest.mark.parametrize("mode,step,holes", [("all", 0.0, 0), ("within", 0.5, 6),
                                             ("between", 0.0, 6), ("all", 1.0, 4)])
def test_points_equal_the_pairwise_loop(mode, step, holes):
    rng = np.random.default_rng(len(mode) + holes)
    points = rng.uniform(0, 8, (150, 3))
    if step:
        points = np.floor(points / step) * step  # coinciding points and lattice angles
    codes = rng.integers(0, 4, 150)  # 0: no data
    hole_ids = rng.integers(0, holes, 150) if holes else None
    result = vesculan.point_transiograms(
        points, codes, 0.75, max_lag=7, directions=[as_argument(d) for d in DIRECTIONS],
        holes=hole_ids, hole_pairs=mode, class_count=3, tolerance=22.5)
    expected = pairs_one_by_one(points.tolist(), codes.tolist(),
                                None if hole_ids is None else hole_ids.tolist(), mode, 3, 0.75,
                                7, DIRECTIONS)
    np.testing.assert_array_equal(result.pairs, expected)
    assert result.in_map_units
    assert result.width == 0.75
    np.testing.assert_allclose(result.lag_centres, (np.arange(1, 8) - 0.5) * 0.75)


def test_points_in_2d_take_sectors():
    rng = np.random.default_rng(5)
    points = rng.uniform(0, 6, (120, 2))
    codes = rng.integers(1, 3, 120)
    result = vesculan.point_transiograms(points, codes, 1, max_lag=4, directions=[90, (0, 180)])
    flat = np.column_stack([points, np.zeros(120)]).tolist()
    every = pairs_one_by_one(flat, codes.tolist(), None, "all", 2, 1.0, 4,
                             [("cone", 0.0, 0.0, 180.0)])
    np.testing.assert_array_equal(result.pairs[1], every[0])
    assert result.pairs[0].sum() < every.sum()
    assert result.directions == ((90.0, 22.5), (0.0, 180.0))


def test_counts_do_not_depend_on_the_thread_count():
    rng = np.random.default_rng(11)
    points = rng.uniform(0, 300, (20000, 2))
    codes = rng.integers(1, 4, 20000)
    one = vesculan.point_transiograms(points, codes, 1.3, max_lag=5, threads=1)
    many = vesculan.point_transiograms(points, codes, 1.3, max_lag=5, threads=4)
    np.testing.assert_array_equal(one.pairs, many.pairs)
    assert one.mean_distances.tobytes() == many.mean_distances.tobytes()


@pytest.mark.parametrize("layers,spacing", [(1, (0.5, 2.0, 2.0)), (3, (0.5, 2.0, 1.0)),
                                            (4, (0.25, 1.0, 1.0))])
def test_voxels_count_as_the_same_voxels_as_points(layers, spacing):
    rng = np.random.default_rng(layers)
    cells = rng.integers(0, 4, (layers, 9, 8))
    directions = [as_argument(d) for d in DIRECTIONS]
    grid = vesculan.transiograms(cells, 0.75, spacing=spacing, max_lag=6,
                                 directions=directions, class_count=3)
    layer, row, column = np.meshgrid(np.arange(layers), np.arange(9), np.arange(8),
                                     indexing="ij")
    points = np.column_stack([(column * spacing[2]).ravel(), (-row * spacing[1]).ravel(),
                              (-layer * spacing[0]).ravel()])
    scattered = vesculan.point_transiograms(points, cells.ravel(), 0.75, max_lag=6,
                                            directions=directions, class_count=3)
    np.testing.assert_array_equal(grid.pairs, scattered.pairs)
    np.testing.assert_allclose(grid.mean_distances, scattered.mean_distances, rtol=1e-12)
    assert grid.directions == scattered.directions


def test_one_layer_of_cubes_counts_as_the_2d_grid():
    rng = np.random.default_rng(3)
    cells = rng.integers(1, 4, (17, 15))
    flat = vesculan.transiograms(cells, 2, max_lag=6)
    layered = vesculan.transiograms(cells[np.newaxis], 2, max_lag=6)
    np.testing.assert_array_equal(flat.pairs, layered.pairs)
    np.testing.assert_array_equal(flat.lag_centres, layered.lag_centres)
    assert layered.width == 2 and not layered.in_map_units


def test_rectangular_cells_count_in_map_units():
    cells = np.array([[1, 2, 1], [2, 1, 2]])
    result = vesculan.transiograms(cells, 1.0, spacing=(3.0, 1.0), max_lag=2,
                                   directions=[90, 180])
    assert result.in_map_units
    # East-west neighbours 1 apart: lag 1; north-south neighbours 3 apart: beyond lag 2.
    assert result.pairs[0, :, :, 0].sum() == 4
    assert result.pairs[1].sum() == 0


def test_tidy_table_names_3d_directions(tmp_path):
    rng = np.random.default_rng(8)
    points = rng.uniform(0, 5, (60, 3))
    codes = rng.integers(1, 3, 60)
    result = vesculan.point_transiograms(
        points, codes, 0.5, max_lag=3,
        directions=["vertical", "horizontal", (30, 0), vesculan.Direction(45, 60, 30)])
    table = tmp_path / "tidy.csv"
    result.to_csv(table)
    lines = table.read_text().splitlines()
    labels = sorted({line.split(",")[0] for line in lines[1:]})
    assert labels == ["30/0", "45/60", "horizontal", "vertical"]
    assert lines[1].startswith("vertical,22.5,1,1,1,0.25,")
    result.to_svg(tmp_path / "figure.svg")
    assert "vertical" in (tmp_path / "figure.svg").read_text()


def test_refusals():
    points = np.zeros((3, 3))
    codes = np.array([1, 2, 1])
    with pytest.raises(ValueError):
        vesculan.point_transiograms(points, codes, 1, max_lag=2, hole_pairs="within")
    with pytest.raises(ValueError):
        vesculan.point_transiograms(points, codes, 0, max_lag=2)
    with pytest.raises(ValueError):
        vesculan.point_transiograms(points, codes, 1, max_lag=2, directions=["sideways"])
    with pytest.raises(ValueError):
        vesculan.transiograms(np.ones((2, 3, 3), dtype=int), 1)  # no max_lag


def markov_logs(rates, step, samples, holes, rng):
    """Logs of a continuous-lag Markov chain with the rate matrix (per metre), started from
    its stationary vector and sampled every step metres down each hole; holes 1000 m apart."""
    classes = len(rates)
    leave = -np.diag(rates)
    jumps = rates / leave[:, None]
    np.fill_diagonal(jumps, 0)
    values, vectors = np.linalg.eig(rates.T)
    stationary = np.real(vectors[:, np.argmin(np.abs(values))])
    stationary /= stationary.sum()
    bottom = step * samples
    depths = step * np.arange(samples)
    codes = []
    for _ in range(holes):
        state = rng.choice(classes, p=stationary)
        changes, states, depth = [], [state], 0.0
        while depth < bottom:
            depth += rng.exponential(1 / leave[state])
            state = rng.choice(classes, p=jumps[state])
            changes.append(depth)
            states.append(state)
        codes.append(np.asarray(states)[np.searchsorted(changes, depths, side="right")] + 1)
    hole_ids = np.repeat(np.arange(holes), samples)
    points = np.column_stack([1000.0 * hole_ids, np.zeros(hole_ids.size),
                              -np.tile(depths, holes)])
    return points, np.concatenate(codes), hole_ids


def test_borehole_chain_rates_come_back_from_the_vertical_transiograms():
    rates = np.array([[-0.5, 0.3, 0.2],
                      [0.2, -0.4, 0.2],
                      [0.3, 0.3, -0.6]])
    rng = np.random.default_rng(2026)
    points, codes, holes = markov_logs(rates, 0.25, 400, 1000, rng)
    result = vesculan.point_transiograms(points, codes, 0.25, max_lag=8,
                                         directions=["vertical"], holes=holes,
                                         hole_pairs="within")
    fitted = result.fit("markov").rate_matrix
    big = np.abs(rates) > 0.01
    np.testing.assert_array_less(np.abs(fitted - rates)[big], 0.05 * np.abs(rates)[big])
