#include "estimate/transiogram_estimation.hpp"

#include "estimate/lag_binning.hpp"
#include "estimate/pair_counting.hpp"
#include "estimate/reference_pair_counter.hpp"
#include "estimate/transition_probabilities.hpp"
#include "model/failure_report.hpp"

namespace vesculan {

int32_t prepareLagCount(const SampleGrid& grid, int32_t lagWidth) {
  if (lagWidth != 0 && (lagWidth < kMinLagWidth || lagWidth > kMaxLagWidth)) {
    throw makeFailureReport(Failure::lagWidthOutOfRange, FailureOperation::none);
  }
  const int32_t lagCount = computeLagCount(grid.columnCount, grid.rowCount, lagWidth);
  if (lagCount > kMaxLags) {
    throw makeFailureReport(Failure::lagCountOutOfRange, FailureOperation::none);
  }
  return lagCount;
}

void estimateTransiogramTables(const SampleGrid& grid, int32_t lagWidth, int32_t lagCount,
                          TransiogramTables& tables, const ProgressCallback& progress) {
  const int32_t classCount = grid.classCount;
  clearTransiogramTables(classCount, lagCount, tables);
  countPairsChoosingEngine(grid, lagWidth, classCount, tables, progress);
  computeTransitionProbabilities(classCount, lagCount, tables);
  fillLagZeroTable(classCount, tables);
  computeClassProportions(grid, classCount, tables);
}

}  // namespace vesculan
