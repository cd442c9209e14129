#pragma once
// The transiograms of one run as the result files show them: the tolerance width, the class
// proportions and, for every ordered class pair, the probability at lag 0 and at each lag.
// A from-class that had no pair of cells at a lag has no probabilities there: the files show
// its row of that lag as zeros, and the set marks it as without pairs.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/result_file_format.hpp"

namespace vesculan::plot {

class TransiogramSet {
 public:
  // classCount 1 and up, lagWidth 1 and up, lagCount 0 and up; every value starts at 0.
  TransiogramSet(int32_t classCount, int32_t lagWidth, int32_t lagCount);

  int32_t classCount() const { return classCount_; }
  int32_t lagWidth() const { return lagWidth_; }
  int32_t lagCount() const { return lagCount_; }
  // The centre of a lag in cell widths, as the result files write it; lag 0 at the origin.
  int64_t lagCentre(int32_t lag) const { return result_file_format::lagCentre(lag, lagWidth_); }

  // Classes are numbered from 1, lags from 0 (the identity table) to lagCount.
  double classProportion(int32_t classIndex) const;
  void setClassProportion(int32_t classIndex, double value);
  double probability(int32_t fromClass, int32_t toClass, int32_t lag) const;
  void setProbability(int32_t fromClass, int32_t toClass, int32_t lag, double value);
  // Whether fromClass had pairs at lag; every class has them until marked otherwise.
  bool hasPairs(int32_t fromClass, int32_t lag) const;
  void markWithoutPairs(int32_t fromClass, int32_t lag);

 private:
  size_t probabilityIndex(int32_t fromClass, int32_t toClass, int32_t lag) const;
  size_t proportionIndex(int32_t classIndex) const;
  size_t rowIndex(int32_t fromClass, int32_t lag) const;

  int32_t classCount_;
  int32_t lagWidth_;
  int32_t lagCount_;
  std::vector<double> classProportions_;
  std::vector<double> probabilities_;  // [from - 1][to - 1][lag]: one pair's lags together
  std::vector<uint8_t> withoutPairs_;  // [from - 1][lag]: 1 where the row had no pairs
};

}  // namespace vesculan::plot
