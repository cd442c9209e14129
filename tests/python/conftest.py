"""Shared fixtures of the Python package's tests: the built console program, the bundled
examples, a plain pairwise counter to check the counts against, and seeded grids."""

import math
import os
import pathlib

import numpy as np
import pytest

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "directions: directional transiograms (need the directional counter)")


@pytest.fixture(scope="session")
def console_program():
    path = pathlib.Path(os.environ.get("VESCULAN_OMNI_BINARY",
                                       SOURCE_DIR / "build" / "release" / "vesculan-omni"))
    if not path.is_file():
        pytest.fail("the console program is not built: %s (set VESCULAN_OMNI_BINARY)" % path)
    return path


@pytest.fixture(scope="session")
def vesculan_command():
    path = pathlib.Path(os.environ.get("VESCULAN_COMMAND_BINARY",
                                       SOURCE_DIR / "build" / "release" / "vesculan"))
    if not path.is_file():
        pytest.fail("the command vesculan is not built: %s (set VESCULAN_COMMAND_BINARY)" % path)
    return path


@pytest.fixture(scope="session")
def soil_map_file():
    return SOURCE_DIR / "examples" / "meuse_soil.txt"


# The single-precision number nearest 0.99, as the lag binning adds it.
LAG_OFFSET = float(np.float32(0.99))


def sector_holds(column_offset, row_offset, azimuth, tolerance):
    """Whether the offset from a pair's first cell to its second lies in the sector
    [azimuth - tolerance, azimuth + tolerance), azimuths clockwise from north (row 0)."""
    if tolerance == 180:
        return True
    bearing = math.degrees(math.atan2(column_offset, -row_offset)) % 360.0
    return (bearing - (azimuth - tolerance)) % 360.0 < 2 * tolerance


def count_pairs_one_by_one(codes, class_count, width, lag_count, directions=((0.0, 180.0),)):
    """The plain pairwise loop: pairs[direction, from - 1, to - 1, lag - 1], the distances of
    each direction's and lag's pairs summed, and their number. codes: 0 marks no data."""
    rows, columns = codes.shape
    cells = [(row, column, int(codes[row, column])) for row in range(rows)
             for column in range(columns) if codes[row, column] != 0]
    pairs = np.zeros((len(directions), class_count, class_count, lag_count), dtype=np.int64)
    distance_sums = np.zeros((len(directions), lag_count))
    lag_pairs = np.zeros((len(directions), lag_count), dtype=np.int64)
    for first_row, first_column, first in cells:
        for second_row, second_column, second in cells:
            if (first_row, first_column) == (second_row, second_column):
                continue
            column_offset = second_column - first_column
            row_offset = second_row - first_row
            distance = math.sqrt(column_offset ** 2 + row_offset ** 2)
            lag = int(distance / width + LAG_OFFSET)
            if not 1 <= lag <= lag_count:
                continue
            for index, (azimuth, tolerance) in enumerate(directions):
                if sector_holds(column_offset, row_offset, azimuth, tolerance):
                    pairs[index, first - 1, second - 1, lag - 1] += 1
                    distance_sums[index, lag - 1] += distance
                    lag_pairs[index, lag - 1] += 1
    return pairs, distance_sums, lag_pairs


def patchy_grid(rows, columns, class_count, seed, no_data_share=0.1):
    """A seeded grid of patches of classes 1..class_count with some no-data cells (0)."""
    generator = np.random.default_rng(seed)
    coarse = generator.integers(1, class_count + 1,
                                size=(rows // 4 + 2, columns // 4 + 2), dtype=np.int32)
    grid = np.kron(coarse, np.ones((4, 4), dtype=np.int32))[:rows, :columns].copy()
    speckle = generator.random((rows, columns)) < 0.2
    grid[speckle] = generator.integers(1, class_count + 1, size=int(speckle.sum()))
    grid[generator.random((rows, columns)) < no_data_share] = 0
    return grid
