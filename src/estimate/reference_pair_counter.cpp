/*
 * Clears the tables a count writes to, and fills their pair counts with a four-deep loop over a
 * grid's cells. The count adds to whatever the tables hold, so a fresh count needs them cleared
 * first; the probabilities, row totals and proportions are zeroed here but not computed.
 */
#include "estimate/reference_pair_counter.hpp"

#include <cstdlib>

#include "estimate/lag_binning.hpp"

namespace vesculan {

void clearTransiogramTables(int32_t classCount, int32_t lagCount, TransiogramTables& tables) {
  for (int32_t lag = 1; lag <= lagCount && lag <= kMaxLags; ++lag) {
    for (int32_t fromClass = 1; fromClass <= classCount; ++fromClass) {
      for (int32_t toClass = 1; toClass <= classCount; ++toClass) {
        tables.pairCount(fromClass, toClass, lag) = 0;
        tables.transitionProbability(fromClass, toClass, lag) = 0.0f;
      }
    }
  }
  for (int32_t fromClass = 1; fromClass <= classCount; ++fromClass) {
    tables.rowTotal(fromClass) = 0;
    tables.classProportion(fromClass) = 0.0f;
  }
}

void countPairs(const SampleGrid& grid, int32_t lagWidth, TransiogramTables& tables) {
  for (int32_t column1 = 1; column1 <= grid.columnCount; ++column1) {
    for (int32_t row1 = 1; row1 <= grid.rowCount; ++row1) {
      const int32_t code1 = grid.cell(column1, row1);
      if (!isValidCode(code1)) continue;
      for (int32_t column2 = 1; column2 <= grid.columnCount; ++column2) {
        for (int32_t row2 = 1; row2 <= grid.rowCount; ++row2) {
          const int32_t code2 = grid.cell(column2, row2);
          if (!isValidCode(code2)) continue;
          // A cell is not paired with itself. Two different cells are visited in both orders, so
          // codes 1 and 2 are tallied under (1, 2) and under (2, 1).
          if (std::abs(row1 - row2) + std::abs(column1 - column2) == 0) continue;
          const int32_t lag = lagIndex(cellDistance(column1 - column2, row1 - row2), lagWidth);
          if (lag < 1 || lag > kMaxLags) continue;
          ++tables.pairCount(code1, code2, lag);
        }
      }
    }
  }
}

}  // namespace vesculan
