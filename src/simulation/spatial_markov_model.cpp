// The spatial Markov chain model: its checks, the adjoint and the interpolated rates.

#include "vesculan/spatial_markov_model.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "fitting/class_index.hpp"
#include "model/failure_report.hpp"

namespace vesculan {
namespace {

// Gives the name used in messages for the matrix at an index. A lone matrix holds for all
// directions, so it is called isotropic instead of east; otherwise the index is taken as the
// enumerator value, which ties the order of the matrices to that of PrincipalAxis.
const char* axisName(int axis, int axisCount) {
  if (axisCount == 1) return "isotropic";
  return principalAxisName(static_cast<PrincipalAxis>(axis));
}

[[noreturn]] void refuseModel(const std::string& detail) {
  throw makeError(Failure::modelInvalid, "spatial Markov model: " + detail);
}

std::string entryName(const char* axis, int row, int column) {
  return std::string(axis) + " rate r_" + std::to_string(row + 1) + std::to_string(column + 1);
}

// Finds the largest absolute diagonal rate, by which the row and stationarity checks scale their
// tolerances so that they do not depend on the unit of the rates. A NaN on the diagonal loses the
// comparison in std::max and leaves the result as it was.
double largestLeaving(const std::vector<double>& rates, int classCount) {
  double largest = 0;
  for (int i = 0; i < classCount; ++i)
    largest = std::max(largest, std::abs(rates[static_cast<size_t>(i) * classCount + i]));
  return largest;
}

// Gathers the faults of the whole matrix before refusing it, so one message names them all. It
// indexes classCount * classCount entries, so the size must have been checked first.
void checkRates(const std::vector<double>& rates, int classCount, const char* axis) {
  const double scale = largestLeaving(rates, classCount);
  std::vector<std::string> faults;
  for (int i = 0; i < classCount; ++i) {
    double rowSum = 0;
    for (int j = 0; j < classCount; ++j) {
      const double rate = rates[static_cast<size_t>(i) * classCount + j];
      if (!std::isfinite(rate)) {
        faults.push_back(entryName(axis, i, j) + " is not a finite number");
      } else if (i != j && rate < 0) {
        std::ostringstream text;
        text << entryName(axis, i, j) << " = " << rate << " is negative";
        faults.push_back(text.str());
      }
      // Non-finite rates are added too: they make the sum non-finite, and the row is then not
      // reported a second time for its sum.
      rowSum += rate;
    }
    // The tolerance is relative: with a largest leaving rate of 0.5 a row may miss 0 by 5e-10. The
    // comparison is strict, so a matrix of zeros, whose scale is 0, still passes.
    if (std::isfinite(rowSum) && std::abs(rowSum) > 1e-9 * scale) {
      std::ostringstream text;
      text << axis << " rates of row " << i + 1 << " sum to " << rowSum << ", not 0";
      faults.push_back(text.str());
    }
  }
  if (!faults.empty()) {
    std::string detail;
    for (const auto& fault : faults) detail += (detail.empty() ? "" : "; ") + fault;
    refuseModel(detail);
  }
}

// Refuses at the first bad proportion, since a negative or non-finite one makes the sum
// meaningless. A proportion of 0 is allowed, which adjoint has to allow for.
void checkProportions(const std::vector<double>& proportions) {
  double sum = 0;
  for (size_t k = 0; k < proportions.size(); ++k) {
    if (!std::isfinite(proportions[k]) || proportions[k] < 0) {
      std::ostringstream text;
      text << "proportion p_" << k + 1 << " = " << proportions[k] << " is not a share";
      refuseModel(text.str());
    }
    sum += proportions[k];
  }
  if (std::abs(sum - 1) > 1e-6) {
    std::ostringstream text;
    text << "the proportions sum to " << sum << ", not 1";
    refuseModel(text.str());
  }
}

void checkStationary(const std::vector<double>& rates, const std::vector<double>& proportions,
                     int classCount, const char* axis) {
  const double scale = largestLeaving(rates, classCount);
  std::vector<std::string> faults;
  for (int k = 0; k < classCount; ++k) {
    double flow = 0;
    for (int j = 0; j < classCount; ++j)
      flow += proportions[j] * rates[static_cast<size_t>(j) * classCount + k];
    if (std::abs(flow) > 1e-6 * scale) {
      std::ostringstream text;
      text << "(p R)_" << k + 1 << " = " << flow << " along " << axis;
      faults.push_back(text.str());
    }
  }
  if (!faults.empty()) {
    std::string detail = "the proportions are not a stationary vector of the rates: ";
    for (size_t i = 0; i < faults.size(); ++i) detail += (i ? ", " : "") + faults[i];
    refuseModel(detail);
  }
}

}  // namespace

const char* rateUnitName(RateUnit unit) { return unit == RateUnit::cell ? "cell" : "map_unit"; }

const char* principalAxisName(PrincipalAxis axis) {
  switch (axis) {
    case PrincipalAxis::east: return "east";
    case PrincipalAxis::north: return "north";
    case PrincipalAxis::vertical: return "vertical";
  }
  return "?";
}

// Each check relies on the earlier ones: the matrix count before the first matrix is read, the
// class count before entries are indexed, finite rates before the proportions are derived from
// them or compared with them.
SpatialMarkovModel::SpatialMarkovModel(std::vector<std::vector<double>> axisRates,
                                       std::vector<double> proportions, RateUnit unit)
    : axisRates_(std::move(axisRates)), proportions_(std::move(proportions)), unit_(unit) {
  if (axisRates_.empty() || static_cast<int>(axisRates_.size()) > kLargestAxisCount)
    refuseModel("one rate matrix or one per axis (east, north[, vertical]) expected, not " +
                std::to_string(axisRates_.size()));
  const size_t entries = axisRates_[0].size();
  // The root is rounded and then squared again to prove the matrix square: 9 entries give 3
  // classes, 10 also round to 3 but 3 * 3 is not 10. An empty matrix gives 0 classes and is
  // refused as well.
  classCount_ = static_cast<int>(std::lround(std::sqrt(static_cast<double>(entries))));
  if (classCount_ < 1 || static_cast<size_t>(classCount_) * classCount_ != entries)
    refuseModel("a rate matrix of " + std::to_string(entries) + " entries is not square");
  if (classCount_ > kLargestClassCount)
    refuseModel(std::to_string(classCount_) + " classes, more than " +
                std::to_string(kLargestClassCount));
  const int axes = axisCount();
  for (int a = 0; a < axes; ++a) {
    if (axisRates_[a].size() != entries)
      refuseModel(std::string("the ") + axisName(a, axes) + " rate matrix has " +
                  std::to_string(axisRates_[a].size()) + " entries, not " +
                  std::to_string(entries));
    checkRates(axisRates_[a], classCount_, axisName(a, axes));
  }
  // Proportions left out are derived from the first matrix alone. The stationarity check below
  // then holds the other axes to them, so matrices that imply different proportions are refused.
  if (proportions_.empty()) {
    const MarkovChainModel chain(classCount_, axisRates_[0], {});
    for (int k = 1; k <= classCount_; ++k) proportions_.push_back(chain.impliedProportion(k));
  }
  if (static_cast<int>(proportions_.size()) != classCount_)
    refuseModel(std::to_string(proportions_.size()) + " proportions for " +
                std::to_string(classCount_) + " classes");
  checkProportions(proportions_);
  for (int a = 0; a < axes; ++a)
    checkStationary(axisRates_[a], proportions_, classCount_, axisName(a, axes));
}

// The span points into the model's own storage, so it must not outlive the model. An isotropic
// model answers with its single matrix for whichever axis is asked.
std::span<const double> SpatialMarkovModel::axisRates(PrincipalAxis axis) const {
  const auto index = static_cast<size_t>(axis);
  if (isotropic()) return axisRates_[0];
  if (index >= axisRates_.size())
    refuseModel(std::string("a model of east and north rates has no ") +
                principalAxisName(axis) + " rates");
  return axisRates_[index];
}

// The mean length is the inverse of the rate of leaving the class: a diagonal of -0.25 gives 4. A
// class that is never left has an infinite length.
double SpatialMarkovModel::meanLength(PrincipalAxis axis, int classCode) const {
  const int k = classIndex(classCode, classCount_);
  const double leaving = -axisRates(axis)[static_cast<size_t>(k) * classCount_ + k];
  return leaving > 0 ? 1.0 / leaving : INFINITY;
}

// Gives the rates of the same chain read in the opposite direction, r'_jk = r_kj p_k / p_j. With
// three equal proportions and a cycle 1 to 2 to 3 to 1, the result runs 1 to 3 to 2 to 1. The
// diagonal keeps its values.
std::vector<double> SpatialMarkovModel::adjoint(std::span<const double> rates) const {
  const size_t K = static_cast<size_t>(classCount_);
  std::vector<double> result(K * K, 0.0);
  for (size_t j = 0; j < K; ++j)
    for (size_t k = 0; k < K; ++k)
      if (proportions_[j] > 0)
        result[j * K + k] = rates[k * K + j] * proportions_[k] / proportions_[j];
  // A class of proportion 0 never occurs; its row keeps the original rates.
  for (size_t j = 0; j < K; ++j)
    if (!(proportions_[j] > 0))
      for (size_t k = 0; k < K; ++k) result[j * K + k] = rates[j * K + k];
  return result;
}

// Combines the axis rates as the root of the sum of (cosine * rate) squared, entry by entry.
// Direction (3, 4) becomes (0.6, 0.8), so an east rate of 1 and a north rate of 2 give sqrt(0.36 +
// 2.56), about 1.71.
std::vector<double> SpatialMarkovModel::ratesAlong(std::span<const double> cosines) const {
  if (cosines.size() != 2 && cosines.size() != 3)
    refuseModel("a direction needs 2 or 3 cosines, not " + std::to_string(cosines.size()));
  double length = 0;
  for (double c : cosines) length += c * c;
  length = std::sqrt(length);
  // Written as a negation so that a NaN length is refused along with zero; infinite cosines fail
  // the second test.
  if (!(length > 0) || !std::isfinite(length)) refuseModel("a direction of zero length");
  const size_t K = static_cast<size_t>(classCount_);
  std::vector<double> squares(K * K, 0.0);
  for (size_t a = 0; a < cosines.size(); ++a) {
    const double cosine = cosines[a] / length;
    // Skipping a zero cosine also avoids asking for an axis the model lacks: (1, 0, 0) works with
    // east and north rates only.
    if (cosine == 0) continue;
    const std::span<const double> axis = axisRates(static_cast<PrincipalAxis>(a));
    // Squaring loses the sign of the cosine, so a negative direction is expressed here by taking
    // the adjoint rates.
    const std::vector<double> rates =
        cosine > 0 ? std::vector<double>(axis.begin(), axis.end()) : adjoint(axis);
    for (size_t e = 0; e < K * K; ++e) squares[e] += cosine * cosine * rates[e] * rates[e];
  }
  std::vector<double> result(K * K, 0.0);
  for (size_t j = 0; j < K; ++j) {
    double leaving = 0;
    for (size_t k = 0; k < K; ++k) {
      if (j == k) continue;
      result[j * K + k] = std::sqrt(squares[j * K + k]);
      leaving += result[j * K + k];
    }
    // The diagonal is rebuilt from the interpolated rates, because interpolating it separately
    // would not in general keep the row sum at 0.
    result[j * K + j] = -leaving;
  }
  return result;
}

// ratesAlong discards the length of the cosines, so h alone sets the distance.
std::vector<double> SpatialMarkovModel::transitionProbabilities(std::span<const double> cosines,
                                                                double h) const {
  return MarkovChainModel(classCount_, ratesAlong(cosines), {}).probabilities(h);
}

}  // namespace vesculan
