"""vesculan.transiograms and its result: against the console program, the plain pairwise
loop, every input form, bad input, the tidy table, failures, interrupts and threads."""

import decimal
import os
import pathlib
import shutil
import signal
import subprocess
import threading
import time

import numpy as np
import pytest

import vesculan
from conftest import count_pairs_one_by_one, patchy_grid


def file_probability_text(value):
    """A probability as the result files print it: four decimals, half away from zero."""
    rounded = decimal.Decimal(float(value)).quantize(decimal.Decimal("0.0001"),
                                                     rounding=decimal.ROUND_HALF_UP)
    return "%.4f" % rounded


def read_result_file_rows(path, class_count):
    """The class proportions of VesculanOmni_1.txt and its probability rows, the identity
    first: [p(1,1), p(1,2), .., p(K,K)] for the from-classes up to class_count."""
    lines = pathlib.Path(path).read_bytes().decode("ascii").split("\r\n")
    proportions = [float(v) for v in lines[2].split(";") if v.strip()]
    rows = []
    for line in lines[5:]:
        if not line.strip():
            continue
        fields = [field.strip() for field in line.split(";")]
        rows.append([float(v) for v in fields[1:1 + class_count * class_count]])
    return proportions, rows


@pytest.mark.parametrize("width", [1, 2, 7])
def test_soil_map_gives_the_console_programs_results(tmp_path, console_program, soil_map_file,
                                                     width):
    run_folder = tmp_path / "run"
    run_folder.mkdir()
    shutil.copy(soil_map_file, run_folder / "sampledata.txt")
    subprocess.run([str(console_program)], input=b"%d\n" % width, cwd=run_folder,
                   stdout=subprocess.DEVNULL, check=True)

    cells, class_count = vesculan.read_sample_file(soil_map_file)
    result = vesculan.transiograms(cells, width, class_count=class_count, max_lag="all")
    proportions, rows = read_result_file_rows(run_folder / "VesculanOmni_1.txt", class_count)
    assert len(rows) == len(result.lag_centres) + 1  # the identity line first
    assert np.allclose(result.proportions, proportions, atol=5e-5)
    for lag, row in enumerate(rows[1:]):
        for index, printed in enumerate(row):
            origin, target = divmod(index, class_count)
            share = result.probabilities[origin, target, lag]
            if result.from_pairs[origin, lag] == 0:
                assert np.isnan(share) and printed == 0
                continue
            ours = float(file_probability_text(share))
            if ours != printed:
                # The files round the single-precision quotient, which may lie across a
                # rounding boundary from the double one.
                assert abs(ours - printed) <= 0.0001 + 1e-12
                assert float(file_probability_text(np.float32(share))) == printed

    written = tmp_path / "written"
    written.mkdir()
    result.write_result_files(written)
    expected = sorted(p.name for p in run_folder.glob("VesculanOmni_*.txt"))
    assert sorted(p.name for p in written.iterdir()) == expected
    for name in expected:
        assert (written / name).read_bytes() == (run_folder / name).read_bytes(), name


