#pragma once
// What a run of vesculan transiograms tells: summary.json in the output folder, and the
// short summary on standard output.

#include <string>
#include <vector>

#include "loaded_map.hpp"
#include "vesculan/class_summary.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

struct RunFacts {
  std::string input;  // as the command line names it
  const LoadedMap* map = nullptr;
  const Transiograms* result = nullptr;
  const ClassSummary* classes = nullptr;  // the class table; its mean lengths with a Markov fit
  std::string folder;              // the output folder as given
  std::vector<std::string> files;  // the outputs written, in the folder
  double seconds = 0;
  int threads = 0;
};

// summary.json: input, columns, rows, classes (code, value, name, cells, proportion, and
// with a Markov fit mean_lengths by direction label, mean_lengths_in_units where the cell
// size is known, and with two or more directions anisotropy), valid_cells, nodata_cells,
// width, lag_count, max_lag (the last lag's centre in cell widths), directions, cell_size,
// unit, files, seconds, threads.
std::string formatSummaryJson(const RunFacts& facts);

// A few lines for a person: the grid, its classes, the valid cells, the lags, the files; then
// the class table.
std::string formatSummaryText(const RunFacts& facts);

}  // namespace vesculan::cli
