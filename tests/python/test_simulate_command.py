"""The command vesculan simulate: its outputs as a set, conditioning kept, georeference
taken over from --like, refusals."""

import json
import subprocess

import numpy as np
import pytest
import rasterio
from rasterio.transform import from_origin

import vesculan

EAST = np.array([[-0.25, 0.15, 0.10], [0.15, -0.30, 0.15], [0.10, 0.15, -0.25]])
OUTPUTS = ["frequencies.tif", "most-frequent.tif", "realizations.svg", "realizations.tif",
           "summary.json"]


def run(command, *arguments):
    return subprocess.run([str(command), *map(str, arguments)], capture_output=True, text=True)


def bands(path):
    with rasterio.open(path) as raster:
        return raster.read(), raster.transform, raster.crs, raster.nodata


def test_a_map_conditioned_on_itself_keeps_every_mapped_cell(vesculan_command, soil_map_file,
                                                              tmp_path):
    fitted = run(vesculan_command, "transiograms", soil_map_file, "--directions", "0,90",
                 "--fit", "markov", "--output", tmp_path / "fit")
    assert fitted.returncode == 0, fitted.stderr
    done = run(vesculan_command, "simulate", "--model", tmp_path / "fit" / "fit.json", "--like",
               soil_map_file, "--conditioning", soil_map_file, "--realizations", 3, "--seed", 9,
               "--output", tmp_path / "sim", "--quiet")
    assert done.returncode == 0, done.stderr
    assert sorted(path.name for path in (tmp_path / "sim").iterdir()) == OUTPUTS
    cells, _ = vesculan.read_sample_file(soil_map_file)
    mapped = cells > 0
    realizations = bands(tmp_path / "sim" / "realizations.tif")[0]
    assert realizations.shape == (3,) + cells.shape
    assert np.all(realizations[:, mapped] == cells[mapped])
    assert np.all(realizations[:, ~mapped] == 0)
    frequencies = bands(tmp_path / "sim" / "frequencies.tif")[0]
    assert set(np.unique(frequencies)) <= {0.0, 1.0}
    most = bands(tmp_path / "sim" / "most-frequent.tif")[0][0]
    assert np.all(most[mapped] == cells[mapped]) and np.all(most[~mapped] == 0)
    summary = json.loads((tmp_path / "sim" / "summary.json").read_text())
    assert summary["seed"] == 9 and sorted(summary["files"]) == OUTPUTS
    assert len(summary["realizations"]) == 3
    for measured in summary["realizations"]:
        assert abs(sum(measured["proportions"]) - 1) < 1e-9
        assert len(measured["mean_lengths"]["east"]) == len(measured["proportions"])
    assert (tmp_path / "sim" / "realizations.svg").read_text().startswith("<?xml")


def test_like_a_georeferenced_raster_with_rates_per_map_unit(vesculan_command, tmp_path):
    model = vesculan.markov_model({"east": EAST / 10, "north": EAST / 5}, unit="map_unit")
    model.to_json(tmp_path / "model.json")
    grid = np.ones((30, 40), np.int32)
    grid[:5, :5] = 0
    transform = from_origin(1000.0, 2000.0, 10.0, 10.0)
    with rasterio.open(tmp_path / "like.tif", "w", driver="GTiff", width=40, height=30, count=1,
                       dtype="int32", nodata=0, transform=transform, crs="EPSG:28992") as out:
        out.write(grid, 1)
    done = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--like",
               tmp_path / "like.tif", "--realizations", 2, "--output", tmp_path / "sim", "-q")
    assert done.returncode == 0, done.stderr
    cells, written_transform, crs, nodata = bands(tmp_path / "sim" / "realizations.tif")
    assert written_transform == transform and crs.to_epsg() == 28992 and nodata == 0
    assert np.all(cells[:, :5, :5] == 0) and np.all(cells[:, 5:, :] > 0)
    again = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--shape",
                "40,30", "--output", tmp_path / "shape", "-q")
    assert again.returncode == 1 and "per map unit" in again.stderr


