#pragma once
// Making Transiograms from counts: the pair counts, distance sums and lag-pair totals of
// every direction, and the cells of every class among the valid cells.

#include <cstdint>
#include <vector>

#include "vesculan/transiograms.hpp"

namespace vesculan {


class TransiogramsBuilder {
 public:
  // Throws Error when the arrays do not have the sizes the counts give.
  static Transiograms build(TransiogramCounts&& counts);
};

}  // namespace vesculan
