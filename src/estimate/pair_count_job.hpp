#pragma once
// What a pair count is asked for and what it gives back, shared by the plain reference loop
// and the correlation engine, which must give identical counts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "vesculan/grid.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

// Called on the calling thread with the share done (0 to 1); false cancels the count.
using CountProgress = std::function<bool(double doneShare)>;

struct PairCountJob {
  const Grid* grid = nullptr;
  int32_t lagWidth = 1;  // 1..100
  int32_t lagCount = 0;  // lags 1..lagCount are kept; pairs of larger lags are dropped
  // Empty: one omnidirectional direction. A direction of tolerance 180 is the whole circle.
  std::vector<Direction> directions;
  int32_t threadCount = 0;            // 0: every usable core
  std::size_t memoryBudgetBytes = 0;  // 0: the default budget
  CountProgress progress;             // may be empty
};

// Pairs of distinct valid cells whose codes both lie in 1..classCount, by direction, from-class,
// to-class and lag, with the distances of each direction's and lag's pairs summed.
struct PairCountArrays {
  int32_t classCount = 0;
  int32_t lagCount = 0;
  int32_t directionCount = 1;
  std::vector<int64_t> pairs;         // [direction][from - 1][to - 1][lag - 1]
  std::vector<double> distanceSums;   // [direction][lag - 1]: distance of every pair, summed
  std::vector<int64_t> lagPairs;      // [direction][lag - 1]: pairs of every class pair

  void resize(int32_t classes, int32_t lags, int32_t directions);
  size_t pairIndex(int32_t direction, int32_t from, int32_t to, int32_t lag) const noexcept {
    return ((static_cast<size_t>(direction) * classCount + (from - 1)) * classCount +
            (to - 1)) * lagCount + (lag - 1);
  }
  size_t lagIndex(int32_t direction, int32_t lag) const noexcept {
    return static_cast<size_t>(direction) * lagCount + (lag - 1);
  }
  int64_t& pairCount(int32_t direction, int32_t from, int32_t to, int32_t lag) {
    return pairs[pairIndex(direction, from, to, lag)];
  }
};

// The job's directions: those given, or the whole circle when none is.
std::vector<Direction> directionsOf(const PairCountJob& job);

// Counts with the cheaper of the two counters. Throws Error: cancelled (6607), beyond the
// memory budget (6608), out of memory, a failed exactness check (6606).
PairCountArrays countPairs(const PairCountJob& job);

// Every offset (dc, dr) with |dc|, |dr| <= maxOffset, not binned into lags or directions.
struct LagMapJob {
  const Grid* grid = nullptr;
  int32_t maxOffset = 0;              // 0..kMaxGridSide
  int32_t threadCount = 0;            // 0: every usable core
  std::size_t memoryBudgetBytes = 0;  // 0: the default budget
  CountProgress progress;             // may be empty
};

// Pairs of distinct valid cells whose codes both lie in 1..classCount, by from-class,
// to-class and offset (dc, dr) = (column of the second cell - column of the first, row of
// the second - row of the first); offset (0, 0) holds no pair.
struct LagMapCountArrays {
  int32_t classCount = 0;
  int32_t maxOffset = 0;
  std::vector<int64_t> pairs;  // [from - 1][to - 1][dr + maxOffset][dc + maxOffset]

  void resize(int32_t classes, int32_t offset);
  int32_t side() const noexcept { return 2 * maxOffset + 1; }
  size_t pairIndex(int32_t from, int32_t to, int32_t dc, int32_t dr) const noexcept {
    return ((static_cast<size_t>(from - 1) * classCount + (to - 1)) * side() +
            (dr + maxOffset)) * side() + (dc + maxOffset);
  }
  int64_t& pairCount(int32_t from, int32_t to, int32_t dc, int32_t dr) {
    return pairs[pairIndex(from, to, dc, dr)];
  }
};

// Counts with the cheaper of the two counters; throws as countPairs does.
LagMapCountArrays countLagMap(const LagMapJob& job);

}  // namespace vesculan
