#pragma once
// For the benchmarks only: the folded engine's transforms alone, on zeroed data, with
// nothing filled, multiplied or counted (the floor the engine's time is measured against).

#include "estimate/pair_count_job.hpp"

namespace vesculan {

void runEngineTransformsOnly(const PairCountJob& job);

}  // namespace vesculan
