#pragma once
// The estimation as one job: the number of lags for a grid and width, then the counts,
// probabilities, lag-0 table and proportions, in that order.

#include <cstdint>
#include <functional>

#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {

// Reports the share of the counting done, 0 to 1.
using ProgressCallback = std::function<void(double shareDone)>;

// lagCount for the grid and width. A width outside 1..100 and more than kMaxLags lags are
// refused (FailureReport); a width of 0 is the division fault of the lag count.
int32_t prepareLagCount(const SampleGrid& grid, int32_t lagWidth);

// Clears the tables' ranges for the grid's class count and lagCount, counts the pairs,
// and computes the transition probabilities, the lag-0 table and the class proportions.
void estimateTransiogramTables(const SampleGrid& grid, int32_t lagWidth, int32_t lagCount,
                          TransiogramTables& tables, const ProgressCallback& progress = {});

}  // namespace vesculan
