// Fitting the rate matrix of a continuous-lag Markov chain to experimental transiograms.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <Eigen/Dense>

#include "estimate/fitting/bounded_minimisation.hpp"
#include "estimate/fitting/fit_data.hpp"
#include "estimate/fitting/markov_chain_objective.hpp"
#include "estimate/fitting/rate_matrix.hpp"
#include "estimate/worker_pool.hpp"
#include "platform/usable_core_count.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

// Off-diagonal rates stop at this many transitions per shortest fitted distance: e^-30 of a
// class is gone at the first lag, so a larger rate changes no fitted value (a class present
// in one cell only would otherwise drive its rates to infinity).
constexpr double kLargestTransitionsPerDistance = 30.0;
constexpr double kSmallestMeanSquare = 1e-8;
// The misfit takes about K^3 x 6 flops per lag; below this many per thread, more threads
// cost more than they give.
constexpr double kFlopsPerThread = 2e6;

int threadCountFor(const FittedLags& lags) {
  const double classes = lags.classCount;
  const double flops = 6.0 * classes * classes * classes * lags.lagCount();
  const double wanted = std::floor(flops / kFlopsPerThread);
  return static_cast<int>(std::clamp(wanted, 1.0, double{platform::usableCoreCount()}));
}

// The rows of sum_i p_i r_ij = 0 for j = 1..K-1 (the one for K follows from them, as every
// row of R sums to 0) over the off-diagonal variables.
std::vector<double> stationaryEqualities(const std::vector<double>& proportions) {
  const int classes = static_cast<int>(proportions.size());
  const int variables = classes * (classes - 1);
  std::vector<double> matrix(static_cast<size_t>(classes - 1) * variables, 0.0);
  for (int column = 0; column + 1 < classes; ++column) {
    double* row = matrix.data() + static_cast<size_t>(column) * variables;
    int variable = 0;
    for (int from = 0; from < classes; ++from)
      for (int to = 0; to < classes; ++to) {
        if (to == from) continue;
        if (to == column) row[variable] += proportions[from];     // r_from,column
        if (from == column) row[variable] -= proportions[column];  // in r_column,column
        ++variable;
      }
  }
  return matrix;
}

std::vector<double> rowByRow(const Eigen::MatrixXd& matrix) {
  std::vector<double> values;
  values.reserve(static_cast<size_t>(matrix.size()));
  for (Eigen::Index row = 0; row < matrix.rows(); ++row)
    for (Eigen::Index column = 0; column < matrix.cols(); ++column)
      values.push_back(matrix(row, column));
  return values;
}

}  // namespace

MarkovChainModel fitMarkovChain(const TransiogramFitData& data, const FitOptions& options) {
  const FittedLags lags = selectFittedLags(data, options);
  const int classes = lags.classCount;
  WorkerPool pool(threadCountFor(lags));
  const MarkovChainObjective objective(lags, &pool);
  Eigen::MatrixXd rates = Eigen::MatrixXd::Zero(classes, classes);
  if (classes > 1) {
    // The better of two starts: the slopes at the first lag, and the logarithm of the
    // transiograms at the first lag where every class has pairs.
    Eigen::MatrixXd startRates = slopeRateMatrix(lags);
    double startMisfit = objective.evaluate(startRates, nullptr);
    if (const std::optional<Eigen::MatrixXd> logarithm = logarithmRateMatrix(lags)) {
      const double logarithmMisfit = objective.evaluate(*logarithm, nullptr);
      if (logarithmMisfit < startMisfit) {
        startRates = *logarithm;
        startMisfit = logarithmMisfit;
      }
    }
    // The minimiser's stopping tests are absolute in parts; measured against the misfit of
    // the start they hold for data of any weight; a start that fits all but exactly is
    // measured against a mean squared residual of kSmallestMeanSquare instead.
    double totalWeight = 0.0;
    for (double weight : lags.weights) totalWeight += weight;
    const double scale = 1.0 / std::max(startMisfit, kSmallestMeanSquare * totalWeight);
    const double shortest = *std::min_element(lags.distances.begin(), lags.distances.end());
    BoundedProblem problem;
    problem.variableCount = classes * (classes - 1);
    problem.lower.assign(static_cast<size_t>(problem.variableCount), 0.0);
    problem.upper.assign(static_cast<size_t>(problem.variableCount),
                         kLargestTransitionsPerDistance / shortest);
    problem.objective = [&](const double* x, double* gradient) {
      const Eigen::MatrixXd trial = rateMatrixFromOffDiagonal(classes, x);
      Eigen::MatrixXd fullGradient;
      const double misfit = objective.evaluate(trial, gradient ? &fullGradient : nullptr);
      if (gradient) {
        offDiagonalGradient(fullGradient, gradient);
        for (int index = 0; index < problem.variableCount; ++index) gradient[index] *= scale;
      }
      return misfit * scale;
    };
    if (options.fixProportions) {
      problem.equalityMatrix = stationaryEqualities(lags.proportions);
      problem.equalityCount = classes - 1;
    }
    std::vector<double> start(static_cast<size_t>(problem.variableCount));
    copyOffDiagonal(startRates, start.data());
    const std::vector<double> best = minimiseWithinBounds(problem, std::move(start));
    rates = rateMatrixFromOffDiagonal(classes, best.data());
  }
  return MarkovChainModel(classes, rowByRow(rates), rowByRow(objective.pairErrors(rates)));
}

}  // namespace vesculan
