"""Results, lag maps and fitted models pickle (every protocol) and copy, and come back
equal in every array and field; a state that describes no object is refused."""

import copy
import pickle

import numpy as np
import pytest

import vesculan
from vesculan import _core

from conftest import patchy_grid

PROTOCOLS = range(pickle.HIGHEST_PROTOCOL + 1)


def _grid():
    return patchy_grid(12, 15, 3, seed=11)


def _results():
    cells = _grid()
    directional = vesculan.transiograms(cells, 2, directions=[0, (90, 45)], max_lag=4)
    return {
        "omnidirectional": vesculan.transiograms(cells, 1),
        "every lag": vesculan.transiograms(cells, 3, max_lag="all"),
        "directional": directional,
        "tile": vesculan.tile_transiograms(cells, (6, 7), 1, max_lag=3, class_count=3),
        "markov": directional.fit("markov", direction=1),
        "markov, fixed proportions": directional.fit("markov", fix_proportions=True),
        "exponential": directional.fit("exponential"),
        "spherical": directional.fit("spherical", max_lag=3),
        "gaussian": directional.fit("gaussian", direction=1),
        "lag map": vesculan.lag_map(cells, 3),
    }


def _copies(original):
    made = {"protocol %d" % protocol: pickle.loads(pickle.dumps(original, protocol=protocol))
            for protocol in PROTOCOLS}
    made["copy"] = copy.copy(original)
    made["deepcopy"] = copy.deepcopy(original)
    return made


def _assert_same(made, original, where):
    assert type(made) is type(original), where
    public = {name for name in vars(original) if not name.startswith("_")}
    assert {name for name in vars(made) if not name.startswith("_")} == public, where
    for name in public:
        expected, got = getattr(original, name), getattr(made, name)
        if isinstance(expected, np.ndarray):
            assert got.dtype == expected.dtype, (where, name)
            np.testing.assert_array_equal(got, expected, err_msg="%s: %s" % (where, name))
        else:
            assert type(got) is type(expected) and got == expected, (where, name)


@pytest.mark.parametrize("name", list(_results()))
def test_copies_are_equal_in_every_array_and_field(name):
    original = _results()[name]
    for how, made in _copies(original).items():
        _assert_same(made, original, "%s, %s" % (name, how))
        if isinstance(original, vesculan.Transiograms):
            # What the fields do not show: the counts behind them, the figure and the fit.
            for key, value in original.count_arrays().items():
                np.testing.assert_array_equal(made.count_arrays()[key], value, err_msg=key)
            assert made._repr_svg_() == original._repr_svg_()
        elif isinstance(original, vesculan.FittedModel):
            np.testing.assert_array_equal(made.predict([0.5, 2, 7]), original.predict([0.5, 2, 7]))


def test_copies_stand_for_the_original_in_every_call(tmp_path):
    cells = _grid()
    result = pickle.loads(pickle.dumps(vesculan.transiograms(cells, 1, max_lag="all")))
    whole = vesculan.transiograms(cells, 1, max_lag="all")
    np.testing.assert_array_equal(result.merged(whole).pairs, 2 * whole.pairs)
    result.write_result_files(tmp_path)
    assert (tmp_path / "VesculanOmni_1.txt").stat().st_size > 0
    lag_map = copy.deepcopy(vesculan.lag_map(cells, 2))
    lag_map.to_csv(tmp_path / "lag-map.csv")
    vesculan.lag_map(cells, 2).to_csv(tmp_path / "original.csv")
    assert (tmp_path / "lag-map.csv").read_bytes() == (tmp_path / "original.csv").read_bytes()


@pytest.mark.parametrize("make, state", [
    (_core.Estimate, {"class_count": 2, "lag_count": 1, "width": 1, "directions": [(0, 180)],
                      "pairs": np.zeros(3, dtype=np.int64), "distance_sums": np.zeros(1),
                      "lag_pairs": np.zeros(1, dtype=np.int64),
                      "class_cells": np.zeros(2, dtype=np.int64), "valid_cells": 0}),
    (_core.LagMap, (2, 1, np.zeros(17, dtype=np.int64))),
    (_core.LagMap, (2, 0, np.zeros(0, dtype=np.int64))),
    (_core.LagMap, (1, 1, np.full(9, -1, dtype=np.int64))),
    (_core.LagMap, (1, 1)),
    (_core.MarkovChainModel, (2, [0.0, 0.0, 0.0], [0.0] * 4)),
    (_core.MarkovChainModel, (0, [], [])),
    (_core.BasicModels, ("linear", 1, [1.0], [1.0], [0], [0.0], [0])),
    (_core.BasicModels, ("spherical", 2, [0.5, 0.5], [1.0] * 4, [2, 3], [0.0] * 4, [0] * 4)),
    (_core.BasicModels, ("spherical", 2, [0.5], [1.0] * 4, [2, 1], [0.0] * 4, [0] * 4)),
])
def test_a_state_that_describes_no_object_is_refused(make, state):
    with pytest.raises((ValueError, vesculan.Error)):
        make(state)
