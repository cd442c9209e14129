#pragma once
// The command line of vesculan:
//   vesculan transiograms INPUT [options]   counts and writes the transiograms of a map
//   vesculan plot DIR [options]             draws the figure of earlier results again
//   vesculan simulate --model FIT.json ...  draws realizations of a fitted model
//   vesculan --help | --version,  vesculan COMMAND --help

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "simulate_arguments.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

enum class Command { help, version, transiograms, plot, simulate };
enum class InputFormat { guessed, sample, raster, gslib };
enum class YRange { unit, column };

struct CellWindow {
  int64_t column = 0;  // offsets of the top-left cell from 0
  int64_t row = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// The figure's options, shared by both commands.
struct FigureOptions {
  std::vector<int> classes;  // empty: every class
  YRange yRange = YRange::unit;
};

// The arguments only point tables and 3-D grids take, as given.
struct SpatialArguments {
  double width = 1;                  // --width as a real number
  std::string directions;            // --directions as given
  std::string x = "x", y = "y", z = "z", classColumn = "class";
  std::optional<std::string> hole, classNames;
  std::optional<std::string> grid;     // --grid NX,NY,NZ
  std::optional<std::string> spacing;  // --spacing DX,DY[,DZ]
  std::string holePairs = "all";
  std::optional<int> layers;            // --layers N: bands 1..N of a raster, band 1 the top
  std::optional<double> layerThickness;  // --layer-thickness
  // A --width or --directions that only point tables and 3-D grids take; refused for
  // other input with this message.
  std::optional<std::string> refusalForGrids;
};

// Whether the input is a point table or a 3-D grid (counted by the spatial run).
struct TransiogramsArguments;
bool readsSpatialInput(const TransiogramsArguments& arguments);

struct TransiogramsArguments {
  std::string input;
  int width = 1;
  std::optional<int> maxLag;
  std::vector<double> azimuths;  // empty: omnidirectional
  double tolerance = 22.5;
  std::optional<int> lagMapOffset;
  std::optional<std::string> fitModel;  // --fit: markov, exponential, spherical or gaussian
  std::optional<std::string> output;
  bool legacyFiles = false;
  int band = 1;
  std::optional<CellWindow> window;
  std::optional<double> noData;
  std::optional<double> cellSize;  // --cell-size: map units per cell, over the input's own
  std::optional<std::string> unit;  // --unit: the name of those units
  InputFormat format = InputFormat::guessed;
  FigureOptions figure;
  int threads = 0;
  bool quiet = false;
  // Point tables (CSV with a header, GSLIB) and GSLIB grids.
  SpatialArguments spatial;
};

struct PlotArguments {
  std::string folder;
  FigureOptions figure;
  std::optional<int> maxLag;
  std::optional<std::string> output;
};

struct CommandLine {
  Command command = Command::help;
  // --help after a command: that command's help.
  std::optional<Command> helpFor;
  TransiogramsArguments transiograms;
  PlotArguments plot;
  SimulateArguments simulate;
};

// The arguments after the program's name. Throws UsageFailure.
CommandLine parseCommandLine(std::span<const std::string> arguments);

}  // namespace vesculan::cli
