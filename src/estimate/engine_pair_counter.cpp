/*
 * Turns a counting job into a request for one of two correlation engines and lays the results out
 * by direction. Jobs whose directions are all whole circles take the folded engine once, and its
 * result is repeated for each direction. Jobs with a narrower sector, and lag maps, take the
 * unfolded engine, which delivers its counts through a binning object tied to result arrays that
 * are sized beforehand. Each count gets its own CountControl and runs inside runReportingProgress,
 * except the benchmark entry.
 */
#include "estimate/engine_pair_counter.hpp"

#include <algorithm>

#include "estimate/class_image.hpp"
#include "estimate/count_control.hpp"
#include "estimate/direction_sectors.hpp"
#include "estimate/engine_benchmark_entry.hpp"
#include "estimate/folded_pair_engine.hpp"
#include "estimate/unfolded_binning.hpp"
#include "estimate/unfolded_pair_engine.hpp"
#include "platform/physical_memory.hpp"

namespace vesculan {
namespace {

ClassImage classImageOf(const Grid& grid) {
  return makeClassImage(grid.columns(), grid.rows(), grid.classCount(), grid.cells().data(),
                        grid.columns());
}

// The request points to the image, so the caller keeps the image alive until the count is done. A
// budget of 0 is passed on as it is, whereas the unfolded requests replace it with
// defaultUnfoldedBudget().
FoldedCountRequest foldedRequestFor(const PairCountJob& job, const ClassImage& image) {
  FoldedCountRequest request;
  request.image = &image;
  request.lagWidth = job.lagWidth;
  request.lagCount = job.lagCount;
  request.threadCount = job.threadCount;
  request.memoryBudgetBytes = job.memoryBudgetBytes;
  return request;
}

// The omnidirectional counts for every direction of the job (all whole circles).
PairCountArrays countWholeCircles(const PairCountJob& job) {
  const ClassImage image = classImageOf(*job.grid);
  const FoldedCountRequest request = foldedRequestFor(job, image);
  CountControl control;
  OmnidirectionalCounts counts;
  runReportingProgress(job.progress, control, [&] { counts = countFoldedPairs(request, control); });
  // A job without directions still gets one block of counts.
  const int32_t directionCount = std::max<int32_t>(1, static_cast<int32_t>(job.directions.size()));
  PairCountArrays arrays;
  arrays.classCount = counts.classCount;
  arrays.lagCount = counts.lagCount;
  arrays.directionCount = directionCount;
  // Whole blocks are appended one after another, so direction is the slowest index, the same
  // layout the batches in countPairsWithEngine rely on.
  for (int32_t direction = 0; direction < directionCount; ++direction) {
    arrays.pairs.insert(arrays.pairs.end(), counts.pairs.begin(), counts.pairs.end());
    arrays.distanceSums.insert(arrays.distanceSums.end(), counts.distanceSums.begin(),
                               counts.distanceSums.end());
    arrays.lagPairs.insert(arrays.lagPairs.end(), counts.lagPairs.begin(), counts.lagPairs.end());
  }
  return arrays;
}

constexpr size_t kMostSectorsAtOnce = 64;

// Counts by sector (at most kMostSectorsAtOnce of them) through the unfolded correlation.
PairCountArrays countSectors(const PairCountJob& job) {
  const Grid& grid = *job.grid;
  const DirectionSectors sectors(job.directions);
  PairCountArrays arrays;
  // Sized before the binning is built on the arrays, and before resultBytes is worked out from
  // their sizes.
  arrays.resize(grid.classCount(), job.lagCount, sectors.directionCount());
  // Without lags the arrays go back as sized, before any image or binning is made.
  if (job.lagCount < 1) return arrays;
  const ClassImage image = classImageOf(grid);
  SectorLagBinning binning(sectors, job.lagWidth, job.lagCount, grid.columns(), grid.rows(), arrays);
  UnfoldedCountRequest request;
  request.image = &image;
  request.threadCount = job.threadCount;
  request.memoryBudgetBytes =
      job.memoryBudgetBytes != 0 ? job.memoryBudgetBytes : defaultUnfoldedBudget();
  // One integer per pair entry, and for each lag entry a pair count and a distance sum.
  request.resultBytes = arrays.pairs.size() * sizeof(int64_t) +
                        arrays.lagPairs.size() * (sizeof(int64_t) + sizeof(double));
  CountControl control;
  runReportingProgress(job.progress, control,
                       [&] { countUnfoldedPairs(request, binning, control); });
  return arrays;
}

}  // namespace

std::size_t defaultUnfoldedBudget() {
  return std::max(kDefaultCountBudgetBytes, platform::physicalMemoryBytes() / 2);
}

PairCountArrays countPairsWithEngine(const PairCountJob& job) {
  // Tested before the batch limit, so any number of whole circles costs a single count.
  if (DirectionSectors(job.directions).allWholeCircles()) return countWholeCircles(job);
  if (job.directions.size() <= kMostSectorsAtOnce) return countSectors(job);
  // Sets of sectors are kept as bits of a 64-bit word: more directions go in batches.
  PairCountArrays arrays;
  arrays.resize(job.grid->classCount(), job.lagCount, static_cast<int32_t>(job.directions.size()));
  // 130 directions run as batches of 64, 64 and 2; each batch is a complete count over the grid.
  for (size_t first = 0; first < job.directions.size(); first += kMostSectorsAtOnce) {
    // The copy carries over lags, threads, budget and progress callback; only the directions are
    // replaced.
    PairCountJob batch = job;
    const size_t last = std::min(job.directions.size(), first + kMostSectorsAtOnce);
    batch.directions.assign(job.directions.begin() + static_cast<std::ptrdiff_t>(first),
                            job.directions.begin() + static_cast<std::ptrdiff_t>(last));
    const PairCountArrays part = countSectors(batch);
    // Block sizes come from the batch itself, so they hold for a short last batch too: with 130
    // directions its first block lands at 128 * pairsPerDirection.
    const size_t pairsPerDirection = part.pairs.size() / batch.directions.size();
    const size_t lagsPerDirection = part.lagPairs.size() / batch.directions.size();
    std::copy(part.pairs.begin(), part.pairs.end(),
              arrays.pairs.begin() + static_cast<std::ptrdiff_t>(first * pairsPerDirection));
    std::copy(part.lagPairs.begin(), part.lagPairs.end(),
              arrays.lagPairs.begin() + static_cast<std::ptrdiff_t>(first * lagsPerDirection));
    std::copy(part.distanceSums.begin(), part.distanceSums.end(),
              arrays.distanceSums.begin() + static_cast<std::ptrdiff_t>(first * lagsPerDirection));
  }
  return arrays;
}

LagMapCountArrays countLagMapWithEngine(const LagMapJob& job) {
  const Grid& grid = *job.grid;
  LagMapCountArrays arrays;
  arrays.resize(grid.classCount(), job.maxOffset);
  const ClassImage image = classImageOf(grid);
  LagMapBinning binning(job.maxOffset, grid.columns(), grid.rows(), arrays);
  UnfoldedCountRequest request;
  request.image = &image;
  request.threadCount = job.threadCount;
  request.memoryBudgetBytes =
      job.memoryBudgetBytes != 0 ? job.memoryBudgetBytes : defaultUnfoldedBudget();
  // A lag map has no distance sums or lag totals to account for, only pairs.
  request.resultBytes = arrays.pairs.size() * sizeof(int64_t);
  CountControl control;
  runReportingProgress(job.progress, control,
                       [&] { countUnfoldedPairs(request, binning, control); });
  return arrays;
}

// Builds the same image and request as a real folded count, so both work at the same size, but the
// job's progress callback is not called.
void runEngineTransformsOnly(const PairCountJob& job) {
  const ClassImage image = classImageOf(*job.grid);
  const FoldedCountRequest request = foldedRequestFor(job, image);
  CountControl control;
  runFoldedTransformsOnly(request, control);
}

}  // namespace vesculan
