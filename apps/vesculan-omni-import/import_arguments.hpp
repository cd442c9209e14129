#pragma once
// The command line of vesculan-omni-import:
//   vesculan-omni-import RASTER [--band N] [--window COL,ROW,WIDTH,HEIGHT] [--nodata V[,V...]]
//                               [--output FILE]

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vesculan/raster.hpp"

namespace vesculan::import {

struct ImportArguments {
  bool helpRequested = false;
  bool versionRequested = false;
  std::string rasterPath;
  int bandNumber = 1;
  std::optional<RasterWindow> window;
  // Further raster values that mark cells without data, besides the band's own no-data
  // value and its mask; rising, each once.
  std::vector<double> noDataValues;
  std::string outputPath = "sampledata.txt";
};

// The arguments after the program name. Throws ImportFailure on a malformed command line.
ImportArguments parseImportArguments(std::span<const std::string> arguments);

// The texts --help and --version print.
std::string importHelpText();
std::string importVersionText();

}  // namespace vesculan::import
