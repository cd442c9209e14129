/*
 * Checks the gradient of the misfit against central differences and against the separate
 * evaluation by evaluateByPade. The rate matrices are chosen by their eigenvalues, and the
 * transiograms are random, so the misfit and its gradient do not vanish at the tested rates. All
 * cases share one set of fitted lags and one objective.
 */
#include "fitting/markov_chain_objective.hpp"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "fitting/fit_data.hpp"
#include "fitting/transiogram_examples.hpp"

namespace vesculan {
namespace {

struct RateCase {
  std::string name;
  Eigen::MatrixXd rates;
};

// The first row sets the column count, so there must be at least one row and the others must have
// the same length.
Eigen::MatrixXd rowsOf(std::initializer_list<std::initializer_list<double>> rows) {
  Eigen::MatrixXd matrix(static_cast<Eigen::Index>(rows.size()),
                         static_cast<Eigen::Index>(rows.begin()->size()));
  Eigen::Index row = 0;
  for (const auto& values : rows) {
    Eigen::Index column = 0;
    for (double value : values) matrix(row, column++) = value;
    ++row;
  }
  return matrix;
}

// Real and distinct eigenvalues; a cycle 1 -> 2 -> 3 -> 1 (complex eigenvalues); a Jordan
// block (defective: the eigenvectors are not trusted); a repeated eigenvalue that is not
// defective.
std::vector<RateCase> rateCases() {
  return {
      {"distinct", rowsOf({{-0.25, 0.15, 0.10}, {0.04, -0.10, 0.06}, {0.01, 0.02, -0.03}})},
      {"cycle", rowsOf({{-0.30, 0.29, 0.01}, {0.01, -0.30, 0.29}, {0.29, 0.01, -0.30}})},
      {"defective", rowsOf({{-0.20, 0.20, 0.00}, {0.00, -0.20, 0.20}, {0.00, 0.00, 0.00}})},
      {"repeated", rowsOf({{-0.20, 0.10, 0.10}, {0.10, -0.20, 0.10}, {0.10, 0.10, -0.20}})},
  };
}

// Transiograms that no rate matrix fits exactly: random rows, uneven weights, one row
// without pairs at some lags.
FittedLags noisyLags() {
  // The fixed seed gives repeated runs the same data.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(0.05, 1.0);
  // The zeros are placeholders that the loop below overwrites; the distances, weights and
  // proportions of the helper are what is kept.
  TransiogramFitData data = examples::exactTransiograms(3, 12, {0.3, 0.3, 0.4},
                                                        [&](int, int, double) { return 0.0; });
  for (int from = 1; from <= 3; ++from)
    for (int lag = 1; lag <= 12; ++lag) {
      double values[3], sum = 0.0;
      // Adds up the row while drawing it. Each value is at least 0.05, so the division by the sum
      // is well defined and the row then sums to 1.
      for (double& value : values) sum += value = uniform(random);
      for (int to = 1; to <= 3; ++to)
        data.probability[((from - 1) * 3 + to - 1) * 12 + lag - 1] = values[to - 1] / sum;
    }
  // This has to follow the filling loop, which would otherwise overwrite the NaN probabilities of
  // the removed lags.
  examples::removePairs(data, 2, 4, 6);
  return selectFittedLags(data, FitOptions{});
}

TEST(MarkovChainObjective, GradientMatchesCentralDifferences) {
  const FittedLags lags = noisyLags();
  const MarkovChainObjective objective(lags);
  for (const RateCase& rateCase : rateCases()) {
    SCOPED_TRACE(rateCase.name);
    Eigen::MatrixXd gradient, padeGradient;
    const double misfit = objective.evaluate(rateCase.rates, &gradient);
    const double padeMisfit = objective.evaluateByPade(rateCase.rates, &padeGradient);
    EXPECT_NEAR(misfit, padeMisfit, 1e-10 * padeMisfit);
    const double step = 1e-6;
    for (Eigen::Index from = 0; from < 3; ++from)
      for (Eigen::Index to = 0; to < 3; ++to) {
        // One entry moves alone, so the row no longer sums to 0: the gradient is taken for nine
        // independent entries, the diagonal included.
        Eigen::MatrixXd up = rateCase.rates, down = rateCase.rates;
        up(from, to) += step;
        down(from, to) -= step;
        const double difference =
            (objective.evaluate(up, nullptr) - objective.evaluate(down, nullptr)) / (2 * step);
        // The added 1 keeps the tolerance from vanishing with a small gradient, as the difference
        // quotient carries rounding error divided by the step.
        const double scale = 1e-6 * (1.0 + gradient.cwiseAbs().maxCoeff());
        EXPECT_NEAR(gradient(from, to), difference, scale) << from << ", " << to;
        EXPECT_NEAR(padeGradient(from, to), gradient(from, to), 1e-9 * (1.0 + gradient.norm()));
      }
  }
}

}  // namespace
}  // namespace vesculan
