"""vesculan.simulate and the spatial Markov chain model: the model's checks and JSON, the
realizations' shape, mask, conditioning and reproducibility, frequencies, Ctrl-C."""

import json
import os
import signal
import threading
import time

import numpy as np
import pytest

import vesculan

EAST = np.array([[-0.25, 0.15, 0.10], [0.15, -0.30, 0.15], [0.10, 0.15, -0.25]])


def model():
    return vesculan.markov_model({"east": EAST, "north": 2 * EAST})


def test_a_model_knows_its_axes_and_proportions():
    spatial = model()
    assert isinstance(spatial, vesculan.SpatialMarkovModel)
    np.testing.assert_allclose(spatial.proportions, [1 / 3] * 3, atol=1e-12)
    np.testing.assert_allclose(spatial.mean_lengths["east"], [4, 1 / 0.3, 4])
    np.testing.assert_allclose(spatial.mean_lengths["north"], [2, 1 / 0.6, 2])
    np.testing.assert_allclose(spatial.rates_along(-1, 0), EAST, atol=1e-15)
    isotropic = vesculan.markov_model(EAST, unit="map_unit")
    assert isotropic.isotropic and isotropic.unit == "map_unit"
    np.testing.assert_allclose(isotropic.transition_probabilities(0.6, 0.8, 0).sum(axis=1), 1)


@pytest.mark.parametrize("rates, proportions, named", [
    ([[-1, 2], [1, -1]], None, "row 1 sum to 1"),
    ([[1, -1], [1, -1]], None, "r_12 = -1 is negative"),
    ([[-1, 1], [1, -1]], [0.8, 0.2], "not a stationary vector"),
    ({"east": [[-1, 1], [1, -1]]}, None, "'east' and 'north'"),
    ({"east": EAST, "north": EAST, "up": EAST}, None, "'east' and 'north'"),
    ({"east": EAST, "north": EAST, "vertical": [[-1, 2], [1, -1]]}, None, "vertical"),
    ([[1, 2, 3]], None, "square"),
])
def test_invalid_models_are_refused_naming_what_is_wrong(rates, proportions, named):
    with pytest.raises(ValueError, match=named.replace("(", r"\(")):
        vesculan.markov_model(rates, proportions)


def test_json_round_trip_and_fit_files(tmp_path):
    path = tmp_path / "model.json"
    model().to_json(path)
    back = vesculan.read_markov_model(path)
    np.testing.assert_array_equal(back.rates["north"], model().rates["north"])
    fit = {"model": "markov", "fits": [
        {"direction": {"azimuth": 90, "tolerance": 1}, "rate_matrix": EAST.tolist(),
         "proportions": [1 / 3] * 3},
        {"direction": {"azimuth": 0, "tolerance": 1}, "rate_matrix": (3 * EAST).tolist(),
         "proportions": [1 / 3] * 3}]}
    (tmp_path / "fit.json").write_text(json.dumps(fit))
    fitted = vesculan.read_markov_model(tmp_path / "fit.json")
    np.testing.assert_allclose(fitted.rates["north"], 3 * EAST)
    for name, says in (("missing.json", "cannot be opened"), ("", "is a folder")):
        with pytest.raises(vesculan.Error) as refused:
            vesculan.read_markov_model(tmp_path / name)
        assert str(refused.value) == "%s: %s" % (tmp_path / name, says)


def test_a_model_from_fits_of_one_result():
    cells = vesculan.simulate(model(), (120, 120), seed=3)[0]
    result = vesculan.transiograms(cells, directions=[(90, 1), (0, 1)], max_lag=20)
    fits = [(90, result.fit("markov", 0, fix_proportions=True)),
            (0, result.fit("markov", 1, fix_proportions=True))]
    spatial = vesculan.markov_model_from_fits(fits)
    assert not spatial.isotropic
    east, north = spatial.mean_lengths["east"], spatial.mean_lengths["north"]
    assert np.all(east > north)  # the north rates of the model are twice the east ones
    with pytest.raises(ValueError, match="azimuth 90"):
        vesculan.markov_model_from_fits([(45, fits[0][1]), (0, fits[1][1])])


def test_realizations_keep_mask_and_conditioning_and_follow_the_seed():
    shape = (40, 50)
    mask = np.ones(shape, bool)
    mask[10:20, 10:30] = False
    conditioning = np.zeros(shape, np.int32)
    conditioning[::7, ::7] = 2
    conditioning[~mask] = 0
    drawn = vesculan.simulate(model(), shape, conditioning=conditioning, mask=mask,
                              realizations=4, seed=11, threads=1)
    assert drawn.shape == (4, 40, 50) and drawn.dtype == np.int32
    assert np.all(drawn[:, ~mask] == 0)
    assert np.all((drawn[:, mask] >= 1) & (drawn[:, mask] <= 3))
    assert np.all(drawn[:, conditioning == 2] == 2)
    again = vesculan.simulate(model(), shape, conditioning=conditioning, mask=mask,
                              realizations=4, seed=11, threads=8)
    np.testing.assert_array_equal(again, drawn)
    frequencies, most_frequent = vesculan.class_frequencies(drawn, 3)
    assert frequencies.shape == (3, 40, 50) and frequencies.dtype == np.float32
    np.testing.assert_allclose(frequencies[:, mask].sum(axis=0), 1, rtol=1e-6)
    assert np.all(frequencies[1][conditioning == 2] == 1)
    assert np.all(most_frequent[~mask] == 0) and np.all(most_frequent[conditioning == 2] == 2)


