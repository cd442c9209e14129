/*
 * Lists the counted cells of a grid once, then pairs that list with itself in a double loop,
 * tallying by class pair, lag and direction or by class pair and offset. Each unordered pair is
 * met twice, once from either end with the offset reversed, so both from-to orders are filled
 * without extra code. Counting runs inside runReportingProgress, where one first cell is the unit
 * of work and the point at which a stop request is noticed.
 */
#include "estimate/plain_pair_counter.hpp"

#include <cstdlib>
#include <vector>

#include "estimate/count_control.hpp"
#include "estimate/direction_sectors.hpp"
#include "estimate/lag_binning.hpp"

namespace vesculan {
namespace {

struct CountedCell {
  int32_t column = 0;
  int32_t row = 0;
  int32_t code = 0;
};

// The cells whose codes lie in 1..classCount, row by row.
std::vector<CountedCell> countedCells(const Grid& grid) {
  std::vector<CountedCell> cells;
  const std::span<const int32_t> codes = grid.cells();
  for (int32_t row = 0; row < grid.rows(); ++row) {
    for (int32_t column = 0; column < grid.columns(); ++column) {
      // The row is widened before multiplying, so the index of a large grid is not computed in 32
      // bits.
      const int32_t code = codes[static_cast<size_t>(row) * grid.columns() + column];
      if (code >= 1 && code <= grid.classCount()) cells.push_back({column, row, code});
    }
  }
  return cells;
}

}  // namespace

PairCountArrays countPairsPlainly(const PairCountJob& job) {
  const Grid& grid = *job.grid;
  const std::vector<Direction> directions = directionsOf(job);
  const DirectionSectors sectors(directions);
  PairCountArrays arrays;
  arrays.resize(grid.classCount(), job.lagCount, sectors.directionCount());
  CountControl control;
  runReportingProgress(job.progress, control, [&] {
    const std::vector<CountedCell> cells = countedCells(grid);
    control.setTotalWork(static_cast<double>(cells.size()));
    for (const CountedCell& first : cells) {
      control.stopIfRequested();
      for (const CountedCell& second : cells) {
        const int64_t dc = second.column - first.column;
        const int64_t dr = second.row - first.row;
        if (dc == 0 && dr == 0) continue;
        const double distance = cellDistance(dc, dr);
        const int32_t lag = lagIndex(distance, job.lagWidth);
        // This must come before the tallies, since the lag indexes the arrays.
        if (lag < 1 || lag > job.lagCount) continue;
        // No break after a match: where sectors overlap, a pair counts in each direction that
        // contains it.
        for (int32_t direction = 0; direction < sectors.directionCount(); ++direction) {
          if (!sectors.contains(direction, dc, dr)) continue;
          ++arrays.pairCount(direction, first.code, second.code, lag);
          arrays.distanceSums[arrays.lagIndex(direction, lag)] += distance;
          ++arrays.lagPairs[arrays.lagIndex(direction, lag)];
        }
      }
      control.addDoneWork(1.0);
    }
  });
  return arrays;
}

LagMapCountArrays countLagMapPlainly(const LagMapJob& job) {
  const Grid& grid = *job.grid;
  LagMapCountArrays arrays;
  arrays.resize(grid.classCount(), job.maxOffset);
  CountControl control;
  runReportingProgress(job.progress, control, [&] {
    const std::vector<CountedCell> cells = countedCells(grid);
    control.setTotalWork(static_cast<double>(cells.size()));
    for (const CountedCell& first : cells) {
      control.stopIfRequested();
      for (const CountedCell& second : cells) {
        const int32_t dc = second.column - first.column;
        const int32_t dr = second.row - first.row;
        // The window is a square, not a circle: with maxOffset 2 the offset (2, 2) is kept
        // although its length is about 2.83.
        if ((dc == 0 && dr == 0) || std::abs(dc) > job.maxOffset || std::abs(dr) > job.maxOffset) {
          continue;
        }
        ++arrays.pairCount(first.code, second.code, dc, dr);
      }
      control.addDoneWork(1.0);
    }
  });
  return arrays;
}

}  // namespace vesculan
