/*
 * Holds class proportions, transition probabilities and marks for rows without pairs in flat
 * arrays sized once by the constructor. The accessors turn 1-based classes and 0-based lags into
 * offsets through shared index functions, which throw on anything out of range, so reads and
 * writes obey the same bounds.
 */
#include "output/transiogram_set.hpp"

#include "model/failure_report.hpp"
#include "output/result_file_format.hpp"

#include <string>

namespace vesculan {

ResultFileSet::ResultFileSet(int32_t classCount, int32_t lagWidth, int32_t lagCount)
    : classCount_(classCount), lagWidth_(lagWidth), lagCount_(lagCount) {
  // Checked before the casts to size_t below, where a negative count would become a huge size. A
  // lag count of 0 is allowed and leaves lag 0 alone.
  if (classCount < 1 || lagWidth < 1 || lagCount < 0) {
    throw makeError(Failure::argumentOutOfRange,
                    "result files of class count " + std::to_string(classCount) + ", width " +
                        std::to_string(lagWidth) + ", lag count " + std::to_string(lagCount));
  }
  classProportions_.assign(static_cast<size_t>(classCount), 0.0);
  // Lags run from 0 to lagCount inclusive, hence the extra one.
  probabilities_.assign(static_cast<size_t>(classCount) * static_cast<size_t>(classCount) *
                            (static_cast<size_t>(lagCount) + 1),
                        0.0);
  // Zero means the row has pairs, so every row counts as having them until it is marked.
  withoutPairs_.assign(static_cast<size_t>(classCount) * (static_cast<size_t>(lagCount) + 1), 0);
}

size_t ResultFileSet::proportionIndex(int32_t classIndex) const {
  if (classIndex < 1 || classIndex > classCount_) {
    throw makeError(Failure::argumentOutOfRange, "no class " + std::to_string(classIndex) +
                                                     " of " + std::to_string(classCount_));
  }
  return static_cast<size_t>(classIndex - 1);
}

size_t ResultFileSet::probabilityIndex(int32_t fromClass, int32_t toClass, int32_t lag) const {
  const size_t from = proportionIndex(fromClass);
  const size_t to = proportionIndex(toClass);
  if (lag < 0 || lag > lagCount_) {
    throw makeError(Failure::argumentOutOfRange,
                    "no lag " + std::to_string(lag) + " of " + std::to_string(lagCount_));
  }
  const size_t lags = static_cast<size_t>(lagCount_) + 1;
  // With 3 classes and lag count 10, from 2, to 3, lag 4 gives (1 * 3 + 2) * 11 + 4 = 59.
  return (from * static_cast<size_t>(classCount_) + to) * lags + static_cast<size_t>(lag);
}

double ResultFileSet::classProportion(int32_t classIndex) const {
  return classProportions_[proportionIndex(classIndex)];
}

void ResultFileSet::setClassProportion(int32_t classIndex, double value) {
  classProportions_[proportionIndex(classIndex)] = value;
}

double ResultFileSet::probability(int32_t fromClass, int32_t toClass, int32_t lag) const {
  return probabilities_[probabilityIndex(fromClass, toClass, lag)];
}

void ResultFileSet::setProbability(int32_t fromClass, int32_t toClass, int32_t lag,
                                    double value) {
  probabilities_[probabilityIndex(fromClass, toClass, lag)] = value;
}

// A row is one from class at one lag, shared by all to classes: with lag count 10, class 2 at lag
// 4 gives 1 * 11 + 4 = 15.
size_t ResultFileSet::rowIndex(int32_t fromClass, int32_t lag) const {
  probabilityIndex(fromClass, fromClass, lag);  // checks the class and the lag
  return static_cast<size_t>(fromClass - 1) * (static_cast<size_t>(lagCount_) + 1) +
         static_cast<size_t>(lag);
}

bool ResultFileSet::hasPairs(int32_t fromClass, int32_t lag) const {
  return withoutPairs_[rowIndex(fromClass, lag)] == 0;
}

void ResultFileSet::markWithoutPairs(int32_t fromClass, int32_t lag) {
  withoutPairs_[rowIndex(fromClass, lag)] = 1;
}

int64_t ResultFileSet::lagCentre(int32_t lag) const {
  return result_file_format::lagCentre(lag, lagWidth_);
}

}  // namespace vesculan
