#pragma once
// What the runs of vesculan simulate on maps and on 3-D grids take alike from the command
// line: the drawing's options, and the facts of summary.json and of the report that do not
// depend on the kind of grid.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "simulate_arguments.hpp"
#include "simulation_report.hpp"
#include "simulation_summary.hpp"
#include "vesculan/simulation.hpp"
#include "vesculan/spatial_markov_model.hpp"

namespace vesculan::cli {

// The realizations, seed, proportion correction and threads; conditioning, mask and the cell
// sides are the run's own.
SimulationOptions drawingOptions(const SimulateArguments& arguments);

// The model, seed, correction, realization count, grid sides, conditioning and files; the
// measures of every realization (Ctrl-C stops between them) in the lengths' units (east,
// north, down). The grid's cell sizes, --like and layers are the run's own.
SimulationSummaryFacts summaryFacts(const SimulateArguments& arguments,
                                    const SpatialMarkovModel& model, const SimulationShape& shape,
                                    std::span<const int32_t> conditioning,
                                    std::span<const int32_t> realizations,
                                    const std::array<double, 3>& units,
                                    const std::vector<std::string>& files);

// The report's facts that it shares with the summary: the grid's sides, the conditioning,
// the realizations, seed, folder and files, the length unit and the class table. The grid's source, cell sizes,
// layers and mapped cells are the run's own.
SimulationFacts reportFacts(const SimulateArguments& arguments, const SpatialMarkovModel& model,
                            const SimulationSummaryFacts& summary);

}  // namespace vesculan::cli
