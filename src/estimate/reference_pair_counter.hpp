#pragma once
// The plain pair count: every ordered pair of distinct valid cells, visited one by one.
// Obviously right and slow ((columns x rows)^2 visits); the reference for the fast engine.

#include <cstdint>

#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {

// Sets pairCount and transitionProbability of lags 1..lagCount and classes 1..classCount to
// zero, and rowTotal and classProportion of classes 1..classCount.
void clearTransiogramTables(int32_t classCount, int32_t lagCount, TransiogramTables& tables);

// Adds every ordered pair of distinct valid cells to pairCount(code a, code b, lag). Pairs
// whose lag lies past kMaxLags are not stored. Every valid code must lie in 1..kMaxClasses.
void countPairs(const SampleGrid& grid, int32_t lagWidth, TransiogramTables& tables);

}  // namespace vesculan
