#pragma once
// Pair counts of a job through the correlation engines: the folded one when every direction
// is the whole circle, the unfolded one for sectors and lag maps.

#include "estimate/pair_count_job.hpp"

namespace vesculan {

PairCountArrays countPairsWithEngine(const PairCountJob& job);
LagMapCountArrays countLagMapWithEngine(const LagMapJob& job);

// The budget a sector or lag-map job gets when it names none: half the machine's memory, at
// least kDefaultCountBudgetBytes. (The omnidirectional count's default is
// kDefaultCountBudgetBytes for its spectra and buffers.)
std::size_t defaultUnfoldedBudget();

}  // namespace vesculan
