#pragma once
// The plain pair count: every ordered pair of distinct counted cells, visited one by one.
// Obviously right and slow ((valid cells)^2 visits); the reference for the fast engine and
// the cheaper counter for tiny grids. Progress and cancellation as in count_control.hpp.

#include "estimate/pair_count_job.hpp"

namespace vesculan {

PairCountArrays countPairsPlainly(const PairCountJob& job);
LagMapCountArrays countLagMapPlainly(const LagMapJob& job);

}  // namespace vesculan
