#pragma once
// The arrays of a Transiograms result as numpy arrays that own their memory, laid out
// [direction][from - 1][to - 1][lag - 1] as the library keeps its counts.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "vesculan/transiograms.hpp"

namespace vesculan::python {

// A dict: pairs, from_pairs, probabilities (NaN where from_pairs is 0), mean_distances
// (NaN where a lag has no pair), proportions, class_cells, lag_centres, valid_cells, width
// and directions (a list of (azimuth, tolerance)). Without the direction axis (a result of
// one direction) the arrays start at the from-class.
pybind11::dict resultArrays(const Transiograms& result, bool withDirectionAxis);

}  // namespace vesculan::python
