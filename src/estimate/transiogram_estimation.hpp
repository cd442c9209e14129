#pragma once
// The estimation as one job: the pair counts of every direction, the class cells, and the
// Transiograms made of them.

#include <cstdint>
#include <optional>

#include "estimate/pair_count_job.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

// Counts the job's pairs and the grid's class cells. The job is taken as it is (the caller has
// checked it); a grid without a valid cell gives empty counts.
Transiograms countTransiograms(const PairCountJob& job);

// Refuses a width outside 1..100 and a maxLag below 1 (Error 6609).
void checkLags(int width, std::optional<int> maxLag);

// The job estimate() runs for the grid and options, the options checked (Error 6609); the
// grid's own limits are not.
PairCountJob checkedCountJob(const Grid& grid, const EstimateOptions& options);

}  // namespace vesculan
