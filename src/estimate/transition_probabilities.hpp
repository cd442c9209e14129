#pragma once
// Pair counts into transition probabilities, the lag-0 identity table and the class
// proportions.

#include <cstdint>

#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {

// For lags 1..lagCount and from-classes 1..classCount: pairCount(i, j, L) over the row
// total of to-classes 1..classCount, rounded to single precision; 0 for a row without pairs.
void computeTransitionProbabilities(int32_t classCount, int32_t lagCount,
                                    TransiogramTables& tables);

// lagZeroTable(i, j) = 1 where i = j, else 0, for i and j in 1..classCount.
void fillLagZeroTable(int32_t classCount, TransiogramTables& tables);

// Counts the valid cells per code (in single precision, as exact whole numbers) and
// divides classes 1..classCount by the count of all valid cells. A grid without valid
// cells and classCount >= 1 throws the invalid-operation fault report (0 / 0).
void computeClassProportions(const SampleGrid& grid, int32_t classCount,
                             TransiogramTables& tables);

}  // namespace vesculan