def test_the_proportion_correction_is_the_library_s(vesculan_command, tmp_path):
    model = vesculan.markov_model({"east": EAST, "north": EAST * 2})
    model.to_json(tmp_path / "model.json")
    for correction in (0, 2.5):
        done = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--shape",
                   "30,20", "--proportion-correction", correction, "--realizations", 2,
                   "--seed", 5, "--output", tmp_path / "sim", "-q")
        assert done.returncode == 0, done.stderr
        expected = vesculan.simulate(model, (20, 30), realizations=2, seed=5,
                                     proportion_correction=correction)
        assert np.array_equal(bands(tmp_path / "sim" / "realizations.tif")[0], expected)
        summary = json.loads((tmp_path / "sim" / "summary.json").read_text())
        assert summary["proportion_correction"] == correction


@pytest.mark.parametrize("arguments, status, said", [
    (["--shape", "10,10"], 2, "--model"),
    (["--model", "m.json", "--output", "out"], 2, "--like MAP or --shape"),
    (["--model", "m.json", "--shape", "0,10", "--output", "out"], 2, "--shape"),
    (["--model", "missing.json", "--shape", "10,10", "--output", "out"], 1, "missing.json"),
])
def test_refusals(vesculan_command, tmp_path, arguments, status, said):
    done = subprocess.run([str(vesculan_command), "simulate", *arguments], cwd=tmp_path,
                          capture_output=True, text=True)
    assert done.returncode == status and said in done.stderr
    assert not (tmp_path / "out").exists()


def test_a_failed_run_leaves_the_earlier_outputs(vesculan_command, tmp_path):
    vesculan.markov_model(EAST).to_json(tmp_path / "model.json")
    first = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--shape",
                "20,10", "--output", tmp_path / "sim", "-q")
    assert first.returncode == 0, first.stderr
    before = {path.name: path.read_bytes() for path in (tmp_path / "sim").iterdir()}
    conditioning = tmp_path / "known.txt"
    conditioning.write_text("20 10\n1 9\n" + "\n".join([" ".join(["9"] * 20)] * 10) + "\n")
    failed = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--shape",
                 "20,10", "--conditioning", conditioning, "--output", tmp_path / "sim", "-q")
    assert failed.returncode == 1 and "class 9" in failed.stderr
    assert {path.name: path.read_bytes() for path in (tmp_path / "sim").iterdir()} == before


def test_points_of_a_table_are_snapped_to_their_cells(vesculan_command, tmp_path):
    vesculan.markov_model(EAST).to_json(tmp_path / "model.json")
    (tmp_path / "points.csv").write_text("id,x,y,class\na,0.5,0.5,2\nb,12.9,3.1,3\nc,12.2,3.7,3\n")
    done = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--shape",
               "20,10", "--conditioning", tmp_path / "points.csv", "--realizations", 4,
               "--output", tmp_path / "sim", "-q")
    assert done.returncode == 0, done.stderr
    cells = bands(tmp_path / "sim" / "realizations.tif")[0]
    assert np.all(cells[:, 0, 0] == 2) and np.all(cells[:, 3, 12] == 3)
    summary = json.loads((tmp_path / "sim" / "summary.json").read_text())
    assert summary["grid"]["conditioning_cells"] == 2
    (tmp_path / "clash.csv").write_text("x,y,class\n12.9,3.1,3\n12.2,3.7,1\n")
    clash = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--shape",
                "20,10", "--conditioning", tmp_path / "clash.csv", "--output", tmp_path / "c")
    assert clash.returncode == 1
    assert "clash.csv:3" in clash.stderr and "on line 2" in clash.stderr
    (tmp_path / "outside.csv").write_text("x,y,class\n25,3,1\n")
    outside = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--shape",
                  "20,10", "--conditioning", tmp_path / "outside.csv", "--output", tmp_path / "c")
    assert outside.returncode == 1 and "outside the grid" in outside.stderr


