#pragma once
// summary.json of a run of vesculan simulate: the model, the seed, the grid, the files, and
// per realization its proportions and mean lengths per axis.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "realization_measures.hpp"
#include "vesculan/spatial_markov_model.hpp"

namespace vesculan::cli {

// What a 3-D grid adds to the grid's facts.
struct LayeredGridFacts {
  int layers = 0;
  std::array<double, 3> spacing{};  // dx, dy, dz in the unit of the cell size
  std::array<double, 3> origin{};   // the west-south-bottom corner
};

struct SimulationSummaryFacts {
  std::string modelFile;  // as the command line names it
  const SpatialMarkovModel* model = nullptr;
  uint64_t seed = 0;
  double proportionCorrection = 0;
  int realizationCount = 0;
  int columns = 0;
  int rows = 0;
  std::optional<std::string> like;
  std::optional<double> cellWidth;
  std::optional<double> cellHeight;
  std::optional<LayeredGridFacts> layered;  // a 3-D grid
  std::optional<std::string> conditioning;
  int64_t conditioningCells = 0;
  std::vector<std::string> files;
  std::vector<RealizationMeasures> measures;  // one per realization
};

// The JSON text. A 3-D grid adds the vertical rates, the grid's layers, spacing and origin,
// and the vertical mean lengths of each realization.
std::string formatSimulationSummary(const SimulationSummaryFacts& facts);

}  // namespace vesculan::cli
