#pragma once
// Which counter a job is cheaper with: the plain loop for tiny grids, a correlation engine
// otherwise, by a rough cost of each.

#include "estimate/pair_count_job.hpp"

namespace vesculan {

enum class PairCounterKind { plainLoop, correlationEngine };

PairCounterKind choosePairCounter(const PairCountJob& job);
PairCounterKind chooseLagMapCounter(const LagMapJob& job);

}  // namespace vesculan
