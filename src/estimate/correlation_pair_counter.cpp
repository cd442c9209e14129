/*
 * Bridges the console program's fixed-size tables and the folded pair engine: it packs the grid
 * into a class image, runs the count under progress reporting, and adds the result to the tables.
 */
#include "estimate/correlation_pair_counter.hpp"

#include <algorithm>

#include "estimate/class_image.hpp"
#include "estimate/count_control.hpp"
#include "estimate/folded_pair_engine.hpp"
#include "model/limits.hpp"

namespace vesculan {

void countPairsByCorrelation(const SampleGrid& grid, int32_t lagWidth, int32_t classCount,
                             TransiogramTables& tables,
                             const std::function<void(double shareDone)>& progress,
                             int32_t threadCount) {
  classCount = std::min(classCount, kMaxClasses);
  if (classCount < 1 || grid.columnCount < 1 || grid.rowCount < 1) return;
  // The grid's rows lie kMaxGridSide codes apart however many columns are in use, hence that
  // stride.
  const ClassImage image = makeClassImage(grid.columnCount, grid.rowCount, classCount,
                                          grid.rowCells(1), kMaxGridSide);
  FoldedCountRequest request;
  request.image = &image;
  request.lagWidth = lagWidth;
  request.lagCount = kMaxLags;
  request.threadCount = threadCount;
  CountControl control;
  OmnidirectionalCounts counts;
  // The returned true means go on: this caller's progress can show the share but not cancel the
  // count.
  const std::function<bool(double)> reportShare = [&](double share) {
    progress(share);
    return true;
  };
  // Without a progress callback an empty function is passed, which makes the count run on this
  // thread.
  runReportingProgress(progress ? reportShare : std::function<bool(double)>{}, control,
                       [&] { counts = countFoldedPairs(request, control); });
  for (int32_t from = 1; from <= classCount; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) {
      const int64_t* source = counts.pairs.data() +
                              (static_cast<size_t>(from - 1) * classCount + (to - 1)) * kMaxLags;
      int64_t* target = tables.pairCounts[from - 1][to - 1];
      // Lag 1 sits at index 0 in both arrays. Adding keeps whatever the tables held before.
      for (int32_t lag = 0; lag < kMaxLags; ++lag) target[lag] += source[lag];
    }
  }
}

}  // namespace vesculan
