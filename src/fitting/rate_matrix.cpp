/*
 * Converts between full rate matrices and the vector of off-diagonal entries a minimiser varies,
 * builds two starting matrices from observed transiograms, and solves for the stationary vector.
 * The three conversions walk the entries in the same order, row by row without the diagonal, so
 * values and gradients line up by index. Both starts cut negative rates to 0 and then set the
 * diagonal to minus the row sum.
 */
#include "fitting/rate_matrix.hpp"

#include <algorithm>
#include <complex>

#include <unsupported/Eigen/MatrixFunctions>

namespace vesculan {

Eigen::MatrixXd rateMatrixFromOffDiagonal(int classCount, const double* offDiagonal) {
  Eigen::MatrixXd rates = Eigen::MatrixXd::Zero(classCount, classCount);
  for (int from = 0; from < classCount; ++from) {
    double rowSum = 0.0;
    for (int to = 0; to < classCount; ++to) {
      if (to == from) continue;
      // The pointer advances only off the diagonal: for 3 classes the values 1 to 6 give the rows
      // (-3, 1, 2), (3, -7, 4) and (5, 6, -11).
      rates(from, to) = *offDiagonal++;
      rowSum += rates(from, to);
    }
    rates(from, from) = -rowSum;
  }
  return rates;
}

void copyOffDiagonal(const Eigen::MatrixXd& rates, double* offDiagonal) {
  for (Eigen::Index from = 0; from < rates.rows(); ++from)
    for (Eigen::Index to = 0; to < rates.cols(); ++to)
      if (to != from) *offDiagonal++ = rates(from, to);
}

void offDiagonalGradient(const Eigen::MatrixXd& fullGradient, double* gradient) {
  // Raising r_ij lowers r_ii by the same amount: a full gradient of 2 at (i, j) and 0.5 at (i, i)
  // gives 1.5.
  for (Eigen::Index from = 0; from < fullGradient.rows(); ++from)
    for (Eigen::Index to = 0; to < fullGradient.cols(); ++to)
      if (to != from) *gradient++ = fullGradient(from, to) - fullGradient(from, from);
}

Eigen::MatrixXd slopeRateMatrix(const FittedLags& lags) {
  const int classes = lags.classCount;
  Eigen::MatrixXd rates = Eigen::MatrixXd::Zero(classes, classes);
  for (int from = 1; from <= classes; ++from) {
    // Each row looks for its own first lag of non-zero weight, so rows may start from different
    // distances; position equal to lagCount() means there is none.
    int position = 0;
    while (position < lags.lagCount() && lags.weight(position, from) == 0.0) ++position;
    for (int to = 1; to <= classes; ++to) {
      if (to == from) continue;
      // An observed 0.2 at distance 4 gives a rate of 0.05.
      const double slope = position < lags.lagCount()
                               ? lags.observed(position, from, to) / lags.distances[position]
                               : lags.proportions[to - 1];
      rates(from - 1, to - 1) = std::max(slope, 0.0);
    }
    // The diagonal is still 0 here, so the sum covers the off-diagonal rates alone.
    rates(from - 1, from - 1) = -rates.row(from - 1).sum();
  }
  return rates;
}

std::optional<Eigen::MatrixXd> logarithmRateMatrix(const FittedLags& lags) {
  const int classes = lags.classCount;
  for (int position = 0; position < lags.lagCount(); ++position) {
    bool everyClassHasPairs = true;
    for (int from = 1; from <= classes; ++from)
      everyClassHasPairs = everyClassHasPairs && lags.weight(position, from) > 0.0;
    if (!everyClassHasPairs) continue;
    Eigen::MatrixXd transition(classes, classes);
    for (int from = 1; from <= classes; ++from)
      for (int to = 1; to <= classes; ++to)
        transition(from - 1, to - 1) = lags.observed(position, from, to);
    // The real logarithm needs no eigenvalue on the negative real axis or at 0.
    const Eigen::VectorXcd values = transition.eigenvalues();
    // The transiogram rows (0.4, 0.6) and (0.6, 0.4), for example, have eigenvalues 1 and -0.2 and
    // yield no start. Later lags are not tried.
    for (const std::complex<double>& value : values.reshaped())
      if (std::abs(value) < 1e-12 || (value.real() <= 0.0 && std::abs(value.imag()) < 1e-12))
        return std::nullopt;
    const Eigen::MatrixXd logarithm = transition.log();
    if (!logarithm.allFinite()) return std::nullopt;
    Eigen::MatrixXd rates = logarithm / lags.distances[position];
    for (int from = 0; from < classes; ++from) {
      // Cleared first so that the row sum below leaves out the logarithm's own diagonal.
      rates(from, from) = 0.0;
      for (int to = 0; to < classes; ++to) rates(from, to) = std::max(rates(from, to), 0.0);
      rates(from, from) = -rates.row(from).sum();
    }
    return rates;
  }
  return std::nullopt;
}

Eigen::VectorXd stationaryVector(const Eigen::MatrixXd& rates) {
  const Eigen::Index classes = rates.rows();
  // The equations pi R = 0 alone also admit pi = 0, so a row of ones fixes the sum at 1. Rates
  // (-1, 1) and (3, -3) give pi = (0.75, 0.25).
  Eigen::MatrixXd system(classes + 1, classes);
  system.topRows(classes) = rates.transpose();
  system.row(classes).setOnes();
  Eigen::VectorXd right = Eigen::VectorXd::Zero(classes + 1);
  right(classes) = 1.0;
  // This decomposition copes with a deficient rank and then returns the least-squares solution of
  // smallest norm: two classes with all rates 0 get 0.5 each.
  return system.completeOrthogonalDecomposition().solve(right);
}

}  // namespace vesculan
