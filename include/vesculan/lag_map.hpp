#pragma once
// The lag map (transiogram surface) of a grid: for every offset (dc, dr) with |dc| and |dr|
// at most a maximum offset, the pairs of valid cells at that offset by class pair, and the
// share of a from-class's pairs that end in each to-class.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "vesculan/grid.hpp"

namespace vesculan {

struct LagMapOptions {
  int maxOffset = 10;                          // offsets -maxOffset..maxOffset in each axis
  int threads = 0;                             // 0: every core the process may use
  std::size_t memoryBudgetBytes = 0;           // 0: the default budget
  std::function<bool(double doneShare)> progress;  // as for estimate; false cancels: Error 6607
};

class LagMap {
 public:
  // The lag map of counts laid out as pairCounts() gives them (a map's counts made again, say
  // after they travelled between processes). Throws Error for a class count outside
  // 1..kLargestClassCount, a maximum offset outside 1..kLargestGridSide, a count below 0 or
  // a number of counts other than classCount^2 (2 maxOffset + 1)^2.
  static LagMap fromCounts(int classCount, int maxOffset, std::vector<int64_t> pairs);

  int classCount() const noexcept { return classCount_; }
  int maxOffset() const noexcept { return maxOffset_; }
  // Offsets: dc = column of the second cell - column of the first (east positive),
  // dr = row of the second - row of the first (south positive); (0, 0) holds no pair.
  int64_t pairs(int from, int to, int dc, int dr) const;
  // pairs(from, to, dc, dr) summed over to = 1..classCount.
  int64_t fromPairs(int from, int dc, int dr) const;
  // pairs / fromPairs; empty where fromPairs is 0.
  std::optional<double> probability(int from, int to, int dc, int dr) const;
  // [from - 1][to - 1][dr + maxOffset][dc + maxOffset].
  std::span<const int64_t> pairCounts() const noexcept { return pairs_; }

 private:
  LagMap() = default;
  size_t index(int from, int to, int dc, int dr) const;

  int classCount_ = 0;
  int maxOffset_ = 0;
  std::vector<int64_t> pairs_;
  std::vector<int64_t> fromPairs_;  // [from - 1][dr + maxOffset][dc + maxOffset]
};

// Throws Error: a maximum offset below 1 or beyond the largest grid side, a grid without a
// valid cell, a job beyond the memory budget (6608), a cancelled count (6607). The counts take
// (K^2 + K) (2 maxOffset + 1)^2 64-bit integers; beyond the budget they are refused, with
// both figures, before any of them is allocated.
LagMap estimateLagMap(const Grid& grid, const LagMapOptions& options);

// Throws what estimateLagMap refuses before it counts (the arguments, the grid, the budget),
// without counting: a program can refuse a lag map before its other work.
void checkLagMapJob(const Grid& grid, const LagMapOptions& options);

// Writes file: the header line from,to,dr,dc,pairs,from_pairs,p, then one line for every
// from-class, to-class, dr and dc in that order, offset (0, 0) left out, LF line ends; p
// empty where there are no pairs, else in the shortest form that reads back to the same
// double. The file replaces an existing one only when complete. Throws Error.
void writeLagMapCsv(const LagMap& map, const std::filesystem::path& file);

}  // namespace vesculan
