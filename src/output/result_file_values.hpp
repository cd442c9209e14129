#pragma once
// The numbers the result files show, in the files' single precision: the class proportions,
// the lag-0 identity table and the transition probabilities of every lag.

#include <cstdint>
#include <span>
#include <vector>

#include "vesculan/transiograms.hpp"

namespace vesculan {

// The cells of each class over the valid cells, quotients in double precision rounded to
// single. A grid without a valid cell (and at least one class) is the division 0 / 0: the
// invalid-operation fault report, thrown as the trap would report it.
std::vector<float> computeClassProportions(const Transiograms& result);

// lagZeroTable(i, j): 1 where i = j, 0 elsewhere.
constexpr float lagZeroTable(int32_t fromClass, int32_t toClass) noexcept {
  return fromClass == toClass ? 1.0f : 0.0f;
}

// For from-class `from` at `lag` of the first direction: pairs(from, j) over the row total of
// to-classes 1..classCount, for j = 1..classCount into probabilities, in double precision
// rounded to single; zeros for a row without pairs.
void computeTransitionProbabilities(const Transiograms& result, int32_t from, int32_t lag,
                                    std::span<float> probabilities);

}  // namespace vesculan
