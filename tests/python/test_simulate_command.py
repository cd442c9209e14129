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
