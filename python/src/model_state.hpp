#pragma once
// The state of the library's lag maps and fitted models as plain Python values (tuples,
// lists and numpy arrays), and the objects made again from it: what pickling and copying
// them takes.

#include <pybind11/pybind11.h>

#include "vesculan/lag_map.hpp"
#include "vesculan/models.hpp"

namespace vesculan::python {

// (class_count, max_offset, pairs): pairs a 1-D int64 array laid out as pairCounts().
pybind11::tuple lagMapState(const LagMap& map);
LagMap lagMapFromState(const pybind11::tuple& state);

// (class_count, rates, pair_errors): the K x K values row by row.
pybind11::tuple markovChainState(const MarkovChainModel& model);
MarkovChainModel markovChainFromState(const pybind11::tuple& state);

// (kind, class_count, proportions, ranges, closing_classes, pair_errors,
// leaving_unit_interval), the kind by its name, the K x K values row by row.
pybind11::tuple basicModelsState(const BasicModels& models);
BasicModels basicModelsFromState(const pybind11::tuple& state);

}  // namespace vesculan::python
