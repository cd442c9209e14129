#pragma once
// What a run of vesculan simulate tells on standard output: the grid, the conditioning, the
// realizations and the files written, then per class the model's proportion and mean lengths
// beside those of the realizations.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "realization_measures.hpp"
#include "vesculan/spatial_markov_model.hpp"

namespace vesculan::cli {

// One class of the report: the model's figures and the realizations' means.
struct SimulatedClass {
  double proportion = 0;       // the model's
  double drawnProportion = 0;  // the mean over the realizations
  double eastLength = 0;       // the model's mean lengths along east and north
  double northLength = 0;
  std::optional<double> drawnEastLength;  // the mean over the realizations whose fit gave one
  std::optional<double> drawnNorthLength;
  double verticalLength = 0;  // a 3-D grid's: the model's along the vertical, and drawn
  std::optional<double> drawnVerticalLength;
};

struct SimulationFacts {
  int columns = 0;
  int rows = 0;
  std::string gridSource;            // "sample", "raster", or empty for --shape
  std::optional<double> cellSize;    // the cell width, where the grid has one
  int layers = 0;                    // a 3-D grid's, 0 for a map
  double layerThickness = 0;         // a 3-D grid's, in the unit of the cell size
  int64_t mappedCells = 0;
  std::optional<std::string> conditioning;  // the file, as the command line names it
  int64_t conditioningCells = 0;
  int realizations = 0;
  uint64_t seed = 0;
  std::string folder;              // the output folder as given
  std::vector<std::string> files;  // the outputs written, in the folder
  std::string lengthUnit;          // "cells" or "map units"
  std::vector<SimulatedClass> classes;
};

// The class table's figures: the model's beside the means over the realizations (the
// proportions over all of them, a mean length over those whose fit gave one); the vertical
// for a 3-D grid.
std::vector<SimulatedClass> simulatedClasses(const SpatialMarkovModel& model,
                                             const std::vector<RealizationMeasures>& measures,
                                             bool layered);

// A few lines for a person, then the class table (with the vertical for a 3-D grid).
std::string formatSimulationReport(const SimulationFacts& facts);

}  // namespace vesculan::cli
