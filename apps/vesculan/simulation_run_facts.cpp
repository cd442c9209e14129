/*
 * Copies the command line's settings into the options of the drawing and gathers the facts for
 * summary.json and the report. summaryFacts measures each realization, and reportFacts then
 * averages those measures into the class table, so it has to be called with a summary that
 * summaryFacts has filled.
 */
#include "simulation_run_facts.hpp"

#include <algorithm>

#include "interrupt_request.hpp"
#include "realization_measures.hpp"

namespace vesculan::cli {

SimulationOptions drawingOptions(const SimulateArguments& arguments) {
  SimulationOptions options;
  options.realizations = arguments.realizations;
  options.seed = arguments.seed;
  options.proportionCorrection = arguments.proportionCorrection;
  options.threads = arguments.threads;
  return options;
}

SimulationSummaryFacts summaryFacts(const SimulateArguments& arguments,
                                    const SpatialMarkovModel& model, const SimulationShape& shape,
                                    std::span<const int32_t> conditioning,
                                    std::span<const int32_t> realizations,
                                    const std::array<double, 3>& units,
                                    const std::vector<std::string>& files) {
  SimulationSummaryFacts summary;
  summary.modelFile = arguments.model;
  // Only the address is kept, so the model must outlive the summary.
  summary.model = &model;
  summary.seed = arguments.seed;
  summary.proportionCorrection = arguments.proportionCorrection;
  summary.realizationCount = arguments.realizations;
  summary.columns = shape.columns;
  summary.rows = shape.rows;
  summary.conditioning = arguments.conditioning;
  // Code 0 marks a cell without a conditioning class; an empty span counts 0.
  summary.conditioningCells = std::count_if(conditioning.begin(), conditioning.end(),
                                            [](int32_t code) { return code != 0; });
  summary.files = files;
  // The cast comes first so that the product is formed in size_t rather than int. The realizations
  // lie one after another: with 2 layers, 3 rows and 4 columns each takes 24 cells, and the second
  // starts at 24. shape.layers therefore has to be at least 1 for a map too, while
  // arguments.layers tells a map from a 3-D grid.
  const size_t cells = static_cast<size_t>(shape.layers) * shape.rows * shape.columns;
  const bool layered = arguments.layers > 0;
  for (int r = 0; r < arguments.realizations; ++r) {
    stopIfInterrupted();
    summary.measures.push_back(measureRealization(realizations.subspan(r * cells, cells), shape,
                                                  layered, model.classCount(), units,
                                                  arguments.threads));
  }
  return summary;
}

SimulationFacts reportFacts(const SimulateArguments& arguments, const SpatialMarkovModel& model,
                            const SimulationSummaryFacts& summary) {
  SimulationFacts facts;
  facts.columns = summary.columns;
  facts.rows = summary.rows;
  facts.conditioning = arguments.conditioning;
  facts.conditioningCells = summary.conditioningCells;
  facts.realizations = arguments.realizations;
  facts.seed = arguments.seed;
  facts.folder = arguments.output;
  facts.files = summary.files;
  facts.lengthUnit = model.unit() == RateUnit::mapUnit ? "map units" : "cells";
  facts.classes = simulatedClasses(model, summary.measures, arguments.layers > 0);
  return facts;
}

}  // namespace vesculan::cli
