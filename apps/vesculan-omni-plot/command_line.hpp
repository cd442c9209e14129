#pragma once
// The command line of vesculan-omni-plot: [DIR] [--output FILE] [--classes LIST]
// [--max-lag L] [--y-range unit|column], or --help or --version.

#include <cstdint>
#include <string>
#include <vector>

#include "vesculan/figure.hpp"

namespace vesculan::plot {

inline constexpr const char* kPlotProgramName = "vesculan-omni-plot";
inline constexpr const char* kFigureFileName = "VesculanOmni.svg";

struct PlotCommand {
  bool helpWanted = false;
  bool versionWanted = false;
  std::string folder;               // the result files' folder; "" is the working directory
  std::string outputPath;           // "" is kFigureFileName in the folder
  std::vector<int32_t> classes;     // the classes to draw, rising; empty draws all
  int32_t maxLag = 0;               // the last lag to draw; 0 draws all
  ProbabilityRange range = ProbabilityRange::unit;
};

// Reads the arguments after the program name. Options may stand before or after the folder;
// "--" ends the options. Throws UsageError for an unknown option, a missing or malformed
// value, an option given twice or more than one folder.
PlotCommand parsePlotCommandLine(const std::vector<std::string>& arguments);

// Where the figure goes: outputPath, or kFigureFileName in the folder.
std::string figurePath(const PlotCommand& command);

// The text --help prints.
std::string plotUsageText();

}  // namespace vesculan::plot
