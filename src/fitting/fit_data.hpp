#pragma once
// The part of the experimental transiograms that a fit uses: the lags 1..maxLag where some
// class has pairs, with their distances and weights, checked for consistency.

#include <cstdint>
#include <vector>

#include "vesculan/models.hpp"

namespace vesculan {

struct FittedLags {
  int classCount = 0;
  std::vector<int> lags;            // 1-based lag numbers, rising
  std::vector<double> distances;    // meanDistance of each, > 0
  std::vector<double> weights;      // [lag position][from-1]: fromPairs, 0 where none
  std::vector<double> probability;  // [lag position][from-1][to-1]; 0 where the weight is 0
  std::vector<double> proportions;  // [class-1]

  int lagCount() const { return static_cast<int>(lags.size()); }
  double weight(int position, int from) const {
    return weights[static_cast<size_t>(position) * classCount + (from - 1)];
  }
  double observed(int position, int from, int to) const {
    return probability[(static_cast<size_t>(position) * classCount + (from - 1)) * classCount +
                       (to - 1)];
  }
};

// The lags of data that take part in a fit under options, laid out lag by lag. Refuses
// data whose sizes disagree, a maxLag outside 1..lagCount, a lag with pairs but no valid
// distance or probabilities, and data without any lag with pairs.
FittedLags selectFittedLags(const TransiogramFitData& data, const FitOptions& options);

}  // namespace vesculan
