"""The command vesculan and the package count the same points, voxels and boreholes into the
same tidy table, byte for byte; a spacing that is the same on every axis labels both in map
units."""

import csv
import json
import pathlib
import pickle
import subprocess

import numpy as np
import pytest

import vesculan
EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def run(command, *arguments):
    done = subprocess.run([str(command), *map(str, arguments)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done


def command_table(command, tmp_path, input_path, *arguments):
    run(command, "transiograms", input_path, *arguments, "--output", tmp_path / "out",
        "--quiet")
    return (tmp_path / "out" / "transiograms.csv").read_bytes()


def package_table(result, tmp_path):
    result.to_csv(tmp_path / "package.csv")
    return (tmp_path / "package.csv").read_bytes()


def test_the_jura_points(vesculan_command, tmp_path):
    path = EXAMPLES / "jura_points.csv"
    with open(path, newline="") as table:
        rows = list(csv.DictReader(table))
    assert len(rows) == 359
    coordinates = np.array([[float(row["x"]), float(row["y"])] for row in rows])
    rocks = np.array([int(row["rock"]) for row in rows])
    result = vesculan.point_transiograms(coordinates, rocks, 0.1, max_lag=15)
    expected = package_table(result, tmp_path)
    assert command_table(vesculan_command, tmp_path, path, "--class", "rock", "--class-names",
                         "rock_name", "--width", "0.1", "--max-lag", "15") == expected
    assert int(result.pairs.sum()) > 0


def gslib_grid(cells):
    """The GSLIB grid file of a (layers, rows, columns) array, layer 0 the top, row 0 the
    north: x fastest from the west, then y from the south, then z from the bottom."""
    lines = ["voxels", "1", "facies"]
    lines += [str(code) for code in cells[::-1, ::-1, :].reshape(-1)]
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize("spacing,width", [((0.5, 10.0, 10.0), 2.5), ((10.0, 10.0, 10.0), 1)])
def test_a_voxel_grid(vesculan_command, tmp_path, spacing, width):
    rng = np.random.default_rng(7)
    cells = rng.integers(0, 4, (4, 5, 6))  # 0: no data
    path = tmp_path / "voxels.dat"
    path.write_text(gslib_grid(cells))
    result = vesculan.transiograms(cells, width, spacing=spacing, max_lag=6,
                                   directions=["vertical", "horizontal", (30, 0)])
    expected = package_table(result, tmp_path)
    dz, dy, dx = spacing
    assert command_table(vesculan_command, tmp_path, path, "--grid", "6,5,4", "--spacing",
                         "%r,%r,%r" % (dx, dy, dz), "--width", width, "--max-lag", 6,
                         "--directions", "vertical,horizontal,30/0") == expected
    # Cubic cells: counted in cells, the distances labelled in map units by the spacing.
    lines = expected.decode().splitlines()
    with_distance = [line.split(",") for line in lines[1:] if line.split(",")[6]]
    assert with_distance
    for fields in with_distance:
        scale = 1.0 if dz != dx else dx
        assert float(fields[7]) == pytest.approx(float(fields[6]) * scale, rel=1e-15)


@pytest.mark.parametrize("spacing,width", [((0.5, 1.0, 1.0), 0.5), ((10.0, 10.0, 10.0), 1)])
def test_a_markov_fit_of_voxels_reads_as_a_model_per_map_unit(vesculan_command, tmp_path,
                                                              spacing, width):
    rates = np.array([[-0.3, 0.2, 0.1], [0.2, -0.4, 0.2], [0.1, 0.2, -0.3]])
    cells = vesculan.simulate(vesculan.markov_model(rates), (12, 24, 24), seed=4)[0]
    path = tmp_path / "voxels.dat"
    path.write_text(gslib_grid(cells))
    dz, dy, dx = spacing
    run(vesculan_command, "transiograms", path, "--grid", "24,24,12", "--spacing",
        "%r,%r,%r" % (dx, dy, dz), "--width", width, "--max-lag", 6, "--directions",
        "vertical,90/0,0/0", "--fit", "markov", "--output", tmp_path / "out", "--quiet")
    fits = json.loads((tmp_path / "out" / "fit.json").read_text())["fits"]
    model = vesculan.read_markov_model(tmp_path / "out" / "fit.json")
    assert model.unit == "map_unit"
    for fit, axis in zip(fits, ("vertical", "east", "north")):
        np.testing.assert_allclose(model.mean_lengths[axis], fit["mean_lengths_in_units"],
                                   rtol=1e-12)
    # Cubic cells are fitted per cell width; their lengths in map units are 10 times those.
    scale = 1.0 if dz != dx else dx
    np.testing.assert_allclose(fits[0]["mean_lengths_in_units"],
                               np.array(fits[0]["mean_lengths"]) * scale, rtol=1e-12)


def test_a_borehole_set(vesculan_command, tmp_path):
    rng = np.random.default_rng(11)
    holes, samples = 6, 25
    hole_ids = np.repeat(np.arange(holes), samples)
    depths = np.tile(np.arange(samples) * 0.5, holes)
    points = np.column_stack([100.0 * hole_ids, 50.0 * (hole_ids % 2), 200.0 - depths])
    codes = rng.integers(0, 4, holes * samples)
    path = tmp_path / "holes.csv"
    path.write_text("x,y,z,class,hole\n" + "".join(
        "%r,%r,%r,%s,H%d\n" % (float(x), float(y), float(z), code if code else "", hole)
        for (x, y, z), code, hole in zip(points, codes, hole_ids)))
    result = vesculan.point_transiograms(points, codes, 0.5, max_lag=10,
                                         directions=["vertical"], holes=hole_ids,
                                         hole_pairs="within")
    expected = package_table(result, tmp_path)
    assert command_table(vesculan_command, tmp_path, path, "--hole", "hole", "--hole-pairs",
                         "within", "--directions", "vertical", "--width", "0.5", "--max-lag",
                         10) == expected
    assert b"\nvertical,22.5,1,1,1,0.25,0.5,0.5," in expected


def test_square_cells_label_the_outputs_in_map_units(tmp_path):
    rng = np.random.default_rng(3)
    cells = rng.integers(1, 4, (12, 15))
    labelled = vesculan.transiograms(cells, 2, spacing=30, max_lag=4, directions=[0, 90])
    plain = vesculan.transiograms(cells, 2, max_lag=4, directions=[0, 90])
    assert labelled.cell_size == 30 and plain.cell_size is None
    assert not labelled.in_map_units and labelled.width == 2
    np.testing.assert_array_equal(labelled.pairs, plain.pairs)
    np.testing.assert_array_equal(labelled.lag_centres, plain.lag_centres)
    plain.to_csv(tmp_path / "given.csv", cell_size=30)
    labelled.to_csv(tmp_path / "own.csv")
    assert (tmp_path / "own.csv").read_bytes() == (tmp_path / "given.csv").read_bytes()
    frame = labelled.to_dataframe()
    np.testing.assert_allclose(frame["distance"], frame["mean_distance"] * 30)
    labelled.to_svg(tmp_path / "own.svg")
    plain.to_svg(tmp_path / "given.svg", cell_size=30)
    assert (tmp_path / "own.svg").read_bytes() == (tmp_path / "given.svg").read_bytes()
    # Kept through pickling and merging; cells that differ between axes count in map units.
    assert pickle.loads(pickle.dumps(labelled)).cell_size == 30
    assert labelled.merged(labelled).cell_size == 30
    assert vesculan.transiograms(cells, 2, spacing=(30, 20), max_lag=4).cell_size is None
