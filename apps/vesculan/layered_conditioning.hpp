#pragma once
// Conditioning points of a 3-D grid, such as borehole logs: a point table (CSV with a header,
// or a GSLIB table) with the columns x, y, z and class, each point snapped to the cell that
// holds it. The grid lies with its west-south-bottom corner at the origin, z up: column 1
// spans x from the origin, the last row (the south) y from it, the last layer (the bottom)
// z from it; a cell holds the points of [its lower edge, its upper edge) on every axis.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vesculan/simulation.hpp"

namespace vesculan::cli {

struct LayeredPlacement {
  std::array<double, 3> origin{};  // x, y, z of the west-south-bottom corner
  double cellSize = 1;             // along x and y
  double layerThickness = 1;       // along z
};

// The class codes of the grid's cells in the library's order (the top layer, the north row,
// the west column first), 0 where no point lies. Rows of class 0, -999, -9999 or a blank
// class are unknown and skipped. Throws CliFailure (file:line:column) for a value that is
// not a number, a class outside 1..classCount, a point outside the grid, and two points of
// different classes in one cell, naming both lines.
std::vector<int32_t> readLayeredConditioning(const std::string& path, const SimulationShape& shape,
                                             int classCount, const LayeredPlacement& placement);

}  // namespace vesculan::cli
