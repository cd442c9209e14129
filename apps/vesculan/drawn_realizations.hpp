#pragma once
// The realizations of a run of vesculan simulate and their class frequencies, drawn with the
// progress line and Ctrl-C of the command; the maps' and the layered grids' runs share it.

#include <cstdint>
#include <vector>

#include "vesculan/simulation.hpp"
#include "vesculan/spatial_markov_model.hpp"

namespace vesculan::cli {

struct DrawnRealizations {
  std::vector<int32_t> codes;  // realization by realization, as simulate gives them
  ClassFrequencies frequencies;
};

// Refuses what simulate refuses as "cannot simulate: ..."; stops at Ctrl-C.
DrawnRealizations drawRealizations(const SpatialMarkovModel& model, const SimulationShape& shape,
                                   SimulationOptions options, bool quiet);

}  // namespace vesculan::cli
