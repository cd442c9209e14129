from os import PathLike
from typing import Any, Callable, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, PathLike[str]]
_Direction = Union[float, Tuple[float, float]]

__version__: str

class Error(RuntimeError):
    code: int
    report: str
    arithmetic: bool
    operation: str
    file_name: str
    message: str
    detail: str

class Transiograms:
    probabilities: npt.NDArray[np.float64]
    pairs: npt.NDArray[np.int64]
    from_pairs: npt.NDArray[np.int64]
    lag_centres: npt.NDArray[np.int64]
    mean_distances: npt.NDArray[np.float64]
    proportions: npt.NDArray[np.float64]
    class_cells: npt.NDArray[np.int64]
    valid_cells: int
    classes: npt.NDArray[np.int64]
    width: int
    directions: Optional[Tuple[Tuple[float, float], ...]]
    def to_csv(self, path: _Path, cell_size: Optional[float] = None) -> None: ...
    def to_dataframe(self, cell_size: Optional[float] = None) -> Any: ...
    def to_svg(self, path: _Path, cell_size: Optional[float] = None) -> None: ...
    def write_result_files(self, folder: _Path) -> None: ...
    def count_arrays(self) -> dict[str, Any]: ...
    @classmethod
    def from_count_arrays(cls, counts: dict[str, Any]) -> "Transiograms": ...
    def merged(self, other: "Transiograms") -> "Transiograms": ...
    def fit(self, model: str = "markov", direction: int = 0, *, max_lag: Optional[int] = None,
            fix_proportions: bool = False) -> "FittedModel": ...

def transiograms(cells: Union[npt.NDArray[np.integer[Any]], np.ma.MaskedArray[Any, Any]],
                 width: int = 1, *, class_count: Optional[int] = None,
                 nodata: Union[int, Sequence[int], None] = (0, -9999),
                 max_lag: Union[int, str, None] = None,
                 directions: Optional[Sequence[_Direction]] = None, tolerance: float = 22.5,
                 threads: Optional[int] = None,
                 progress: Union[bool, Callable[[float], object]] = False,
                 memory_budget: Optional[int] = None) -> Transiograms: ...

def tile_halo(max_lag: int, width: int = 1) -> int: ...

def default_max_lag(shape: Tuple[int, int], width: int = 1) -> int: ...

def console_lag_count(shape: Tuple[int, int], width: int = 1) -> int: ...

def tile_transiograms(block: Union[npt.NDArray[np.integer[Any]], np.ma.MaskedArray[Any, Any]],
                      tile_shape: Tuple[int, int],
                      width: int = 1, *, max_lag: int, class_count: int,
                      nodata: Union[int, Sequence[int], None] = (0, -9999),
                      directions: Optional[Sequence[_Direction]] = None,
                      tolerance: float = 22.5, threads: Optional[int] = None,
                      memory_budget: Optional[int] = None) -> Transiograms: ...

def read_sample_file(path: _Path) -> Tuple[npt.NDArray[np.int32], int]: ...

class Raster(NamedTuple):
    cells: npt.NDArray[np.int32]
    class_count: int
    codes: npt.NDArray[np.int64]
    values: npt.NDArray[np.int64]
    names: list[Optional[str]]
    cell_counts: npt.NDArray[np.int64]
    cell_size: float
    resolution: Tuple[float, float]
    crs: Any
    transform: Any

def read_raster(path: _Path, band: int = 1,
                window: Optional[Tuple[int, int, int, int]] = None,
                nodata: Union[float, Sequence[float], None] = None) -> Raster: ...

class FittedModel:
    model: str
    direction: int
    error: float
    pair_errors: npt.NDArray[np.float64]
    rate_matrix: npt.NDArray[np.float64]
    mean_lengths: npt.NDArray[np.float64]
    embedded: npt.NDArray[np.float64]
    proportions: npt.NDArray[np.float64]
    ranges: npt.NDArray[np.float64]
    leaves_unit_interval: npt.NDArray[np.bool_]
    def predict(self, h: Union[float, Sequence[float], npt.NDArray[np.float64]]) -> npt.NDArray[np.float64]: ...

class LagMap:
    pairs: npt.NDArray[np.int64]
    from_pairs: npt.NDArray[np.int64]
    probabilities: npt.NDArray[np.float64]
    max_offset: int
    classes: npt.NDArray[np.int64]
    def to_csv(self, path: _Path) -> None: ...

def lag_map(cells: Union[npt.NDArray[np.integer[Any]], np.ma.MaskedArray[Any, Any]],
            max_offset: int, *, class_count: Optional[int] = None,
            nodata: Union[int, Sequence[int], None] = (0, -9999),
            threads: Optional[int] = None,
            progress: Union[bool, Callable[[float], object]] = False) -> LagMap: ...
