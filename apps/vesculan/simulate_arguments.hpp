#pragma once
// The command line of vesculan simulate:
//   vesculan simulate --model FIT.json (--like MAP | --shape COLUMNS,ROWS [--cell-size S]
//                     | --shape COLUMNS,ROWS,LAYERS [--cell-size S] [--layer-thickness T]
//                     [--origin X,Y,Z]) [--conditioning FILE] [--realizations N] [--seed S]
//                     [--proportion-correction C] --output DIR

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vesculan/simulation.hpp"

namespace vesculan::cli {

struct SimulateArguments {
  std::string model;
  std::optional<std::string> like;  // a raster or sample file: the grid, its mask, georeference
  int columns = 0;                  // --shape, when there is no --like
  int rows = 0;
  int layers = 0;  // --shape COLUMNS,ROWS,LAYERS: a 3-D grid; 0 for a map
  std::optional<double> cellSize;
  std::optional<double> layerThickness;       // with a 3-D grid
  std::optional<std::array<double, 3>> origin;  // with a 3-D grid: its west-south-bottom corner
  std::optional<std::string> conditioning;
  int realizations = 1;
  uint64_t seed = 0;
  double proportionCorrection = kDefaultProportionCorrection;
  std::string output;
  int threads = 0;
  bool quiet = false;
};

// The arguments after "simulate"; false when they ask for the help. Throws UsageFailure.
bool parseSimulateArguments(std::span<const std::string> arguments, SimulateArguments& parsed);

std::string simulateHelpText();

}  // namespace vesculan::cli
