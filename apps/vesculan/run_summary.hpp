#pragma once
// What a run of vesculan transiograms tells: summary.json in the output folder, and the
// short summary on standard output.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loaded_map.hpp"
#include "output_staging.hpp"
#include "vesculan/class_summary.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

// What a run of points or of a 3-D grid read, in place of a map's grid.
struct SpatialExtent {
  int dimensions = 2;                  // of the points, 3 for a grid of layers
  std::optional<int64_t> points;       // the rows of a point table
  std::optional<int64_t> holes;        // the holes they lie in, with --hole
  std::string holePairs;               // "all", "within" or "between", with --hole
  int layers = 0, rows = 0, columns = 0;  // a grid's
  // A grid's cell size per axis in GIS order (dx, dy, dz), where known.
  std::optional<std::array<double, 3>> spacing;
  int64_t places = 0;  // the points or the cells read, with data or without
};

struct RunFacts {
  std::string input;  // as the command line names it
  const LoadedMap* map = nullptr;
  const Transiograms* result = nullptr;
  const ClassSummary* classes = nullptr;  // the class table; its mean lengths with a Markov fit
  const SpatialExtent* spatial = nullptr;  // points and 3-D grids: what was read
  std::string folder;              // the output folder as given
  std::vector<std::string> files;  // the outputs written, in the folder
  double seconds = 0;
  int threads = 0;
};

// summary.json: input, columns, rows, classes (code, value, name, cells, proportion, and
// with a Markov fit mean_lengths by direction label, mean_lengths_in_units where the cell
// size is known, and with two or more directions anisotropy), valid_cells, nodata_cells,
// width, lag_count, max_lag (the last lag's centre in cell widths), directions, cell_size,
// unit, files, seconds, threads. For points and 3-D grids: input, points (dimensions, and
// holes and hole_pairs with --hole) or layers, rows and columns, classes, valid_cells and
// nodata_cells (points count as cells), width (real), distance_unit ("cells" or "map units"),
// spacing ([dx, dy, dz] or null), lag_count, max_lag (the last lag's centre in the distance
// unit), directions (label, azimuth, dip, tolerance), cell_size, unit, files, seconds,
// threads.
std::string formatSummaryJson(const RunFacts& facts);

// A few lines for a person: the grid, its classes, the valid cells, the lags, the files; then
// the class table.
std::string formatSummaryText(const RunFacts& facts);

// The end of a run's outputs: summary.json of facts, whose files are every output staged so
// far and summary.json itself, then every output put in place, summary.json last. threads as
// asked (0: every usable core), start when the run began. Throws Interrupted for a Ctrl-C
// that came before the outputs went in place.
void placeOutputsWithSummary(OutputStaging& staging, RunFacts& facts, int threads,
                             std::chrono::steady_clock::time_point start);

}  // namespace vesculan::cli
