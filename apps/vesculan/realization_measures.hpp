#pragma once
// What a realization shows: its class proportions and its mean lengths along the principal
// axes, from the Markov fits of its transiograms counted with the project's own estimator
// (azimuths 90 and 0 within 1 degree; in a 3-D grid also the vertical).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vesculan/simulation.hpp"

namespace vesculan::cli {

struct RealizationMeasures {
  std::vector<double> proportions;  // per class; empty for a realization without data
  // Per axis (east, north, vertical) and class: the fitted mean length, none where the fit
  // gave none. The vertical is measured in 3-D grids only.
  std::array<std::vector<std::optional<double>>, 3> lengths;
};

// codes: one realization, layers x rows x columns as the library draws them. layered: a 3-D
// grid (counted in space, the vertical too) rather than a map. units: the step between cells
// along east, north and down in the length unit of the report; the counts are in cells.
RealizationMeasures measureRealization(std::span<const int32_t> codes, const SimulationShape& shape,
                                       bool layered, int classCount,
                                       const std::array<double, 3>& units, int threads);

}  // namespace vesculan::cli