def read_gslib_grid(path, shape):
    """The columns of a GSLIB grid file as arrays of the library's order (layers from the
    top, rows from the north), and the names."""
    lines = path.read_text().splitlines()
    count = int(lines[1])
    names = lines[2:2 + count]
    values = np.loadtxt(lines[2 + count:], ndmin=2)
    layers, rows, columns = shape
    grids = values.T.reshape(count, layers, rows, columns)[:, ::-1, ::-1, :]
    return names, grids


@pytest.mark.parametrize("unit, cell_size, spacing", [
    ("map_unit", 2.0, (0.5, 2.0, 2.0)),  # the library's steps: the sides themselves
    ("cell", 2.0, (0.25, 1.0, 1.0)),     # a cell width across, the thickness over the size
])
def test_a_3d_grid_is_the_library_s_drawing_with_its_boreholes(vesculan_command, tmp_path, unit,
                                                                 cell_size, spacing):
    vertical = np.array([[-0.9, 0.6, 0.3], [0.6, -1.2, 0.6], [0.3, 0.6, -0.9]])
    model = vesculan.markov_model({"east": EAST, "north": EAST * 2, "vertical": vertical},
                                  unit=unit)
    model.to_json(tmp_path / "model.json")
    shape = (5, 6, 8)  # layers, rows, columns
    origin = (500.0, 100.0, -20.0)
    # One hole at x 503, y 111: the south-west corner is (500, 100), so column 2 and row 1
    # from the north, and layers of 0.5 from z -20 up.
    logs = [(-17.9, 1), (-18.2, 2), (-19.5, 3), (-20.0, 2), (-10.0, 0)]
    (tmp_path / "hole.csv").write_text(
        "x,y,z,class\n" + "".join(f"503,111,{z},{code}\n" for z, code in logs))
    conditioning = np.zeros(shape, np.int32)
    for z, code in logs[:4]:
        conditioning[shape[0] - 1 - int((z - origin[2]) // 0.5), 0, 1] = code
    done = run(vesculan_command, "simulate", "--model", tmp_path / "model.json", "--shape",
               "8,6,5", "--cell-size", cell_size, "--layer-thickness", 0.5, "--origin",
               ",".join(map(str, origin)), "--conditioning", tmp_path / "hole.csv",
               "--realizations", 3, "--seed", 11, "--output", tmp_path / "sim", "-q")
    assert done.returncode == 0, done.stderr
    names, drawn = read_gslib_grid(tmp_path / "sim" / "realizations.gslib", shape)
    assert names == ["realization_1", "realization_2", "realization_3"]
    expected = vesculan.simulate(model, shape, spacing=spacing, conditioning=conditioning,
                                 realizations=3, seed=11)
    assert np.array_equal(drawn, expected)
    assert np.all(drawn[:, conditioning > 0] == conditioning[conditioning > 0])
    _, frequencies = read_gslib_grid(tmp_path / "sim" / "frequencies.gslib", shape)
    shares, most = vesculan.class_frequencies(expected, 3)
    assert np.allclose(frequencies, shares, atol=1e-6)
    assert np.array_equal(read_gslib_grid(tmp_path / "sim" / "most-frequent.gslib", shape)[1][0],
                          most)

    summary = json.loads((tmp_path / "sim" / "summary.json").read_text())
    grid = summary["grid"]
    assert (grid["layers"], grid["rows"], grid["columns"]) == (5, 6, 8)
    assert grid["spacing"] == [cell_size, cell_size, 0.5] and grid["origin"] == list(origin)
    assert grid["conditioning_cells"] == 4
    assert summary["files"] == ["realizations.gslib", "frequencies.gslib",
                                "most-frequent.gslib", "realizations.svg", "summary.json"]
    assert np.allclose(summary["model"]["rates"]["vertical"], vertical)
    for k, measured in enumerate(summary["realizations"]):
        counts = np.bincount(expected[k].ravel(), minlength=4)[1:]
        assert np.allclose(measured["proportions"], counts / counts.sum())
        assert set(measured["mean_lengths"]) == {"east", "north", "vertical"}
        assert all(length is None or length > 0
                   for axis in measured["mean_lengths"].values() for length in axis)
        assert len(measured["mean_lengths"]["vertical"]) == 3
