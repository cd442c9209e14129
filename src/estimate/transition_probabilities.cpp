/*
 * Normalises pair counts into transition probabilities, writes the identity table for lag 0 and
 * turns cell codes into class proportions. The three steps write to different members of the
 * tables and do not read each other's results.
 */
#include "estimate/transition_probabilities.hpp"

#include "model/failure_report.hpp"

namespace vesculan {

void computeTransitionProbabilities(int32_t classCount, int32_t lagCount,
                                    TransiogramTables& tables) {
  for (int32_t lag = 1; lag <= lagCount && lag <= kMaxLags; ++lag) {
    for (int32_t fromClass = 1; fromClass <= classCount; ++fromClass) {
      // The total is a slot in the tables reused for every lag, so afterwards it holds the row
      // sums of the last lag processed.
      int64_t& total = tables.rowTotal(fromClass);
      total = 0;
      for (int32_t toClass = 1; toClass <= classCount; ++toClass) {
        total += tables.pairCount(fromClass, toClass, lag);
      }
      for (int32_t toClass = 1; toClass <= classCount; ++toClass) {
        float& probability = tables.transitionProbability(fromClass, toClass, lag);
        if (total == 0) {
          probability = 0.0f;
        } else {
          // Dividing in double leaves a single rounding to float: counts 30 and 10 give 0.75 and
          // 0.25.
          probability = static_cast<float>(
              static_cast<double>(tables.pairCount(fromClass, toClass, lag)) /
              static_cast<double>(total));
        }
      }
    }
  }
}

void fillLagZeroTable(int32_t classCount, TransiogramTables& tables) {
  for (int32_t fromClass = 1; fromClass <= classCount; ++fromClass) {
    for (int32_t toClass = 1; toClass <= classCount; ++toClass) {
      tables.lagZeroTable(fromClass, toClass) = fromClass == toClass ? 1.0f : 0.0f;
    }
  }
}

void computeClassProportions(const SampleGrid& grid, int32_t classCount,
                             TransiogramTables& tables) {
  tables.validCellCount = 0.0f;
  for (int32_t row = 1; row <= grid.rowCount; ++row) {
    const int32_t* cells = grid.rowCells(row);
    for (int32_t column = 0; column < grid.columnCount; ++column) {
      const int32_t code = cells[column];
      if (!isValidCode(code)) continue;
      // The proportions serve as counters until the division below. Counting adds to what the
      // entry holds, so the entries must be zero on entry; only validCellCount is reset here.
      tables.classProportion(code) += 1.0f;
      tables.validCellCount += 1.0f;
    }
  }
  if (classCount >= 1 && tables.validCellCount == 0.0f) {
    // 0 / 0: report it as the trap would, on every platform.
    throw makeFailureReport(Failure::invalidOperationFault, FailureOperation::math);
  }
  // The divisor includes valid cells of any code above classCount, in which case the proportions
  // sum to less than 1.
  for (int32_t code = 1; code <= classCount; ++code) {
    tables.classProportion(code) = static_cast<float>(
        static_cast<double>(tables.classProportion(code)) /
        static_cast<double>(tables.validCellCount));
  }
}

}  // namespace vesculan
