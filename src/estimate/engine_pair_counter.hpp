#pragma once
// Pair counts of a job through the correlation engines: the folded one when every direction
// is the whole circle, the unfolded one for sectors and lag maps.

#include "estimate/pair_count_job.hpp"

namespace vesculan {

PairCountArrays countPairsWithEngine(const PairCountJob& job);
LagMapCountArrays countLagMapWithEngine(const LagMapJob& job);

// The budget a job gets when it names none: kDefaultCountBudgetBytes for the omnidirectional
// count, up to half the machine's memory for sectors and lag maps.
std::size_t defaultBudgetFor(bool unfolded);

}  // namespace vesculan
