"""The figure of a result: its model as data (the same the SVG and matplotlib draw)."""

import numpy as np
import pytest

import vesculan
from conftest import patchy_grid


def small_result(directions=None):
    return vesculan.transiograms(patchy_grid(30, 40, 3, seed=7), 1, max_lag=8,
                                 directions=directions)


def test_points_stand_at_the_mean_distances_in_the_axis_units():
    result = small_result()
    for cell_size, scale in ((None, 1.0), (25, 25.0)):
        model = result.figure_model(cell_size=cell_size)
        (series,) = model["series"]
        assert series["distance"].shape == (3, 3, 9)
        np.testing.assert_array_equal(series["distance"][1, 2, 1:],
                                      result.mean_distances * scale)
        assert (series["distance"][:, :, 0] == 0).all()
        np.testing.assert_array_equal(series["probability"][0, 1, 1:],
                                      result.probabilities[0, 1])
        np.testing.assert_array_equal(series["hollow"][2, 0, 1:], result.from_pairs[2] < 30)
        assert model["distance_maximum"] == pytest.approx(result.mean_distances.max() * scale)
    assert model["distance_title"] == "mean lag distance h (map units)"
    assert "lag width 1 cell width" in model["subtitle"]


def test_fitted_models_are_curves_from_the_origin_in_their_directions_colours():
    result = small_result(directions=[0, 90])
    fits = [result.fit("markov", direction=d) for d in (0, 1)]
    model = result.figure_model(fits=fits)
    assert [curve["name"] for curve in model["models"]] == [
        "Markov chain model (fitted), azimuth 0\u00b0 \u00b1 22.5\u00b0",
        "Markov chain model (fitted), azimuth 90\u00b0 \u00b1 22.5\u00b0"]
    assert model["model_colours"] == model["series_colours"]
    for fit, curve in zip(fits, model["models"]):
        h = curve["distance"][0, 1]
        assert len(h) >= 100 and h[0] == 0
        assert h[-1] == pytest.approx(model["distance_maximum"])
        np.testing.assert_allclose(curve["probability"][0, 1], fit.predict(h)[:, 0, 1],
                                   rtol=0, atol=1e-12)
    # One direction drawn: its own fit only, in the models' colour, not a direction's.
    single = result.figure_model(fits=fits, direction=1)
    assert [curve["series"] for curve in single["models"]] == [0]
    assert single["model_colours"][0] not in model["series_colours"]
    with pytest.raises(vesculan.Error):
        result.figure_model(direction=2)


def test_figure_arguments_are_checked(tmp_path):
    result = small_result()
    with pytest.raises(ValueError, match="y_range"):
        result.to_svg(tmp_path / "f.svg", y_range="log")
    with pytest.raises(TypeError, match="FittedModel"):
        result.to_svg(tmp_path / "f.svg", fits=[1])
    with pytest.raises(vesculan.Error):
        result.to_svg(tmp_path / "f.svg", classes=[4])
    assert list(tmp_path.iterdir()) == []


def test_svg_takes_the_commands_options_and_shows_inline(tmp_path):
    result = small_result()
    path = tmp_path / "figure.svg"
    result.to_svg(path, classes=[3, 1], fits=result.fit("spherical"), y_range="column",
                  title="Patches", cell_size=2)
    document = path.read_text()
    assert document.count('class="transiogram"') == 4
    assert document.count('class="model-curve"') == 4
    assert "Patches" in document and "spherical models (fitted), omnidirectional" in document
    inline = result._repr_svg_()
    assert inline.startswith("<?xml") and inline.count('class="transiogram"') == 9


def test_plot_draws_the_panels_with_matplotlib():
    figure_module = pytest.importorskip("matplotlib.figure",
                                        reason="python3-matplotlib is not installed")
    result = small_result()
    figure = result.plot(classes=[1, 2], fits=result.fit("markov"), figsize=(5, 5))
    assert isinstance(figure, figure_module.Figure)
    axes = figure.get_axes()
    assert len(axes) == 4
    model = result.figure_model(classes=[1, 2], fits=result.fit("markov"))
    # Each panel: the proportion line, the estimates' line and markers, the model's curve.
    lines = axes[1].get_lines()
    curve = model["models"][0]
    drawn = [line for line in lines if len(line.get_xdata()) == len(curve["distance"][0, 1])]
    assert len(drawn) == 1
    np.testing.assert_array_equal(drawn[0].get_ydata(), curve["probability"][0, 1])
    assert axes[0].get_ylim() == (0.0, 1.0)
