// The fitted Markov chain: transition probabilities, rates and what follows from them.

#include <cmath>
#include <limits>
#include <utility>

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

#include "fitting/class_index.hpp"
#include "fitting/rate_matrix.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>
rateMatrixOf(const std::vector<double>& rates, int classCount) {
  // Nothing is copied: the map looks straight into rates, row-major because the entries lie row by
  // row, so the vector must outlive the view.
  return {rates.data(), classCount, classCount};
}

}  // namespace

MarkovChainModel::MarkovChainModel(int classCount, std::vector<double> rates,
                                   std::vector<double> pairErrors)
    : classCount_(classCount), rates_(std::move(rates)), pairErrors_(std::move(pairErrors)) {
  // The parameter was moved from in the initialiser list, so the stationary vector has to come
  // from the member.
  const Eigen::VectorXd stationary = stationaryVector(rateMatrixOf(rates_, classCount_));
  impliedProportions_.assign(stationary.data(), stationary.data() + stationary.size());
}

std::vector<double> MarkovChainModel::probabilities(double h) const {
  const Eigen::MatrixXd scaled = rateMatrixOf(rates_, classCount_) * h;
  // Eigen stores by columns unless told otherwise; the row-major target makes data() run row by
  // row, the order probability() indexes. At h = 0 the result is the identity.
  const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> transition =
      scaled.exp();
  return {transition.data(), transition.data() + transition.size()};
}

double MarkovChainModel::probability(int from, int to, double h) const {
  const int row = classIndex(from, classCount_);
  const int column = classIndex(to, classCount_);
  // One entry costs a whole matrix exponential; to read many pairs at the same h, call
  // probabilities() once.
  return probabilities(h)[static_cast<size_t>(row) * classCount_ + column];
}

double MarkovChainModel::rate(int from, int to) const {
  const int row = classIndex(from, classCount_);
  const int column = classIndex(to, classCount_);
  return rates_[static_cast<size_t>(row) * classCount_ + column];
}

double MarkovChainModel::meanLength(int k) const {
  const double leaving = -rate(k, k);
  // A class with a leaving rate of 0 is never left, hence the infinite length. A diagonal of -0.25
  // gives 4.
  return leaving > 0.0 ? 1.0 / leaving : std::numeric_limits<double>::infinity();
}

double MarkovChainModel::embedded(int from, int to) const {
  const double leaving = -rate(from, from);
  const double towards = rate(from, to);
  // A class that is never left gets 0 here instead of 0 / 0. With a diagonal of -0.5, a rate of
  // 0.2 gives 0.4.
  if (from == to || !(leaving > 0.0)) return 0.0;
  return towards / leaving;
}

double MarkovChainModel::impliedProportion(int k) const {
  return impliedProportions_[classIndex(k, classCount_)];
}

double MarkovChainModel::error() const {
  double total = 0.0;
  for (double share : pairErrors_) total += share;
  return total;
}

double MarkovChainModel::pairError(int from, int to) const {
  const int row = classIndex(from, classCount_);
  const int column = classIndex(to, classCount_);
  return pairErrors_[static_cast<size_t>(row) * classCount_ + column];
}

}  // namespace vesculan
