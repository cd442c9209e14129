// The lag counts of a grid: the default maximum lag and every lag.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "estimate/lag_binning.hpp"
#include "estimate/transiogram_estimation.hpp"
#include "model/failure_report.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {
namespace {

void checkShape(int columns, int rows, int width) {
  // The width is checked before the sides, so a job wrong in both reports the width.
  checkLags(width, std::nullopt);
  if (columns < 1 || rows < 1) {
    throw makeError(Failure::argumentOutOfRange,
                    "a grid of " + std::to_string(columns) + " x " + std::to_string(rows) +
                        " cells: each side must be 1 or more");
  }
}

}  // namespace

int defaultMaxLag(int columns, int rows, int width) {
  checkShape(columns, rows, width);
  const int shorter = std::min(columns, rows);
  // A grid of one row or column has no extent across, so its length counts instead: 1 x 200 cells
  // use 200.
  const int side = shorter == 1 ? std::max(columns, rows) : shorter;
  // Centres compared doubled, in integers: 2 * (lag * width - width / 2) <= side - 1.
  const int64_t span = side - 1;
  // Lag 1 is taken untested, so even a tiny grid gets 1. With side 21 and width 3 the span is 20:
  // lag 2 gives 10, lag 3 gives 16, lag 4 gives 22, so the result is 3.
  int64_t lag = 1;
  while (2 * ((lag + 1) * width - width / 2) <= span) ++lag;
  return static_cast<int>(lag);
}

int defaultMaxLag(const Grid& grid, int width) {
  return defaultMaxLag(grid.columns(), grid.rows(), width);
}

int consoleLagCount(int columns, int rows, int width) {
  checkShape(columns, rows, width);
  return computeLagCount(columns, rows, width);
}

int consoleLagCount(const Grid& grid, int width) {
  return consoleLagCount(grid.columns(), grid.rows(), width);
}

// Bins the diagonal of the box around the data cells, in one pass and without comparing pairs. The
// box's corners may be empty, so this is an upper bound on the pairs' lags.
int farthestPairLag(const Grid& grid, int width) {
  checkLags(width, std::nullopt);
  int firstRow = grid.rows(), lastRow = -1, firstColumn = grid.columns(), lastColumn = -1;
  const std::span<const int32_t> cells = grid.cells();
  for (int row = 0; row < grid.rows(); ++row) {
    const int32_t* line = cells.data() + static_cast<size_t>(row) * grid.columns();
    for (int column = 0; column < grid.columns(); ++column) {
      if (!holdsData(line[column])) continue;
      firstRow = std::min(firstRow, row);
      // Rows come in ascending order, so the latest one is the largest; columns restart with each
      // row and need the maximum.
      lastRow = row;
      firstColumn = std::min(firstColumn, column);
      lastColumn = std::max(lastColumn, column);
    }
  }
  if (lastRow < 0) return 0;
  const double diagonal = cellDistance(lastColumn - firstColumn, lastRow - firstRow);
  // One data cell gives a diagonal of 0; the floor of 1 leaves 0 to mean a grid without data.
  return std::max(1, static_cast<int>(lagIndex(diagonal, width)));
}

}  // namespace vesculan
