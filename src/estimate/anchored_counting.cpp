/*
 * Counts the pairs anchored in a window by relabelling copies of the grid and running the ordinary
 * counters on them, which therefore need no notion of a window. countAnchoredTransiograms takes
 * the pair counts from a copy with doubled classes, then sumWindowDistances adds the distances
 * from a lag map of a two-class copy, and the window's cells are tallied from the original grid.
 * Both passes use the same job's lag width, lag count and directions, so that counts and distances
 * fall into the same bins. The results gather in one TransiogramCounts, from which the returned
 * object is built.
 */
#include "estimate/anchored_counting.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "estimate/direction_sectors.hpp"
#include "estimate/lag_binning.hpp"
#include "estimate/transform_geometry.hpp"

#include "model/failure_report.hpp"
#include "model/grid_builder.hpp"
#include "model/transiograms_builder.hpp"

namespace vesculan {
namespace {

// Columns and rows count from 1 and the far ends are exclusive: firstColumn 3 with 4 columns holds
// columns 3 to 6.
bool inWindow(const AnchorWindow& window, int column, int row) {
  return column >= window.firstColumn && column < window.firstColumn + window.columns &&
         row >= window.firstRow && row < window.firstRow + window.rows;
}

// The grid with each counted cell relabelled: to its class inside the window and to K + its
// class outside (split), or to class 1 inside and class 2 outside.
Grid relabelledGrid(const Grid& grid, const AnchorWindow& window, bool split) {
  const int classes = grid.classCount();
  std::vector<int32_t> cells(grid.cells().size(), 0);
  const auto codes = grid.cells();
  for (int row = 1; row <= grid.rows(); ++row) {
    for (int column = 1; column <= grid.columns(); ++column) {
      const size_t index = static_cast<size_t>(row - 1) * grid.columns() + (column - 1);
      const int32_t code = codes[index];
      // Such cells keep the 0 of the initial fill, which is neither an inside nor an outside
      // class.
      if (code < 1 || code > classes) continue;
      const bool inside = inWindow(window, column, row);
      if (split) {
        // With 4 classes, a cell of class 3 becomes 3 inside the window and 7 outside, so the two
        // ranges never overlap.
        cells[index] = inside ? code : classes + code;
      } else {
        cells[index] = inside ? 1 : 2;
      }
    }
  }
  return GridBuilder::adopt(grid.columns(), grid.rows(), split ? 2 * classes : 2,
                            std::move(cells));
}

// The job is copied because only its grid pointer may change. The copy points at the caller's
// grid, which has to live until countPairs returns; a temporary in the call expression does.
PairCountArrays countOn(const Grid& grid, const PairCountJob& job) {
  PairCountJob relabelled = job;
  relabelled.grid = &grid;
  return countPairs(relabelled);
}

// The distances of the window's pairs, summed by direction and lag: every offset's pairs from
// window cells (class 1 of the two-class grid) to all counted cells, times the offset's
// length, into its lag and the directions that hold it.
void sumWindowDistances(const Grid& grid, const AnchorWindow& window, const PairCountJob& job,
                        std::vector<double>& distanceSums) {
  const Grid sides = relabelledGrid(grid, window, false);
  LagMapJob mapJob;
  mapJob.grid = &sides;
  mapJob.maxOffset = largestOffsetWithin(job.lagCount, job.lagWidth,
                                         std::max(grid.columns(), grid.rows()));
  mapJob.threadCount = job.threadCount;
  mapJob.memoryBudgetBytes = job.memoryBudgetBytes;
  // Two distinct cells are at least one column or row apart, so without such an offset the sums
  // keep their zeros.
  if (mapJob.maxOffset < 1) return;
  const LagMapCountArrays map = countLagMap(mapJob);
  const std::vector<Direction> directions = directionsOf(job);
  const DirectionSectors sectors(directions);
  const size_t lags = static_cast<size_t>(job.lagCount);
  const int32_t offset = mapJob.maxOffset;
  // The whole square is walked, not half of it: the first cell must lie in the window, so (dc, dr)
  // and (-dc, -dr) can hold different numbers of pairs.
  for (int32_t dr = -offset; dr <= offset; ++dr) {
    for (int32_t dc = -offset; dc <= offset; ++dc) {
      if (dc == 0 && dr == 0) continue;
      // Class 1 comes first in both entries, which keeps the anchor inside; the second cell may
      // lie on either side.
      const int64_t pairs = map.pairs[map.pairIndex(1, 1, dc, dr)] +
                            map.pairs[map.pairIndex(1, 2, dc, dr)];
      if (pairs == 0) continue;
      const double distance = cellDistance(dc, dr);
      const int32_t lag = lagIndex(distance, job.lagWidth);
      // A lag outside the kept range has no place in distanceSums and would index another
      // direction's entries or leave the array.
      if (lag < 1 || lag > job.lagCount) continue;
      // An offset adds its full distance to each direction that holds it, so overlapping
      // directions both receive it. With 12 pairs at distance 5, each gets 60.
      for (int32_t direction = 0; direction < sectors.directionCount(); ++direction) {
        if (sectors.contains(direction, dc, dr)) {
          distanceSums[static_cast<size_t>(direction) * lags + (lag - 1)] +=
              static_cast<double>(pairs) * distance;
        }
      }
    }
  }
}

}  // namespace

Transiograms countAnchoredTransiograms(const PairCountJob& job, const AnchorWindow& window) {
  const Grid& grid = *job.grid;
  const int classes = grid.classCount();
  // The doubled labels reach 2K, so the limit is checked before the relabelled grid is built.
  if (2 * classes > kLargestClassCount) {
    throw makeError(Failure::argumentOutOfRange,
                    std::to_string(classes) + " classes with an anchor window: at most " +
                        std::to_string(kLargestClassCount / 2));
  }
  const PairCountArrays split = countOn(relabelledGrid(grid, window, true), job);

  TransiogramCounts counts;
  counts.classCount = classes;
  counts.lagCount = job.lagCount;
  counts.width = job.lagWidth;
  counts.directions = directionsOf(job);
  const int directions = static_cast<int>(counts.directions.size());
  const size_t lags = static_cast<size_t>(job.lagCount);
  // The arrays are sized and zeroed here because lagPairs and distanceSums are only ever added to
  // below.
  counts.pairs.assign(static_cast<size_t>(directions) * classes * classes * lags, 0);
  counts.lagPairs.assign(static_cast<size_t>(directions) * lags, 0);
  counts.distanceSums.assign(static_cast<size_t>(directions) * lags, 0.0);
  for (int direction = 0; direction < directions; ++direction) {
    for (int from = 1; from <= classes; ++from) {
      for (int to = 1; to <= classes; ++to) {
        for (int lag = 1; lag <= job.lagCount; ++lag) {
          // With 4 classes, the pairs from class 2 to class 3 are the entries (2, 3) and (2, 7);
          // entries whose first class is above 4 are anchored outside and are not read.
          const int64_t pairs = split.pairs[split.pairIndex(direction, from, to, lag)] +
                                split.pairs[split.pairIndex(direction, from, classes + to, lag)];
          // Lag varies fastest, then to, from and direction. With 3 classes and 10 lags, direction
          // 1, from 2, to 3, lag 4 lands at ((1 * 3 + 1) * 3 + 2) * 10 + 3 = 143.
          counts.pairs[((static_cast<size_t>(direction) * classes + (from - 1)) * classes +
                        (to - 1)) * lags + (lag - 1)] = pairs;
          counts.lagPairs[static_cast<size_t>(direction) * lags + (lag - 1)] += pairs;
        }
      }
    }
  }
  sumWindowDistances(grid, window, job, counts.distanceSums);
  counts.classCells.assign(static_cast<size_t>(classes), 0);
  const auto codes = grid.cells();
  for (int row = window.firstRow; row < window.firstRow + window.rows; ++row) {
    for (int column = window.firstColumn; column < window.firstColumn + window.columns;
         ++column) {
      const int32_t code = codes[static_cast<size_t>(row - 1) * grid.columns() + (column - 1)];
      // A cell that holds data but whose code exceeds the class count is valid without belonging
      // to a class, so validCells can be larger than the sum of classCells.
      if (holdsData(code)) ++counts.validCells;
      if (code >= 1 && code <= classes) ++counts.classCells[static_cast<size_t>(code - 1)];
    }
  }
  return TransiogramsBuilder::build(std::move(counts));
}

}  // namespace vesculan
