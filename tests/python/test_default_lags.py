"""The default lags of every door: vesculan.transiograms, the command vesculan and
vesculan.dask report the same lags of the same map and fit the same Markov chain to them;
max_lag="all" counts every lag, which the result files need."""

import json
import subprocess

import numpy as np
import pytest

import vesculan
import vesculan.dask
from conftest import patchy_grid


@pytest.mark.parametrize("shape, width, expected", [
    ((104, 78), 1, 38), ((10, 10), 1, 4), ((11, 11), 2, 3), ((1, 100), 1, 49),
    ((100, 1), 1, 49), ((1, 1), 1, 1), ((2, 2), 5, 1),
])
def test_default_max_lag_reaches_half_the_shorter_side(shape, width, expected):
    assert vesculan.default_max_lag(shape, width) == expected


def test_the_default_and_all_lags_of_a_grid():
    codes = patchy_grid(14, 23, 3, seed=41)
    default = vesculan.transiograms(codes, 2)
    every = vesculan.transiograms(codes, 2, max_lag="all")
    assert len(default.lag_centres) == vesculan.default_max_lag(codes.shape, 2) == 3
    assert len(every.lag_centres) == vesculan.console_lag_count(codes.shape, 2) == 13
    np.testing.assert_array_equal(every.pairs[:, :, :3], default.pairs)
    with pytest.raises(ValueError, match="max_lag"):
        vesculan.transiograms(codes, 2, max_lag="most")


def test_result_files_take_every_lag_only(tmp_path):
    codes = patchy_grid(14, 23, 3, seed=42)
    with pytest.raises(vesculan.Error, match='max_lag="all"') as refused:
        vesculan.transiograms(codes, 1).write_result_files(tmp_path)
    assert refused.value.code == vesculan.ErrorCode.BEYOND_RESULT_FILES
    assert list(tmp_path.iterdir()) == []
    vesculan.transiograms(codes, 1, max_lag="all").write_result_files(tmp_path)
    assert (tmp_path / "VesculanOmni_1.txt").is_file()


def test_command_python_and_dask_agree_on_the_default(tmp_path, vesculan_command,
                                                      soil_map_file):
    cells, class_count = vesculan.read_sample_file(soil_map_file)
    width = 2
    output = tmp_path / "run"
    subprocess.run([str(vesculan_command), "transiograms", str(soil_map_file), "--width",
                    str(width), "--fit", "markov", "--output", str(output), "--quiet"],
                   check=True, stdout=subprocess.DEVNULL)
    summary = json.loads((output / "summary.json").read_text())
    fitted = json.loads((output / "fit.json").read_text())

    python = vesculan.transiograms(cells, width, class_count=class_count)
    lags = vesculan.default_max_lag(cells.shape, width)
    assert len(python.lag_centres) == lags == summary["lag_count"]
    assert python.lag_centres[-1] == summary["max_lag"]
    model = python.fit("markov")
    assert len(fitted["fits"]) == 1
    np.testing.assert_allclose(model.rate_matrix, fitted["fits"][0]["rate_matrix"], rtol=1e-9,
                               atol=1e-12)
    assert model.error == pytest.approx(fitted["fits"][0]["error"], rel=1e-9)
    np.testing.assert_allclose(fitted["proportions"], python.proportions, rtol=1e-15)

    pytest.importorskip("dask")
    distributed = pytest.importorskip("distributed")
    with distributed.Client(processes=False, n_workers=1, threads_per_worker=2,
                            dashboard_address=None) as client:
        tiled = vesculan.dask.transiograms(cells, width, tile=30, class_count=class_count,
                                           client=client)
        every = vesculan.dask.transiograms(cells, width, max_lag="all", tile=40,
                                           class_count=class_count, client=client)
    np.testing.assert_array_equal(tiled.lag_centres, python.lag_centres)
    np.testing.assert_array_equal(tiled.pairs, python.pairs)
    np.testing.assert_allclose(tiled.fit("markov").rate_matrix, model.rate_matrix,
                               rtol=1e-9, atol=1e-12)

    # Every lag, counted tile by tile, writes the console program's files.
    assert len(every.lag_centres) == vesculan.console_lag_count(cells.shape, width)
    written = tmp_path / "written"
    written.mkdir()
    every.write_result_files(written)
    whole = tmp_path / "whole"
    whole.mkdir()
    vesculan.transiograms(cells, width, class_count=class_count,
                          max_lag="all").write_result_files(whole)
    assert (written / "VesculanOmni_1.txt").read_bytes() == \
        (whole / "VesculanOmni_1.txt").read_bytes()
