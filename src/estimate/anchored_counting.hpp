#pragma once
// Counting only the pairs whose first cell lies in a window of the grid.
//
// Every class i is split in two: i inside the window and i outside it (class K + i), and
// the counts of that grid of 2K classes give the pairs from window cells of class i to all
// cells of class j as pairs(i, j) + pairs(i, K + j), in every direction. The distances of
// the window's pairs come from the lag map of the grid of two classes, inside and outside
// the window: at every offset the kept lags reach, its pairs from inside, times the offset's
// length, go to the offset's lag and directions.

#include "estimate/pair_count_job.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

// The job's counts for pairs whose first cell lies in window (which lies in the grid), with
// the class cells and valid cells of the window. At most 127 classes.
Transiograms countAnchoredTransiograms(const PairCountJob& job, const AnchorWindow& window);

}  // namespace vesculan
