#pragma once
// The results of an earlier run read back from its output folder: the counts of
// transiograms.csv and what summary.json says of the map, for drawing the figure again
// without counting again.

#include <optional>
#include <string>
#include <vector>

#include "loaded_map.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

struct StoredResults {
  Transiograms result;
  std::vector<ClassDescription> classes;
  std::optional<double> cellSize;
  std::optional<std::string> unit;
  std::string input;  // the map the results were counted from, as its run named it
};

// Throws CliFailure when a file is missing or not as vesculan writes it.
StoredResults readResultFolder(const std::string& folder);

}  // namespace vesculan::cli
