#pragma once
// vesculan simulate on a 3-D grid (--shape COLUMNS,ROWS,LAYERS): the realizations, the class
// frequencies and the most frequent class as GSLIB grid files, the figure of the top layer
// and summary.json, put in place together.

#include "simulate_arguments.hpp"
#include "vesculan/spatial_markov_model.hpp"

namespace vesculan::cli {

// Throws CliFailure (Interrupted after Ctrl-C).
void runLayeredSimulation(const SimulateArguments& arguments, const SpatialMarkovModel& model);

}  // namespace vesculan::cli