@pytest.mark.parametrize("arguments, named", [
    ({"shape": (0, 5)}, "shape"),
    ({"shape": (5, 5), "seed": -1}, "seed"),
    ({"shape": (5, 5), "realizations": 0}, "realizations"),
    ({"shape": (5, 5), "conditioning": np.full((5, 5), 4)}, "code 4"),
    ({"shape": (5, 5), "mask": np.ones((4, 5))}, "mask"),
    ({"shape": (5, 5), "proportion_correction": -1}, "proportion_correction"),
    ({"shape": (5, 5), "proportion_correction": 11}, "proportion_correction"),
    ({"shape": (5, 5), "proportion_correction": "2"}, "proportion_correction"),
])
def test_simulate_refuses_arguments_out_of_range(arguments, named):
    with pytest.raises(ValueError, match=named):
        vesculan.simulate(model(), **arguments)


def test_the_proportion_correction_reaches_the_drawing():
    default = vesculan.simulate(model(), (60, 60), seed=3)
    assert np.array_equal(default, vesculan.simulate(model(), (60, 60), seed=3,
                                                     proportion_correction=1))
    assert not np.array_equal(default, vesculan.simulate(model(), (60, 60), seed=3,
                                                         proportion_correction=0))


def test_ctrl_c_stops_the_drawing_within_a_second():
    timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        vesculan.simulate(model(), (2000, 2000), realizations=64, threads=2)
    timer.join()
    assert time.monotonic() - started < 0.3 + 1.0


DOWN = 1.5 * EAST


def layered_model():
    return vesculan.markov_model({"east": EAST, "north": 2 * EAST, "vertical": DOWN})


def test_a_model_with_vertical_rates_knows_them_and_keeps_them_in_json(tmp_path):
    spatial = layered_model()
    assert set(spatial.rates) == {"east", "north", "vertical"}
    assert set(model().rates) == {"east", "north"}
    np.testing.assert_allclose(spatial.mean_lengths["vertical"], [4 / 1.5, 1 / 0.45, 4 / 1.5])
    np.testing.assert_allclose(spatial.rates_along(0, 0, 2), DOWN, atol=1e-15)
    np.testing.assert_allclose(spatial.transition_probabilities(0, 0, 1, vertical=1).sum(axis=1),
                               1)
    spatial.to_json(tmp_path / "model.json")
    back = vesculan.read_markov_model(tmp_path / "model.json")
    np.testing.assert_array_equal(back.rates["vertical"], spatial.rates["vertical"])
    with pytest.raises(vesculan.Error, match="no vertical rates"):
        model().rates_along(0, 0, 1)


def test_a_model_from_fits_takes_the_vertical_fit():
    fits = [(90, vesculan.markov_model(EAST)), (0, vesculan.markov_model(2 * EAST)),
            ("vertical", vesculan.markov_model(DOWN))]

    class Fit:
        def __init__(self, spatial):
            self.rate_matrix = spatial.rates["east"]
            self.proportions = spatial.proportions
    spatial = vesculan.markov_model_from_fits([(direction, Fit(each)) for direction, each in fits])
    np.testing.assert_allclose(spatial.rates["vertical"], DOWN)
    np.testing.assert_allclose(spatial.rates["north"], 2 * EAST)
    both = vesculan.markov_model_from_fits([("horizontal", Fit(fits[0][1])),
                                            (vesculan.Direction(0, 90, 5), Fit(fits[2][1]))])
    np.testing.assert_allclose(both.rates["north"], EAST)
    np.testing.assert_allclose(both.rates["vertical"], DOWN)


def test_3d_realizations_keep_mask_and_conditioning_and_follow_the_seed():
    shape = (6, 20, 25)
    mask = np.ones(shape, bool)
    mask[2:4, 5:10, 5:10] = False
    conditioning = np.zeros(shape, np.int32)
    conditioning[:, ::5, 20] = 3
    drawn = vesculan.simulate(layered_model(), shape, spacing=(0.5, 1, 1),
                              conditioning=conditioning, mask=mask, realizations=3, seed=4,
                              threads=1)
    assert drawn.shape == (3, 6, 20, 25) and drawn.dtype == np.int32
    assert np.all(drawn[:, ~mask] == 0)
    assert np.all((drawn[:, mask] >= 1) & (drawn[:, mask] <= 3))
    assert np.all(drawn[:, conditioning == 3] == 3)
    again = vesculan.simulate(layered_model(), shape, spacing=(0.5, 1, 1),
                              conditioning=conditioning, mask=mask, realizations=3, seed=4,
                              threads=8)
    np.testing.assert_array_equal(again, drawn)
    frequencies, most_frequent = vesculan.class_frequencies(drawn, 3)
    assert frequencies.shape == (3, 6, 20, 25) and most_frequent.shape == shape


def test_3d_grids_need_vertical_rates_or_an_isotropic_model():
    with pytest.raises(ValueError, match="vertical rates"):
        vesculan.simulate(model(), (3, 10, 10))
    assert vesculan.simulate(vesculan.markov_model(EAST), (3, 10, 10)).shape == (1, 3, 10, 10)
    assert vesculan.simulate(model(), (1, 10, 10)).shape == (1, 1, 10, 10)
    with pytest.raises(ValueError, match="dz, dy, dx"):
        vesculan.simulate(layered_model(), (3, 10, 10), spacing=(1, 1))
