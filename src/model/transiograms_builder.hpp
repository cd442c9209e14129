#pragma once
// Making Transiograms from counts: the pair counts, distance sums and lag-pair totals of
// every direction, and the cells of every class among the valid cells.

#include <cstdint>
#include <vector>

#include "vesculan/transiograms.hpp"

namespace vesculan {

struct TransiogramCounts {
  int classCount = 0;
  int lagCount = 0;
  int width = 0;
  std::vector<Direction> directions;  // at least one
  std::vector<int64_t> pairs;         // [direction][from - 1][to - 1][lag - 1]
  std::vector<double> distanceSums;   // [direction][lag - 1]
  std::vector<int64_t> lagPairs;      // [direction][lag - 1]
  std::vector<int64_t> classCells;    // [class - 1]
  int64_t validCells = 0;
};

class TransiogramsBuilder {
 public:
  // Throws Error when the arrays do not have the sizes the counts give.
  static Transiograms build(TransiogramCounts&& counts);
};

}  // namespace vesculan
