/*
 * Counts omnidirectional class pairs of a flat grid through counters that work on fixed tables.
 * countPairs refuses directional or oversized jobs, copies the grid into a SampleGrid, has
 * TransiogramTables filled from it and copies that one result into each requested direction.
 * Distance sums and lag pairs come from a separate pass over cell pairs, run only for grids of up
 * to 20000 cells; on larger ones both arrays keep the zeros that resize gave them.
 */
#include <memory>
#include <string>

#include "estimate/lag_binning.hpp"
#include "estimate/pair_count_job.hpp"
#include "estimate/pair_counting.hpp"
#include "model/failure_report.hpp"
#include "model/limits.hpp"
#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {
namespace {

// Grids and jobs within the fixed tables of the counters below.
bool fitsFixedTables(const PairCountJob& job) {
  const Grid& grid = *job.grid;
  return grid.columns() <= kMaxGridSide && grid.rows() <= kMaxGridSide &&
         grid.classCount() <= kMaxClasses && job.lagCount <= kMaxLags;
}

// Walks ordered pairs, so two cells add their distance twice, once from each end. Only the entries
// of direction 0 are written; the caller copies them to the other directions.
void sumDistancesPairByPair(const Grid& grid, int32_t lagWidth, PairCountArrays& counts) {
  const int columns = grid.columns();
  const int rows = grid.rows();
  const auto cells = grid.cells();
  auto counted = [&](int32_t code) { return code >= 1 && code <= grid.classCount(); };
  for (int first = 0; first < columns * rows; ++first) {
    if (!counted(cells[static_cast<size_t>(first)])) continue;
    for (int second = 0; second < columns * rows; ++second) {
      if (second == first || !counted(cells[static_cast<size_t>(second)])) continue;
      // Splits row-major indices back into column and row: with 5 columns, index 7 is column 2,
      // row 1.
      const double distance =
          cellDistance(second % columns - first % columns, second / columns - first / columns);
      const int32_t lag = lagIndex(distance, lagWidth);
      if (lag < 1 || lag > counts.lagCount) continue;
      counts.distanceSums[static_cast<size_t>(lag - 1)] += distance;
      ++counts.lagPairs[static_cast<size_t>(lag - 1)];
    }
  }
}

}  // namespace

// Also zeroes the arrays, old contents included, so that counters can add to them straight away.
// With 2 directions, 3 classes and 10 lags, pairs gets 180 entries.
void PairCountArrays::resize(int32_t classes, int32_t lags, int32_t directions) {
  classCount = classes;
  lagCount = lags;
  directionCount = directions;
  const size_t perDirection = static_cast<size_t>(lags);
  pairs.assign(static_cast<size_t>(directions) * classes * classes * perDirection, 0);
  distanceSums.assign(static_cast<size_t>(directions) * perDirection, 0.0);
  lagPairs.assign(static_cast<size_t>(directions) * perDirection, 0);
}

PairCountArrays countPairs(const PairCountJob& job) {
  const Grid& grid = *job.grid;
  for (const Direction& direction : job.directions) {
    if (direction.tolerance != 180) {
      throw makeError(Failure::argumentOutOfRange, "directional counts are not available");
    }
  }
  // Must precede the copying below, which addresses fixed tables by column, row, class and lag.
  if (!fitsFixedTables(job)) {
    throw makeError(Failure::argumentOutOfRange, "the grid or the lags exceed the counter's tables");
  }
  PairCountArrays counts;
  const int32_t directions = job.directions.empty() ? 1 : static_cast<int32_t>(job.directions.size());
  counts.resize(grid.classCount(), job.lagCount, directions);
  auto sample = std::make_unique<SampleGrid>();
  sample->columnCount = grid.columns();
  sample->rowCount = grid.rows();
  sample->classCount = grid.classCount();
  const auto cells = grid.cells();
  for (int row = 1; row <= grid.rows(); ++row) {
    for (int column = 1; column <= grid.columns(); ++column) {
      // SampleGrid cells are addressed from 1 and the source from 0: row 2, column 3 of a
      // 10-column grid reads cells[12].
      const int32_t code =
          cells[static_cast<size_t>(row - 1) * static_cast<size_t>(grid.columns()) +
                static_cast<size_t>(column - 1)];
      // Codes above the class count take part in no counted pair.
      sample->cell(column, row) = code > grid.classCount() ? 0 : code;
    }
  }
  auto tables = std::make_unique<TransiogramTables>();
  countPairsChoosingEngine(*sample, job.lagWidth, grid.classCount(), *tables,
                           [&](double share) {
                             // This callback returns nothing to the counter, so a false reply
                             // stops the count by an exception; an empty progress never cancels.
                             if (job.progress && !job.progress(share)) {
                               throw makeError(Failure::countCancelled);
                             }
                           });
  for (int32_t direction = 0; direction < directions; ++direction) {
    for (int32_t from = 1; from <= grid.classCount(); ++from) {
      for (int32_t to = 1; to <= grid.classCount(); ++to) {
        for (int32_t lag = 1; lag <= job.lagCount; ++lag) {
          counts.pairCount(direction, from, to, lag) = tables->pairCount(from, to, lag);
        }
      }
    }
  }
  if (static_cast<int64_t>(grid.columns()) * grid.rows() <= 20000) {
    sumDistancesPairByPair(grid, job.lagWidth, counts);
    // Each direction is a whole circle, so direction 0's sums hold for the rest: direction 2, lag
    // index 3 with 10 lags is entry 23.
    for (int32_t direction = 1; direction < directions; ++direction) {
      for (int32_t lag = 0; lag < job.lagCount; ++lag) {
        counts.distanceSums[static_cast<size_t>(direction * job.lagCount + lag)] =
            counts.distanceSums[static_cast<size_t>(lag)];
        counts.lagPairs[static_cast<size_t>(direction * job.lagCount + lag)] =
            counts.lagPairs[static_cast<size_t>(lag)];
      }
    }
  }
  return counts;
}

}  // namespace vesculan
