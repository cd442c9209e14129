#pragma once
// The fast exact omnidirectional pair count (folded_pair_engine.hpp) for the console
// program's tables.
//
// The counts equal those of countPairs for every entry of classes 1..classCount and every
// lag 1..kMaxLags. Cells whose codes lie outside 1..classCount take part in no pair here;
// their entries (never reported) stay as they were. The caller's floating-point traps are
// restored on return, also when a failure is thrown. lagWidth must not be 0.

#include <cstdint>
#include <functional>

#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {

// Adds, for every ordered pair of distinct valid cells whose codes both lie in
// 1..classCount, one to pairCount(code a, code b, lag), for lags 1..kMaxLags. progress, when
// given, is called on the calling thread with the share of the work done (0 to 1).
void countPairsByCorrelation(const SampleGrid& grid, int32_t lagWidth, int32_t classCount,
                             TransiogramTables& tables,
                             const std::function<void(double shareDone)>& progress = {},
                             int32_t threadCount = 0);

}  // namespace vesculan