@pytest.mark.parametrize("width, max_lag", [(1, None), (2, None), (1, 15)])
def test_counts_equal_the_pairwise_loop(width, max_lag):
    codes = patchy_grid(9, 13, 4, seed=width * 10 + (max_lag or 0))
    result = vesculan.transiograms(codes, width, class_count=4, max_lag=max_lag)
    lag_count = len(result.lag_centres)
    pairs, distance_sums, lag_pairs = count_pairs_one_by_one(codes, 4, width, lag_count)

    assert result.pairs.dtype == np.int64 and result.pairs.shape == (4, 4, lag_count)
    assert result.from_pairs.dtype == np.int64 and result.from_pairs.shape == (4, lag_count)
    assert result.probabilities.dtype == np.float64
    assert result.mean_distances.shape == (lag_count,)
    for array in (result.pairs, result.from_pairs, result.probabilities, result.mean_distances,
                  result.proportions, result.lag_centres):
        assert array.flags.owndata
    np.testing.assert_array_equal(result.pairs, pairs[0])
    np.testing.assert_array_equal(result.from_pairs, pairs[0].sum(axis=1))
    no_pairs = result.from_pairs == 0
    assert np.array_equal(np.isnan(result.probabilities),
                          np.broadcast_to(no_pairs[:, None, :], result.probabilities.shape))
    if max_lag:
        # The farthest pair of valid cells lies in the last lag; a lag beyond it is refused.
        assert not no_pairs[:, -1].all()
        with pytest.raises(ValueError, match="beyond lag %d," % max_lag):
            vesculan.transiograms(codes, width, class_count=4, max_lag=max_lag + 1)
    with np.errstate(invalid="ignore", divide="ignore"):
        np.testing.assert_array_equal(result.probabilities,
                                      pairs[0] / pairs[0].sum(axis=1)[:, None, :])
        np.testing.assert_allclose(result.mean_distances, distance_sums[0] / lag_pairs[0],
                                   rtol=1e-12)
    valid = codes[codes != 0]
    np.testing.assert_allclose(result.proportions, [np.mean(valid == k) for k in range(1, 5)])
    np.testing.assert_array_equal(result.lag_centres,
                                  np.arange(1, lag_count + 1) * width - width // 2)
    np.testing.assert_array_equal(result.classes, [1, 2, 3, 4])
    assert result.width == width and result.directions is None
    assert result.valid_cells == valid.size


def test_every_input_form_gives_the_same_counts():
    codes = patchy_grid(20, 30, 5, seed=7)
    expected = vesculan.transiograms(codes, 2).pairs

    with_markers = codes.astype(np.int64)
    with_markers[with_markers == 0] = -9999
    masked = np.ma.masked_equal(np.where(codes == 0, 3, codes), 3)
    masked.mask = codes == 0
    wide = np.zeros((40, 90), dtype=np.int32)
    wide[::2, ::3] = codes
    forms = {
        "int8": (codes.astype(np.int8), {}),
        "uint8 with 255 for no data": (np.where(codes == 0, 255, codes).astype(np.uint8),
                                       {"nodata": 255}),
        "uint64": (codes.astype(np.uint64), {}),
        "int16 with -9999": (with_markers.astype(np.int16), {}),
        "int64 with -9999": (with_markers, {}),
        "masked array": (masked, {"nodata": ()}),
        "Fortran order": (np.asfortranarray(codes), {}),
        "strided view": (wide[::2, ::3], {}),
        "transposed twice": (codes.T.copy().T, {}),
    }
    for name, (cells, options) in forms.items():
        result = vesculan.transiograms(cells, 2, **options)
        np.testing.assert_array_equal(result.pairs, expected, err_msg=name)


@pytest.mark.parametrize("cells, options, message", [
    (np.ones((2, 3, 4), dtype=np.int32), {}, r"max_lag is required for a 3-D grid"),
    (np.ones((2, 2, 3, 4), dtype=np.int32), {}, r"2-D array .* not 4-D"),
    (np.ones(5, dtype=np.int32), {}, r"2-D array .* not 1-D"),
    (np.ones((3, 3)), {}, r"integer class codes, not float64"),
    (np.ones((3, 3), dtype=bool), {}, r"integer class codes, not bool"),
    (np.zeros((0, 3), dtype=np.int32), {}, r"0 rows and 3 columns"),
    (np.array([[1, 2], [-5, 1]]), {}, r"the code -5 at row 1, column 0 .*no class"),
    (np.array([[1, 2], [1, 0]]), {"nodata": -9999}, r"the code 0 at row 1, column 1"),
    (np.array([[1, 2], [7, 1]]), {"class_count": 5}, r"the code 7 at row 1, column 0 .*class_count 5"),
    (np.array([[1, 300]]), {}, r"the code 300 at row 0, column 1 .*255"),
    (np.array([[0, -9999]]), {}, r"no cell holds data"),
    (np.array([[1, 2]]), {"width": 0}, r"width of 0: it must be 1 to 100"),
    (np.array([[1, 2]]), {"width": 101}, r"width of 101"),
    (np.array([[1, 2]]), {"width": 1.5}, r"width must be an integer"),
    (np.array([[1, 2]]), {"max_lag": 0}, r"max_lag of 0"),
    (np.array([[1, 2]]), {"class_count": 0}, r"class_count of 0"),
    (np.array([[1, 2]]), {"threads": 0}, r"threads of 0"),
    (np.array([[1, 2]]), {"memory_budget": 0}, r"memory_budget of 0"),
    (np.array([[1, 2]]), {"directions": [(0, 0)]}, r"tolerance"),
    (np.array([[1, 2]]), {"directions": ["north"]}, r"azimuth or an \(azimuth, tolerance\)"),
])
def test_bad_input_raises_value_error(cells, options, message):
    with pytest.raises(ValueError, match=message):
        vesculan.transiograms(cells, **{"width": 1, **options})


def test_tidy_table_of_a_worked_example(tmp_path):
    # Three cells in a row, 1 2 1: at lag 1 the neighbours (1->2 and 2->1, twice each), at
    # lag 2 the two ends (1->1 twice), the farthest pair.
    result = vesculan.transiograms(np.array([[1, 2, 1]]), 1, max_lag=2)
    path = tmp_path / "transiograms.csv"
    result.to_csv(path, cell_size=0.5)
    assert path.read_bytes() == (
        b"direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p\n"
        b"omni,,1,1,1,1,1,0.5,0,2,0\n"
        b"omni,,1,1,2,2,2,1,2,2,1\n"
        b"omni,,1,2,1,1,1,0.5,2,2,1\n"
        b"omni,,1,2,2,2,2,1,0,2,0\n"
        b"omni,,2,1,1,1,1,0.5,2,2,1\n"
        b"omni,,2,1,2,2,2,1,0,0,\n"
        b"omni,,2,2,1,1,1,0.5,0,2,0\n"
        b"omni,,2,2,2,2,2,1,0,0,\n")
    # 1 . 2: lag 1 holds no pair at all, so its distances are empty too.
    gap = tmp_path / "gap.csv"
    vesculan.transiograms(np.array([[1, 0, 2]]), 1, max_lag=2).to_csv(gap, cell_size=0.5)
    assert gap.read_text().splitlines()[1:3] == ["omni,,1,1,1,1,,,0,0,", "omni,,1,1,2,2,2,1,0,1,0"]
    result.to_csv(path)
    assert path.read_text().splitlines()[1] == "omni,,1,1,1,1,1,,0,2,0"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["gap.csv", "transiograms.csv"]  # no temporary left


def test_data_frame_holds_the_csv_table(tmp_path):
    pandas = pytest.importorskip("pandas")
    result = vesculan.transiograms(patchy_grid(12, 10, 3, seed=3), 2, max_lag=8)
    path = tmp_path / "table.csv"
    result.to_csv(path, cell_size=30)
    frame = result.to_dataframe(cell_size=30)
    written = pandas.read_csv(path, keep_default_na=False, na_values=[""],
                              float_precision="round_trip")
    assert list(frame.columns) == list(written.columns)
    assert len(frame) == 3 * 3 * 8
    for column in ("from", "to", "lag", "h", "pairs", "from_pairs"):
        np.testing.assert_array_equal(frame[column], written[column], err_msg=column)
    for column in ("mean_distance", "distance", "p"):
        # The CSV's reals read back to the same doubles.
        np.testing.assert_array_equal(frame[column], written[column], err_msg=column)
    assert (frame["direction"] == "omni").all() and frame["tolerance"].isna().all()


def test_figure_is_an_svg_document(tmp_path):
    result = vesculan.transiograms(patchy_grid(12, 10, 3, seed=4), 1)
    path = tmp_path / "figure.svg"
    result.to_svg(path, cell_size=25)
    document = path.read_text()
    assert document.lstrip().startswith("<") and "<svg" in document
    assert document.count('id="curve-') == 9
    assert [p.name for p in tmp_path.iterdir()] == ["figure.svg"]  # no temporary left


def test_library_failures_raise_vesculan_error(tmp_path):
    result = vesculan.transiograms(np.array([[1, 2, 1]]), 1, max_lag="all")
    with pytest.raises(vesculan.Error) as caught:
        result.write_result_files(tmp_path / "missing")
    assert isinstance(caught.value, RuntimeError)
    assert caught.value.code is vesculan.ErrorCode.OPEN_NOT_FOUND
    assert caught.value.code == 6416
    assert caught.value.operation == "OPEN"
    assert not caught.value.arithmetic
    assert not hasattr(caught.value, "report")
    with pytest.raises(vesculan.Error) as caught:
        vesculan.read_sample_file(tmp_path / "none.txt")
    assert caught.value.code in (vesculan.ErrorCode.OPEN_NOT_FOUND, vesculan.ErrorCode.END_OF_FILE)
    (tmp_path / "bad.txt").write_text("2 1\n1 2\n1 2.5\n")
    with pytest.raises(vesculan.Error) as caught:
        vesculan.read_sample_file(tmp_path / "bad.txt")
    assert caught.value.code is vesculan.ErrorCode.INVALID_INTEGER


def test_error_codes_are_the_librarys_with_their_numbers():
    codes = vesculan.ErrorCode
    assert issubclass(codes, int)
    cases = [("CANCELLED", 6607), ("BEYOND_BUDGET", 6608), ("ARGUMENT_OUT_OF_RANGE", 6609),
             ("MODEL_INVALID", 6618), ("CONDITIONING_INVALID", 6619),
             ("OPEN_NOT_FOUND", 6416), ("INVALID_INTEGER", 6101),
             ("INVALID_OPERATION_FAULT", 16101), ("DIVISION_BY_ZERO_FAULT", 16103),
             ("OVERFLOW_FAULT", 16104), ("OUT_OF_MEMORY", 6700)]
    for name, value in cases:
        assert codes[name] == value, name
    assert len({member.value for member in codes}) == len(codes)
    assert all(name.isupper() for name in codes.__members__)
    assert codes.__module__ == "vesculan"
    assert "code" in vesculan.Error.__doc__
    # The type stubs name every member, in the order of their values.
    stubs = pathlib.Path(vesculan.__file__).with_name("__init__.pyi").read_text()
    stubbed = stubs.split("class ErrorCode(IntEnum):\n", 1)[1].split("\n\n", 1)[0]
    assert [line.split()[0] for line in stubbed.splitlines()] == list(codes.__members__)


def test_a_memory_budget_trades_speed_for_memory_and_refuses_what_cannot_fit():
    # 12 classes on 600 x 600 cells: the default count holds every class spectrum at once
    # (about 55 MB), 16 MB a few of them at a time, 1 MB not even the buffers of one.
    codes = patchy_grid(600, 600, 12, seed=21)
    whole = vesculan.transiograms(codes, max_lag=80, threads=2)
    tight = vesculan.transiograms(codes, max_lag=80, threads=2, memory_budget=16 * 2**20)
    np.testing.assert_array_equal(tight.pairs, whole.pairs)
    np.testing.assert_array_equal(tight.mean_distances, whole.mean_distances)
    with pytest.raises(vesculan.Error) as caught:
        vesculan.transiograms(codes, max_lag=80, memory_budget=2**20)
    assert caught.value.code is vesculan.ErrorCode.BEYOND_BUDGET


def test_progress_callback_sees_the_count_and_its_exception_ends_it():
    codes = patchy_grid(300, 300, 5, seed=5)
    shares = []
    vesculan.transiograms(codes, 1, progress=shares.append)
    assert shares and shares == sorted(shares) and 0 <= shares[0] and shares[-1] <= 1

    def refuse(share):
        raise LookupError("stop here")

    with pytest.raises(LookupError, match="stop here"):
        vesculan.transiograms(codes, 1, progress=refuse)


def test_ctrl_c_stops_a_long_count_within_a_second():
    codes = patchy_grid(2000, 2000, 20, seed=6)
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(0.5, interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            vesculan.transiograms(codes, 2)
        stopped = time.monotonic()
    finally:
        timer.cancel()
    assert sent, "the count ended before the interrupt was sent"
    assert stopped - sent[0] < 1.0


def test_two_threads_at_once_give_the_results_of_one_at_a_time():
    grids = [patchy_grid(400, 300, 6, seed=8), patchy_grid(300, 400, 4, seed=9)]
    alone = [vesculan.transiograms(grid, 2).pairs for grid in grids]
    together = [None, None]

    def count(index):
        together[index] = vesculan.transiograms(grids[index], 2).pairs

    workers = [threading.Thread(target=count, args=(index,)) for index in range(2)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    for index in range(2):
        np.testing.assert_array_equal(together[index], alone[index])


def test_whole_circle_as_directions_adds_a_direction_axis(tmp_path):
    codes = patchy_grid(15, 12, 3, seed=12)
    omni = vesculan.transiograms(codes, 2)
    both = vesculan.transiograms(codes, 2, directions=[(0, 180), (-90, 180)])
    assert both.directions == ((0.0, 180.0), (270.0, 180.0))
    lags = len(omni.lag_centres)
    assert both.pairs.shape == both.probabilities.shape == (2, 3, 3, lags)
    assert both.from_pairs.shape == (2, 3, lags) and both.mean_distances.shape == (2, lags)
    for direction in range(2):
        np.testing.assert_array_equal(both.pairs[direction], omni.pairs)
        np.testing.assert_array_equal(both.probabilities[direction], omni.probabilities)
        np.testing.assert_array_equal(both.mean_distances[direction], omni.mean_distances)
    omni.to_csv(tmp_path / "omni.csv")
    both.to_csv(tmp_path / "both.csv")
    omni_lines = (tmp_path / "omni.csv").read_text().splitlines()
    assert (tmp_path / "both.csv").read_text().splitlines() == omni_lines + omni_lines[1:]
    every = vesculan.transiograms(codes, 2, directions=[(0, 180), (-90, 180)], max_lag="all")
    every.write_result_files(tmp_path)  # the first direction is the whole circle
