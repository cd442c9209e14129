#pragma once
// The pair counts of scattered points, through columns of points sorted along their run
// (point_column_index.hpp): each point meets only the points of its own and the neighbouring
// columns that lie within the reach along the run.
//
// The work is cut into chunks of kPointChunkSize points in the columns' order, fixed by the
// points alone. Workers take the chunks in turn; each chunk's distances are summed in their
// own order, and the chunks' sums added in chunk order: the counts and the distance sums are
// the same for any thread count.

#include <cstdint>
#include <vector>

#include "estimate/pair_count_job.hpp"
#include "vesculan/points.hpp"

namespace vesculan {

inline constexpr int64_t kPointChunkSize = 2048;

// The counted points (codes 1..classCount), their coordinates and codes in parallel arrays.
struct PointCountJob {
  int32_t dimensions = 2;
  std::vector<double> coordinates;  // dimensions per point
  std::vector<int32_t> codes;
  std::vector<int64_t> holes;  // empty unless holePairs is within or between
  int32_t classCount = 1;
  double lagWidth = 1;
  int32_t lagCount = 1;
  std::vector<Direction> directions;  // checked, at least one
  HolePairs holePairs = HolePairs::all;
  int32_t threadCount = 0;
  CountProgress progress;
};

// Through the columns.
PairCountArrays countPointPairs(const PointCountJob& job);
// Every ordered pair visited one by one: the reference.
PairCountArrays countPointPairsPlainly(const PointCountJob& job);

}  // namespace vesculan
