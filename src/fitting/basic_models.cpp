// The fitted basic models: one curve per class pair, each row closed to sum to 1.

#include <cmath>
#include <limits>
#include <utility>

#include "fitting/basic_model_curve.hpp"
#include "fitting/class_index.hpp"
#include "vesculan/models.hpp"

namespace vesculan {

// ranges, pairErrors and leavingUnitInterval are classCount x classCount matrices stored row by
// row; proportions and closingClasses hold one value per class. The sizes are not checked here.
BasicModels::BasicModels(BasicModelKind kind, int classCount, std::vector<double> proportions,
                         std::vector<double> ranges, std::vector<int> closingClasses,
                         std::vector<double> pairErrors, std::vector<char> leavingUnitInterval)
    : kind_(kind),
      classCount_(classCount),
      proportions_(std::move(proportions)),
      ranges_(std::move(ranges)),
      closingClasses_(std::move(closingClasses)),
      pairErrors_(std::move(pairErrors)),
      leavingUnitInterval_(std::move(leavingUnitInterval)) {}

double BasicModels::range(int from, int to) const {
  const size_t row = static_cast<size_t>(classIndex(from, classCount_));
  // With 3 classes the pair 2 to 3 sits at 1 * 3 + 2 = 5.
  return ranges_[row * classCount_ + classIndex(to, classCount_)];
}

int BasicModels::closingClass(int from) const {
  return closingClasses_[classIndex(from, classCount_)];
}

double BasicModels::proportion(int classCode) const {
  return proportions_[classIndex(classCode, classCount_)];
}

// range() has checked both classes, so the proportions are indexed directly afterwards. The
// diagonal entry falls from 1 at h = 0 towards the class's own proportion; any other entry rises
// from 0 towards the proportion of to.
double BasicModels::curve(int from, int to, double h) const {
  const double fitted = basicCurve(kind_, h, range(from, to));
  if (from == to) return 1.0 - (1.0 - proportions_[from - 1]) * fitted;
  return proportions_[to - 1] * fitted;
}

double BasicModels::probability(int from, int to, double h) const {
  classIndex(to, classCount_);
  const int closing = closingClass(from);
  if (to != closing) return curve(from, to, h);
  // The closing entry takes what the row's fitted curves leave: others of 0.5 and 0.2 give 0.3.
  // With a single class the sum is empty and the result is 1.
  double others = 0.0;
  for (int other = 1; other <= classCount_; ++other)
    if (other != closing) others += curve(from, other, h);
  return 1.0 - others;
}

double BasicModels::error() const {
  double total = 0.0;
  for (double share : pairErrors_) total += share;
  return total;
}

double BasicModels::pairError(int from, int to) const {
  const size_t row = static_cast<size_t>(classIndex(from, classCount_));
  return pairErrors_[row * classCount_ + classIndex(to, classCount_)];
}

// fitBasicModels sets the flag only for a row's closing entry, when its value at a fitted lag lies
// outside 0 to 1 by more than 1e-12.
bool BasicModels::leavesUnitInterval(int from, int to) const {
  const size_t row = static_cast<size_t>(classIndex(from, classCount_));
  return leavingUnitInterval_[row * classCount_ + classIndex(to, classCount_)] != 0;
}

}  // namespace vesculan
