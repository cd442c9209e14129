#include "estimate/engine_pair_counter.hpp"

#include <algorithm>

#include "estimate/class_image.hpp"
#include "estimate/count_control.hpp"
#include "estimate/direction_sectors.hpp"
#include "estimate/engine_benchmark_entry.hpp"
#include "estimate/folded_pair_engine.hpp"
#include "estimate/plain_pair_counter.hpp"
#include "platform/physical_memory.hpp"

namespace vesculan {
namespace {

ClassImage classImageOf(const Grid& grid) {
  return makeClassImage(grid.columns(), grid.rows(), grid.classCount(), grid.cells().data(),
                        grid.columns());
}

FoldedCountRequest foldedRequestFor(const PairCountJob& job, const ClassImage& image) {
  FoldedCountRequest request;
  request.image = &image;
  request.lagWidth = job.lagWidth;
  request.lagCount = job.lagCount;
  request.threadCount = job.threadCount;
  request.memoryBudgetBytes =
      job.memoryBudgetBytes != 0 ? job.memoryBudgetBytes : defaultBudgetFor(false);
  return request;
}

// The omnidirectional counts for every direction of the job (all whole circles).
PairCountArrays countWholeCircles(const PairCountJob& job) {
  const ClassImage image = classImageOf(*job.grid);
  const FoldedCountRequest request = foldedRequestFor(job, image);
  CountControl control;
  OmnidirectionalCounts counts;
  runReportingProgress(job.progress, control, [&] { counts = countFoldedPairs(request, control); });
  const int32_t directionCount = std::max<int32_t>(1, static_cast<int32_t>(job.directions.size()));
  PairCountArrays arrays;
  arrays.classCount = counts.classCount;
  arrays.lagCount = counts.lagCount;
  arrays.directionCount = directionCount;
  for (int32_t direction = 0; direction < directionCount; ++direction) {
    arrays.pairs.insert(arrays.pairs.end(), counts.pairs.begin(), counts.pairs.end());
    arrays.distanceSums.insert(arrays.distanceSums.end(), counts.distanceSums.begin(),
                               counts.distanceSums.end());
    arrays.lagPairs.insert(arrays.lagPairs.end(), counts.lagPairs.begin(), counts.lagPairs.end());
  }
  return arrays;
}

}  // namespace

std::size_t defaultBudgetFor(bool unfolded) {
  if (!unfolded) return kDefaultCountBudgetBytes;
  return std::max(kDefaultCountBudgetBytes, platform::physicalMemoryBytes() / 2);
}

PairCountArrays countPairsWithEngine(const PairCountJob& job) {
  if (!DirectionSectors(job.directions).allWholeCircles()) return countPairsPlainly(job);
  return countWholeCircles(job);
}

LagMapCountArrays countLagMapWithEngine(const LagMapJob& job) { return countLagMapPlainly(job); }

void runEngineTransformsOnly(const PairCountJob& job) {
  const ClassImage image = classImageOf(*job.grid);
  const FoldedCountRequest request = foldedRequestFor(job, image);
  CountControl control;
  runFoldedTransformsOnly(request, control);
}

}  // namespace vesculan
