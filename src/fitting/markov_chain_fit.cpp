// Fitting the rate matrix of a continuous-lag Markov chain to experimental transiograms.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <Eigen/Dense>

#include "fitting/bounded_minimisation.hpp"
#include "fitting/fit_data.hpp"
#include "fitting/markov_chain_objective.hpp"
#include "fitting/rate_matrix.hpp"
#include "estimate/worker_pool.hpp"
#include "vesculan/threads.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

// Off-diagonal rates stop at this many transitions per shortest fitted distance: e^-30 of a
// class is gone at the first lag, so a larger rate changes no fitted value (a class present
// in one cell only would otherwise drive its rates to infinity).
constexpr double kLargestTransitionsPerDistance = 30.0;
constexpr double kSmallestMeanSquare = 1e-8;
// The smallest unit of a rate in the minimiser, per shortest fitted distance.
constexpr double kSmallestUnitPerDistance = 1e-3;
// The misfit takes about K^3 x 6 flops per lag; below this many per thread, more threads
// cost more than they give.
constexpr double kFlopsPerThread = 2e6;

int threadCountFor(const FittedLags& lags) {
  const double classes = lags.classCount;
  const double flops = 6.0 * classes * classes * classes * lags.lagCount();
  const double wanted = std::floor(flops / kFlopsPerThread);
  return static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(usableCoreCount())));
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
    // Each rate is varied in units of its row's leaving rate at the start: rows of short
    // and of long mean lengths then weigh alike in the minimiser's steps.
    const int variables = classes * (classes - 1);
    std::vector<double> units(static_cast<size_t>(variables));
    for (int from = 0, index = 0; from < classes; ++from)
      for (int to = 0; to + 1 < classes; ++to, ++index)
        units[index] = std::max(-startRates(from, from), kSmallestUnitPerDistance / shortest);
    BoundedProblem problem;
    problem.variableCount = variables;
    problem.lower.assign(static_cast<size_t>(variables), 0.0);
    for (int index = 0; index < variables; ++index)
      problem.upper.push_back(kLargestTransitionsPerDistance / shortest / units[index]);
    std::vector<double> offDiagonal(static_cast<size_t>(variables));
    problem.objective = [&](const double* x, double* gradient) {
      for (int index = 0; index < variables; ++index) offDiagonal[index] = x[index] * units[index];
      const Eigen::MatrixXd trial = rateMatrixFromOffDiagonal(classes, offDiagonal.data());
      Eigen::MatrixXd fullGradient;
      const double misfit = objective.evaluate(trial, gradient ? &fullGradient : nullptr);
      if (gradient) {
        offDiagonalGradient(fullGradient, gradient);
        for (int index = 0; index < variables; ++index) gradient[index] *= scale * units[index];
      }
      return misfit * scale;
    };
    if (options.fixProportions) {
      problem.equalityMatrix = stationaryEqualities(lags.proportions);
      problem.equalityCount = classes - 1;
      for (int row = 0; row < problem.equalityCount; ++row)
        for (int index = 0; index < variables; ++index)
          problem.equalityMatrix[static_cast<size_t>(row) * variables + index] *= units[index];
    }
    std::vector<double> start(static_cast<size_t>(variables));
    copyOffDiagonal(startRates, start.data());
    for (int index = 0; index < variables; ++index) start[index] /= units[index];
    std::vector<double> best = minimiseWithinBounds(problem, std::move(start));
    for (int index = 0; index < variables; ++index) best[index] *= units[index];
    rates = rateMatrixFromOffDiagonal(classes, best.data());
  }
  return MarkovChainModel(classes, rowByRow(rates), rowByRow(objective.pairErrors(rates)));
}

}  // namespace vesculan
