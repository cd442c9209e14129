#pragma once
// vesculan simulate: realizations of a spatial Markov chain model on the grid of a map (or
// of a given shape), with their frequencies, figure and summary, put in place as a set.

#include "simulate_arguments.hpp"

namespace vesculan::cli {

// Throws CliFailure, UsageFailure or Interrupted.
void runSimulateCommand(const SimulateArguments& arguments);

}  // namespace vesculan::cli
