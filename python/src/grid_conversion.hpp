#pragma once
// From a two-dimensional integer numpy array to a vesculan::Grid in one pass: any integer
// type and any strides are read cell by cell into the grid's own codes, no-data values and
// masked cells become 0, and a code that is no class raises ValueError with its place.

#include <pybind11/numpy.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "vesculan/grid.hpp"

namespace vesculan::python {

struct CellSource {
  pybind11::array cells;                  // 2-D, integer, rows first (the first row north)
  std::optional<pybind11::array> mask;    // bool, the same shape: true marks no data
  std::vector<int64_t> noDataValues;      // values that mark no data
  std::optional<int> classCount;          // empty: the largest code present
  bool withoutDataTaken = false;          // with classCount: no cell need hold data (a tile's block)
};

// Throws pybind11::value_error for a shape, type or code the grid cannot take.
Grid gridFromArray(const CellSource& source);

}  // namespace vesculan::python
