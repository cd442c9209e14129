#pragma once
// Rate matrices of continuous-lag Markov chains: off-diagonal entries >= 0, rows summing to
// 0. A fit varies the off-diagonal entries only, row by row; the diagonal follows.

#include <optional>

#include <Eigen/Dense>

#include "fitting/fit_data.hpp"

namespace vesculan {

// The rate matrix whose off-diagonal entries are offDiagonal, row by row without the
// diagonal (classCount x (classCount - 1) values).
Eigen::MatrixXd rateMatrixFromOffDiagonal(int classCount, const double* offDiagonal);

// The off-diagonal entries of rates, row by row without the diagonal.
void copyOffDiagonal(const Eigen::MatrixXd& rates, double* offDiagonal);

// The gradient with respect to the off-diagonal entries from the gradient with respect to
// every entry of the rate matrix: d/dr_ij - d/dr_ii, as the diagonal is minus the row sum.
void offDiagonalGradient(const Eigen::MatrixXd& fullGradient, double* gradient);

// A start for the fit from the slopes of the transiograms at the first lag with pairs of
// each row: (T(h) - I) / h with negative off-diagonal slopes cut to 0. A row without any
// pairs starts towards the proportions at a unit rate.
Eigen::MatrixXd slopeRateMatrix(const FittedLags& lags);

// A start from the matrix logarithm of the transiograms at the first lag where every class
// has pairs, log(T(h)) / h, projected onto the rate matrices (negative off-diagonal entries
// cut to 0, the diagonal minus the row sum). None where no lag has pairs of every class or
// the logarithm is not real.
std::optional<Eigen::MatrixXd> logarithmRateMatrix(const FittedLags& lags);

// The stationary vector pi of rates: pi R = 0, sum pi = 1 (least squares where it is not
// unique).
Eigen::VectorXd stationaryVector(const Eigen::MatrixXd& rates);

}  // namespace vesculan
