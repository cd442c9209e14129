#pragma once
// The arguments of the counts of 3-D grids, grids of rectangular cells and point sets as the
// package's Python layer hands them over: codes already int32 with no data as 0, directions
// as (kind, azimuth, dip, tolerance) tuples.

#include <pybind11/numpy.h>

#include <string>
#include <tuple>
#include <vector>

#include "vesculan/layered_grid.hpp"
#include "vesculan/points.hpp"

namespace vesculan::python {

using DirectionTuple = std::tuple<std::string, double, double, double>;

// kind: "sector", "cone", "vertical" or "horizontal". Throws pybind11::value_error.
std::vector<Direction> directionsOf(const std::vector<DirectionTuple>& tuples);
DirectionTuple tupleOf(const Direction& direction);

// "all", "within" or "between". Throws pybind11::value_error.
HolePairs holePairsNamed(const std::string& name);

}  // namespace vesculan::python
