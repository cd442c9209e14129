"""Where the package's writers put their bytes: a device stays a device, a refusal names the
file the user gave, a folder is said to be one."""

import os
import stat

import numpy as np
import pytest

import vesculan


def small_result():
    cells = np.array([[1, 1, 2, 2], [1, 2, 2, 1], [2, 2, 1, 1]], dtype=np.int32)
    return vesculan.transiograms(cells, max_lag=2), vesculan.lag_map(cells, 1)


WRITERS = {
    "to_csv": lambda result, lag_map, path: result.to_csv(path),
    "to_svg": lambda result, lag_map, path: result.to_svg(path),
    "LagMap.to_csv": lambda result, lag_map, path: lag_map.to_csv(path),
}


@pytest.mark.parametrize("writer", sorted(WRITERS))
def test_a_device_node_is_written_not_replaced(tmp_path, writer):
    if os.geteuid() != 0:
        pytest.skip("needs root to make a device node")
    node = tmp_path / "null"
    os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    result, lag_map = small_result()
    WRITERS[writer](result, lag_map, node)
    assert stat.S_ISCHR(os.stat(node).st_mode)
    assert sorted(os.listdir(tmp_path)) == ["null"]


@pytest.mark.parametrize("writer", sorted(WRITERS))
def test_a_full_device_is_a_failure_and_stays_a_device(tmp_path, writer):
    if os.geteuid() != 0:
        pytest.skip("needs root to make a device node")
    node = tmp_path / "full"
    os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
    result, lag_map = small_result()
    with pytest.raises((OSError, vesculan.Error)) as raised:
        WRITERS[writer](result, lag_map, node)
    assert str(node) in str(raised.value)
    assert stat.S_ISCHR(os.stat(node).st_mode)
    assert sorted(os.listdir(tmp_path)) == ["full"]


@pytest.mark.parametrize("writer", sorted(WRITERS))
def test_a_missing_folder_is_reported_with_the_file_given(tmp_path, writer):
    result, lag_map = small_result()
    target = tmp_path / "missing" / "x.out"
    with pytest.raises((OSError, vesculan.Error)) as raised:
        WRITERS[writer](result, lag_map, target)
    assert str(target) in str(raised.value)
    assert ".partial" not in str(raised.value)
    assert sorted(os.listdir(tmp_path)) == []


@pytest.mark.parametrize("writer", sorted(WRITERS))
def test_a_folder_in_the_place_of_the_file_is_said_to_be_one(tmp_path, writer):
    result, lag_map = small_result()
    (tmp_path / "taken").mkdir()
    with pytest.raises((OSError, vesculan.Error)) as raised:
        WRITERS[writer](result, lag_map, tmp_path / "taken")
    text = str(raised.value)
    assert "folder" in text or "Is a directory" in text, text
    assert "refused the write" not in text
    assert sorted(os.listdir(tmp_path)) == ["taken"]
    assert os.listdir(tmp_path / "taken") == []
