// The library's lag map: the offsets' counts by class pair and their row totals.

#include <string>
#include <utility>

#include "estimate/pair_count_job.hpp"
#include "model/failure_report.hpp"
#include "vesculan/lag_map.hpp"

namespace vesculan {

LagMap estimateLagMap(const Grid& grid, const LagMapOptions& options) {
  if (options.maxOffset < 1 || options.maxOffset > kLargestGridSide) {
    throw makeError(Failure::argumentOutOfRange,
                    "a maximum offset of " + std::to_string(options.maxOffset) +
                        ": it must be 1 to " + std::to_string(kLargestGridSide));
  }
  if (options.threads < 0) {
    throw makeError(Failure::argumentOutOfRange,
                    "a thread count of " + std::to_string(options.threads) +
                        ": it must be 0 (every core) or more");
  }
  if (grid.validCellCount() == 0) {
    throw makeError(Failure::gridOutOfRange, "the grid holds no valid cell");
  }
  LagMapJob job;
  job.grid = &grid;
  job.maxOffset = options.maxOffset;
  job.threadCount = options.threads;
  job.memoryBudgetBytes = options.memoryBudgetBytes;
  job.progress = options.progress;
  LagMapCountArrays counted = countLagMap(job);

  return LagMap::fromCounts(counted.classCount, counted.maxOffset, std::move(counted.pairs));
}

}  // namespace vesculan
