/*
 * Turns the cell and pair counts of a result into single-precision quotients. Classes are numbered
 * from 1 and class c goes to index c - 1. A zero divisor is met in two ways: the proportions throw
 * a fault report, the transition probabilities become zeros.
 */
#include "output/result_file_values.hpp"

#include "model/failure_report.hpp"

namespace vesculan {

std::vector<float> computeClassProportions(const Transiograms& result) {
  const int32_t classCount = result.classCount();
  // Without a class there is nothing to divide, so the result is simply empty.
  if (classCount >= 1 && result.validCells() == 0) {
    throw makeFailureReport(Failure::invalidOperationFault, ErrorOperation::math);
  }
  std::vector<float> proportions(static_cast<size_t>(classCount));
  const double validCells = static_cast<double>(result.validCells());
  for (int32_t code = 1; code <= classCount; ++code) {
    proportions[static_cast<size_t>(code - 1)] =
        static_cast<float>(static_cast<double>(result.classCells(code)) / validCells);
  }
  return proportions;
}

void computeTransitionProbabilities(const Transiograms& result, int32_t from, int32_t lag,
                                    std::span<float> probabilities) {
  // The span must hold at least classCount elements.
  const int32_t classCount = result.classCount();
  const int64_t total = result.fromPairs(from, lag);
  for (int32_t to = 1; to <= classCount; ++to) {
    probabilities[static_cast<size_t>(to - 1)] =
        total == 0 ? 0.0f
                   : static_cast<float>(static_cast<double>(result.pairs(from, to, lag)) /
                                        static_cast<double>(total));
  }
}

}  // namespace vesculan
