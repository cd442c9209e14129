// The library's lag map: the offsets' counts by class pair and their row totals.

#include <string>
#include <utility>

#include "estimate/count_failures.hpp"
#include "estimate/engine_pair_counter.hpp"
#include "estimate/pair_count_job.hpp"
#include "model/failure_report.hpp"
#include "vesculan/lag_map.hpp"

namespace vesculan {
namespace {

// The bytes of the map's counts by class pair and of their row totals, each offset's counts
// a 64-bit integer.
std::size_t countBytes(int classCount, int maxOffset) {
  const auto classes = static_cast<std::size_t>(classCount);
  const auto side = static_cast<std::size_t>(2 * static_cast<int64_t>(maxOffset) + 1);
  return (classes * classes + classes) * side * side * sizeof(int64_t);
}

}  // namespace

void checkLagMapJob(const Grid& grid, const LagMapOptions& options) {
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
  // Refused before anything of the size is allocated: the counts alone may exceed the budget
  // many times over (255 classes and offsets up to 100 take 21 GB).
  const std::size_t budget =
      options.memoryBudgetBytes != 0 ? options.memoryBudgetBytes : defaultUnfoldedBudget();
  const std::size_t needed = countBytes(grid.classCount(), options.maxOffset);
  if (needed > budget) {
    failBeyondBudget("the lag map of " + std::to_string(grid.classCount()) +
                         " classes and offsets up to " + std::to_string(options.maxOffset),
                     needed, budget);
  }
}

LagMap estimateLagMap(const Grid& grid, const LagMapOptions& options) {
  checkLagMapJob(grid, options);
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
