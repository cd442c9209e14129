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
enum class InputFormat { guessed, sample, raster };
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
  InputFormat format = InputFormat::guessed;
  FigureOptions figure;
  int threads = 0;
  bool quiet = false;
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
