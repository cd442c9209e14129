#pragma once
// The estimation results: pair counts, transition probabilities, the lag-0 table and the
// class proportions. Fixed capacity, indexed from 1, every entry zero at the start.
//
// Pair counts and row totals are 64-bit: a single lag of a large grid holds far more than
// 2^31 pairs.

#include <cstdint>

#include "model/limits.hpp"

namespace vesculan {

struct TransiogramTables {
  // [from-class - 1][to-class - 1][lag - 1]: the lags of one class pair lie together.
  int64_t pairCounts[kMaxClasses][kMaxClasses][kMaxLags] = {};
  float transitionProbabilities[kMaxClasses][kMaxClasses][kMaxLags] = {};
  float lagZeroTableEntries[kMaxClasses][kMaxClasses] = {};
  int64_t rowTotals[kMaxClasses] = {};
  float classProportions[kMaxClasses] = {};
  float validCellCount = 0.0f;

  int64_t& pairCount(int32_t fromClass, int32_t toClass, int32_t lag) {
    return pairCounts[fromClass - 1][toClass - 1][lag - 1];
  }
  int64_t pairCount(int32_t fromClass, int32_t toClass, int32_t lag) const {
    return pairCounts[fromClass - 1][toClass - 1][lag - 1];
  }
  float& transitionProbability(int32_t fromClass, int32_t toClass, int32_t lag) {
    return transitionProbabilities[fromClass - 1][toClass - 1][lag - 1];
  }
  float transitionProbability(int32_t fromClass, int32_t toClass, int32_t lag) const {
    return transitionProbabilities[fromClass - 1][toClass - 1][lag - 1];
  }
  float& lagZeroTable(int32_t fromClass, int32_t toClass) {
    return lagZeroTableEntries[fromClass - 1][toClass - 1];
  }
  float lagZeroTable(int32_t fromClass, int32_t toClass) const {
    return lagZeroTableEntries[fromClass - 1][toClass - 1];
  }
  int64_t& rowTotal(int32_t fromClass) { return rowTotals[fromClass - 1]; }
  float& classProportion(int32_t code) { return classProportions[code - 1]; }
  float classProportion(int32_t code) const { return classProportions[code - 1]; }
};

}  // namespace vesculan
