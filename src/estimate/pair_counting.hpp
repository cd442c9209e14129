#pragma once
// Pair counting for a run: the plain reference loop for grids so small that it is the
// cheaper one, the correlation engine otherwise.
//
// Both give the same pairCount for every from-class and to-class 1..classCount and every
// lag 1..kMaxLags. They differ only in entries that are never reported: the reference also
// counts cells whose codes lie above classCount, the engine leaves those entries as they
// were.

#include <cstdint>
#include <functional>

#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {

// Which counter countPairsChoosingEngine takes for this grid and classCount.
enum class PairCounterChoice { reference, correlationEngine };
PairCounterChoice choosePairCounter(const SampleGrid& grid, int32_t classCount);

// Adds every ordered pair of distinct valid cells to pairCount, as countPairs does (see
// above for codes above classCount). Expects pairCount to be zero on entry. progress, when
// given, is called with the share of the counting done (0 to 1), on the calling thread.
void countPairsChoosingEngine(const SampleGrid& grid, int32_t lagWidth, int32_t classCount,
                              TransiogramTables& tables,
                              const std::function<void(double shareDone)>& progress = {});

}  // namespace vesculan
