"""VesculanOmni for Python: exact experimental transiograms of categorical maps.

    import numpy as np
    import vesculan

    cells, class_count = vesculan.read_sample_file("sampledata.txt")
    result = vesculan.transiograms(cells, width=2)
    result.probabilities[0, 1, 0]      # from class 1 to class 2 at lag 1
    result.to_csv("transiograms.csv")

The count runs in the C++ library, on every core and without the GIL.
"""

from . import _core
from ._errors import Error, ErrorCode
from ._estimate import (FittedModel, LagMap, Transiograms, console_lag_count, default_max_lag,
                        lag_map, point_transiograms, read_sample_file, tile_halo,
                        tile_transiograms, transiograms)
from ._spatial import Direction
from ._raster import Raster, read_raster
from ._simulation import (SpatialMarkovModel, class_frequencies, markov_model,
                          markov_model_from_fits, read_markov_model, simulate)

__version__ = _core.library_version()

# Shown as vesculan.Error and so on, where they are meant to be used from.
for _public in (Direction, Error, ErrorCode, Raster, SpatialMarkovModel, Transiograms):
    _public.__module__ = __name__
del _public

__all__ = ["Error", "ErrorCode", "FittedModel", "LagMap", "Raster", "lag_map", "Transiograms", "read_raster",
           "read_sample_file", "tile_halo", "tile_transiograms", "transiograms", "__version__",
           "default_max_lag", "console_lag_count", "Direction", "point_transiograms",
           "SpatialMarkovModel", "class_frequencies", "markov_model", "markov_model_from_fits",
           "read_markov_model", "simulate"]
