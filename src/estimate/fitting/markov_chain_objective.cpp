/*
 * Measures how well exp(rates * h) reproduces the observed class transitions at every lag distance
 * h, as a weighted sum of squared differences, and on request its gradient with respect to the
 * rates. evaluate diagonalises the rates once and reuses the eigenvectors for each lag; when that
 * decomposition fails or is badly conditioned it hands the whole job to evaluateByPade, which
 * takes a matrix exponential per lag. Both share addLagMisfit for the misfit and the residual that
 * drives the gradient. pairErrors splits the same misfit by class pair.
 */
#include "estimate/fitting/markov_chain_objective.hpp"

#include <cmath>
#include <complex>

#include <unsupported/Eigen/MatrixFunctions>

namespace vesculan {
namespace {

using Complex = std::complex<double>;

// Above this condition number of the eigenvectors the spectral path is left for Pade.
constexpr double kLargestTrustedCondition = 1e7;

// Adds the residual of one lag: the misfit into `misfit` and, when residual is given,
// d misfit / d T(h) into it (rows without pairs stay 0).
double addLagMisfit(const FittedLags& lags, int position, const Eigen::MatrixXd& transition,
                    Eigen::MatrixXd* residual) {
  const int classes = lags.classCount;
  double misfit = 0.0;
  for (int from = 1; from <= classes; ++from) {
    const double weight = lags.weight(position, from);
    // The residual matrix is reused from lag to lag and starts uninitialised, so a skipped row
    // must be cleared or it would carry stale values into the gradient.
    if (weight == 0.0) {
      if (residual) residual->row(from - 1).setZero();
      continue;
    }
    for (int to = 1; to <= classes; ++to) {
      const double difference = transition(from - 1, to - 1) - lags.observed(position, from, to);
      misfit += weight * difference * difference;
      if (residual) (*residual)(from - 1, to - 1) = 2.0 * weight * difference;
    }
  }
  return misfit;
}

// (e^x - e^y) / (x - y), from exponentials already at hand where x and y lie apart.
Complex dividedDifference(Complex x, Complex y, Complex expX, Complex expY) {
  const Complex d = x - y;
  // Close arguments would lose their digits in expX - expY, so the series of sinh(d/2) / (d/2)
  // around the midpoint takes over. For x == y it gives exactly e^x; at |d| = 1e-3 the first
  // dropped term is near 3e-24.
  if (std::abs(d) > 1e-3) return (expX - expY) / d;
  const Complex d2 = d * d;
  return std::exp(0.5 * (x + y)) * (1.0 + d2 / 24.0 + d2 * d2 / 1920.0);
}

// Holds rates = vectors * diag(values) * inverse. The parts are complex because a real matrix may
// have conjugate pairs of eigenvalues.
struct Spectrum {
  Eigen::VectorXcd values;
  Eigen::MatrixXcd vectors;
  Eigen::MatrixXcd inverse;
};

bool decompose(const Eigen::MatrixXd& rates, Spectrum& spectrum) {
  Eigen::EigenSolver<Eigen::MatrixXd> solver(rates, true);
  if (solver.info() != Eigen::Success) return false;
  spectrum.values = solver.eigenvalues();
  spectrum.vectors = solver.eigenvectors();
  // This factorisation does not report a singular matrix; dependent eigenvectors show up as a huge
  // or non-finite inverse, which the condition test below turns into a false return.
  Eigen::PartialPivLU<Eigen::MatrixXcd> lu(spectrum.vectors);
  spectrum.inverse = lu.inverse();
  // Condition number in the 1-norm: the largest absolute column sum of the vectors times that of
  // the inverse.
  const double condition = spectrum.vectors.cwiseAbs().colwise().sum().maxCoeff() *
                           spectrum.inverse.cwiseAbs().colwise().sum().maxCoeff();
  return std::isfinite(condition) && condition < kLargestTrustedCondition &&
         spectrum.inverse.allFinite();
}

}  // namespace

double MarkovChainObjective::evaluate(const Eigen::MatrixXd& rates,
                                      Eigen::MatrixXd* gradient) const {
  Spectrum spectrum;
  if (!decompose(rates, spectrum)) return evaluateByPade(rates, gradient);
  const Eigen::Index classes = rates.rows();
  const Eigen::MatrixXcd& vectors = spectrum.vectors;
  const Eigen::MatrixXcd& inverse = spectrum.inverse;
  const Eigen::MatrixXcd vectorsTransposed = vectors.transpose();
  const Eigen::MatrixXcd inverseTransposed = inverse.transpose();
  Eigen::MatrixXcd sum = Eigen::MatrixXcd::Zero(classes, classes);
  Eigen::MatrixXd residual(classes, classes);
  Eigen::VectorXcd exponents(classes), exponentials(classes);
  Eigen::MatrixXcd scaled(classes, classes), transformed(classes, classes);
  double misfit = 0.0;
  for (int position = 0; position < lags_.lagCount(); ++position) {
    const double h = lags_.distances[position];
    exponents = spectrum.values * h;
    exponentials = exponents.array().exp();
    scaled.noalias() = vectors * exponentials.asDiagonal();
    // For real rates the imaginary parts cancel up to rounding, so only the real part is kept.
    const Eigen::MatrixXd transition = (scaled * inverse).real();
    misfit += addLagMisfit(lags_, position, transition, gradient ? &residual : nullptr);
    if (!gradient) continue;
    // The residual is carried into the eigenbasis as V^T R V^-T; there the derivative of the
    // exponential is an elementwise product with the divided differences, and h comes from the
    // chain rule.
    scaled.noalias() = vectorsTransposed * residual;
    transformed.noalias() = scaled * inverseTransposed;
    for (Eigen::Index b = 0; b < classes; ++b)
      for (Eigen::Index a = 0; a < classes; ++a)
        sum(a, b) += h * transformed(a, b) *
                     dividedDifference(exponents(a), exponents(b), exponentials(a), exponentials(b));
  }
  // The change back from the eigenbasis is the same for every lag, so it is applied once to the
  // sum.
  if (gradient) *gradient = (inverseTransposed * sum * vectorsTransposed).real();
  return misfit;
}

double MarkovChainObjective::evaluateByPade(const Eigen::MatrixXd& rates,
                                            Eigen::MatrixXd* gradient) const {
  const Eigen::Index classes = rates.rows();
  if (gradient) *gradient = Eigen::MatrixXd::Zero(classes, classes);
  Eigen::MatrixXd residual(classes, classes);
  Eigen::MatrixXd block = Eigen::MatrixXd::Zero(2 * classes, 2 * classes);
  double misfit = 0.0;
  for (int position = 0; position < lags_.lagCount(); ++position) {
    const double h = lags_.distances[position];
    const Eigen::MatrixXd scaledRates = rates * h;
    const Eigen::MatrixXd transition = scaledRates.exp();
    misfit += addLagMisfit(lags_, position, transition, gradient ? &residual : nullptr);
    if (!gradient) continue;
    // The exponential of [[A, R], [0, A]] holds in its top right corner the derivative of exp at A
    // in direction R. With A the transposed scaled rates this is the gradient with respect to
    // rates * h. The bottom left corner must stay 0.
    block.topLeftCorner(classes, classes) = scaledRates.transpose();
    block.bottomRightCorner(classes, classes) = scaledRates.transpose();
    block.topRightCorner(classes, classes) = residual;
    const Eigen::MatrixXd blockExponential = block.exp();
    *gradient += h * blockExponential.topRightCorner(classes, classes);
  }
  return misfit;
}

// Entry (from - 1, to - 1) sums over the lags, so the entries together give the misfit of
// evaluateByPade up to rounding.
Eigen::MatrixXd MarkovChainObjective::pairErrors(const Eigen::MatrixXd& rates) const {
  const int classes = lags_.classCount;
  Eigen::MatrixXd errors = Eigen::MatrixXd::Zero(classes, classes);
  for (int position = 0; position < lags_.lagCount(); ++position) {
    const Eigen::MatrixXd scaledRates = rates * lags_.distances[position];
    const Eigen::MatrixXd transition = scaledRates.exp();
    for (int from = 1; from <= classes; ++from) {
      const double weight = lags_.weight(position, from);
      if (weight == 0.0) continue;
      for (int to = 1; to <= classes; ++to) {
        const double difference =
            transition(from - 1, to - 1) - lags_.observed(position, from, to);
        errors(from - 1, to - 1) += weight * difference * difference;
      }
    }
  }
  return errors;
}

}  // namespace vesculan
