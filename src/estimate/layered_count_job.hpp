#pragma once
// A pair count of a grid with a spacing per axis (a 3-D grid, or a 2-D grid of one layer),
// shared by the plain reference loop and the transform engine, which give identical counts.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "estimate/pair_count_job.hpp"

namespace vesculan {

struct LayeredCountJob {
  int32_t layers = 1, rows = 1, columns = 1;
  std::span<const int32_t> cells;  // layer by layer, row by row
  int32_t classCount = 1;
  // The distance of one layer, row and column step; 1 for a count in cells.
  std::array<double, 3> step{1, 1, 1};
  int32_t dimensions = 3;  // 2: sectors of (east, north); 3: cones of (east, north, up)
  double lagWidth = 1;
  int32_t lagCount = 1;
  std::vector<Direction> directions;  // checked, at least one
  int32_t threadCount = 0;
  std::size_t memoryBudgetBytes = 0;  // 0: no limit
  CountProgress progress;
};

// One offset (layer, row, column steps) of a pair within reach of the kept lags, in a lag.
struct LayeredOffset {
  std::array<int32_t, 3> steps;
  int32_t lag = 0;
  uint64_t directions = 0;  // bit d: in direction d
  double distance = 0;
};

// The offsets in lags 1..lagCount and at least one direction, in a fixed order (layers, then
// rows, then columns, each from the most negative step), with the largest step per axis.
struct LayeredOffsets {
  std::vector<LayeredOffset> offsets;
  std::array<int32_t, 3> reach{0, 0, 0};
};
LayeredOffsets layeredOffsets(const LayeredCountJob& job);

// The largest directions count a job takes (one bit each).
inline constexpr int32_t kLargestLayeredDirectionCount = 64;

// Through forward and inverse 3-D transforms, one per class and one per class pair.
PairCountArrays countLayeredPairs(const LayeredCountJob& job);
// Every ordered pair of counted cells visited one by one: the reference.
PairCountArrays countLayeredPairsPlainly(const LayeredCountJob& job);

}  // namespace vesculan
