"""Arguments the calls cannot take are refused with an exception that names the argument and
what it may be, also where a number is too large for the library's calls to take at all."""

import numpy as np
import pytest

import vesculan
import vesculan.dask

CELLS = np.array([[1, 2], [2, 1]])


def _transiograms(**options):
    return vesculan.transiograms(CELLS, 1, **options)


def _lag_map(**options):
    return vesculan.lag_map(CELLS, **{"max_offset": 1, **options})


def _tile(**options):
    return vesculan.tile_transiograms(CELLS, **{"tile_shape": (2, 2), "max_lag": 1,
                                                "class_count": 2, **options})


def _dask(**options):
    return vesculan.dask.transiograms(CELLS, 1, **options)


@pytest.mark.parametrize("call, options, error, message", [
    (_transiograms, {"class_count": 2 ** 70}, ValueError,
     r"^class_count of 1180591620717411303424: it must be 1 to 255$"),
    (_transiograms, {"class_count": 256}, ValueError, r"^class_count of 256: it must be 1 to 255$"),
    (_transiograms, {"max_lag": 2 ** 40}, ValueError,
     r'^max_lag of 1099511627776: it must be 1 to 2147483647, None or "all"$'),
    (_transiograms, {"max_lag": 2.5}, ValueError,
     r'^max_lag must be an integer, None or "all", not 2.5$'),
    (_transiograms, {"threads": 2 ** 40}, ValueError,
     r"^threads of 1099511627776: it must be 1 to 2147483647, or None for every core$"),
    (_transiograms, {"memory_budget": 2 ** 64}, ValueError,
     r"^memory_budget of 18446744073709551616: it must be 1 to 18446744073709551615, or None"),
    (_transiograms, {"nodata": 2.5}, TypeError,
     r"^nodata must be an integer class code or a sequence of them \(or None\), not 2.5$"),
    (_transiograms, {"nodata": "0"}, TypeError, r"^nodata must be .* not '0'$"),
    (_transiograms, {"nodata": [2 ** 63]}, ValueError,
     r"^nodata value of 9223372036854775808: it must be -9223372036854775808 to "),
    (_transiograms, {"progress": "yes"}, TypeError,
     r"^progress must be True .*, False or a callable taking the share done .*, not 'yes'$"),
    (_transiograms, {"progress": 1}, TypeError, r"^progress must be True .* not 1$"),
    (_transiograms, {"directions": [0, (360, 22.5)]}, ValueError,
     r"^directions 1 and 2 are the same sector \(azimuth 0, tolerance 22.5 degrees\); give "
     r"each direction once$"),
    (_transiograms, {"directions": [(90, 180), (-270, 180)]}, ValueError,
     r"^directions 1 and 2 are the same whole circle \(azimuth 90, tolerance 180 degrees\)"),
    (_tile, {"directions": [45, 90, 45]}, ValueError, r"^directions 1 and 3 are the same sector"),
    (_lag_map, {"max_offset": 2 ** 40}, ValueError,
     r"^max_offset of 1099511627776: it must be 1 to 32768$"),
    (_lag_map, {"class_count": 2 ** 70}, ValueError, r"^class_count of .*: it must be 1 to 255$"),
    (_lag_map, {"progress": "yes"}, TypeError, r"^progress must be True"),
    (_lag_map, {"nodata": 0.5}, TypeError, r"^nodata must be an integer class code"),
    (_tile, {"max_lag": 2 ** 40}, ValueError, r"^max_lag of 1099511627776: it must be 1 to "),
    (_tile, {"class_count": 2 ** 70}, ValueError, r"^class_count of .*: it must be 1 to 255$"),
    (_tile, {"tile_shape": (2 ** 40, 2)}, ValueError,
     r"^tile_shape must be \(rows, columns\) of whole numbers from 1 to 32768, not "),
    (lambda: vesculan.default_max_lag((2 ** 40, 3)), {}, ValueError,
     r"^shape must be \(rows, columns\) of whole numbers from 1 to 2147483647, not "),
    (lambda: vesculan.console_lag_count((3, 3), 2 ** 40), {}, ValueError,
     r"^width of 1099511627776: it must be 1 to 100$"),
    (lambda: vesculan.tile_halo(2 ** 40), {}, ValueError, r"^max_lag of 1099511627776: "),
    (_dask, {"class_count": 2 ** 70}, ValueError, r"^class_count of .*: it must be 1 to 255$"),
    (_dask, {"tile": 2 ** 40}, ValueError, r"^tile of 1099511627776: it must be 1 to "),
])
def test_an_argument_that_cannot_be_taken_is_named_with_what_it_may_be(call, options, error,
                                                                       message):
    with pytest.raises(error, match=message) as refused:
        call(**options)
    # Not pybind11's refusal of the call, which lists the C++ signature.
    assert "incompatible function arguments" not in str(refused.value)


@pytest.mark.parametrize("progress", [False, None, True, np.bool_(False), lambda share: None])
def test_every_accepted_progress_counts(progress):
    np.testing.assert_array_equal(_transiograms(progress=progress).pairs, _transiograms().pairs)
