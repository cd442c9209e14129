/*
 * Fits Markov chain models to transiograms computed from known rates, so that the right answer is
 * known beforehand. A case's mean lengths and embedded probabilities become a rate matrix, the
 * matrix becomes exact fit data, and the fitted model is compared with the matrix it came from.
 * Two tests first disturb the data or the options to see which input decides the result. Model
 * accessors count classes from 1, matrices and vectors from 0, hence the shifts by one.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitting/transiogram_examples.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

struct ChainCase {
  std::string name;
  std::vector<double> meanLengths;
  // Each row sums to 1 with a zero diagonal, which makes the rows of the rate matrix sum to 0.
  // Mean length 4 with 0.7 and 0.3 gives the rates -0.25, 0.175 and 0.075.
  std::vector<std::vector<double>> embedded;
};

// Mean lengths of 4 to 30 cells.
std::vector<ChainCase> chainCases() {
  return {
      {"three classes", {4, 12, 30}, {{0, 0.7, 0.3}, {0.5, 0, 0.5}, {0.2, 0.8, 0}}},
      {"four classes",
       {6, 10, 20, 8},
       {{0, 0.5, 0.3, 0.2}, {0.1, 0, 0.6, 0.3}, {0.4, 0.4, 0, 0.2}, {0.3, 0.0, 0.7, 0}}},
      {"five classes",
       {4, 9, 15, 22, 30},
       {{0, 0.4, 0.3, 0.2, 0.1},
        {0.25, 0, 0.25, 0.25, 0.25},
        {0.1, 0.6, 0, 0.1, 0.2},
        {0.5, 0.1, 0.1, 0, 0.3},
        {0.3, 0.3, 0.2, 0.2, 0}}},
  };
}

void expectRowsSumToOne(const MarkovChainModel& model) {
  const int classes = model.classCount();
  for (int lag = 1; lag <= 100; ++lag) {
    const std::vector<double> transition = model.probabilities(lag);
    for (int from = 0; from < classes; ++from) {
      double sum = 0.0;
      // The matrix comes back flat, row by row: with three classes, 2 to 1 (from = 1, to = 0) is
      // entry 3.
      for (int to = 0; to < classes; ++to) sum += transition[from * classes + to];
      EXPECT_NEAR(sum, 1.0, 1e-12) << "row " << from + 1 << " at lag " << lag;
    }
  }
}

TEST(MarkovChainFit, RecoversTheRatesOfExactTransiograms) {
  for (const ChainCase& chain : chainCases()) {
    SCOPED_TRACE(chain.name);
    const Eigen::MatrixXd rates = examples::rateMatrixOf(chain.meanLengths, chain.embedded);
    const TransiogramFitData data = examples::markovTransiograms(rates, 60);
    const MarkovChainModel model = fitMarkovChain(data, FitOptions{});
    const int classes = static_cast<int>(rates.rows());
    // The example lags lie at 6.75, 7.75 and so on, so 7.5 checks the model between fitted
    // distances.
    const Eigen::MatrixXd scaled = rates * 7.5;
    const Eigen::MatrixXd transition = scaled.exp();
    ASSERT_EQ(model.classCount(), classes);
    for (int from = 1; from <= classes; ++from) {
      EXPECT_NEAR(model.meanLength(from), chain.meanLengths[from - 1],
                  1e-6 * chain.meanLengths[from - 1]);
      EXPECT_NEAR(model.impliedProportion(from), data.proportions[from - 1], 1e-6);
      for (int to = 1; to <= classes; ++to) {
        // The tolerance scales with the rate of leaving the class, not with the entry itself: a
        // rate may be 0, as from class 4 to class 2 of the four-class chain.
        EXPECT_NEAR(model.rate(from, to), rates(from - 1, to - 1), 1e-6 * -rates(from - 1, from - 1))
            << from << " to " << to;
        EXPECT_NEAR(model.embedded(from, to), chain.embedded[from - 1][to - 1], 1e-6);
        EXPECT_NEAR(model.probability(from, to, 7.5), transition(from - 1, to - 1), 1e-9);
      }
    }
    EXPECT_LT(model.error(), 1e-12 * model.classCount());
    expectRowsSumToOne(model);
  }
}

TEST(MarkovChainFit, FixedProportionsAreTheStationaryVector) {
  // Proportions other than those of the chain that made the transiograms: the constraint,
  // not the data, decides the stationary vector.
  const ChainCase chain = chainCases()[1];
  TransiogramFitData data =
      examples::markovTransiograms(examples::rateMatrixOf(chain.meanLengths, chain.embedded), 40);
  data.proportions = {0.4, 0.3, 0.2, 0.1};
  FitOptions options;
  options.fixProportions = true;
  const MarkovChainModel fixed = fitMarkovChain(data, options);
  const MarkovChainModel free = fitMarkovChain(data, FitOptions{});
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(fixed.impliedProportion(k), data.proportions[k - 1], 1e-9) << k;
    // Diagonal rates are negative, so the huge negative bound lifts the check there and only the
    // others must be at least 0.
    for (int to = 1; to <= 4; ++to) EXPECT_GE(fixed.rate(k, to), k == to ? -1e300 : 0.0);
  }
  EXPECT_GT(fixed.error(), free.error());
  expectRowsSumToOne(fixed);
}

TEST(MarkovChainFit, MaxLagLeavesTheLaterLagsOut) {
  const ChainCase chain = chainCases()[0];
  const Eigen::MatrixXd rates = examples::rateMatrixOf(chain.meanLengths, chain.embedded);
  TransiogramFitData data = examples::markovTransiograms(rates, 30);
  // The lag runs fastest in the array, so index % 30 is the lag less one. Flipping p to 1 - p
  // makes each row of three sum to 2, which would pull the rates away if these lags were fitted.
  for (size_t index = 0; index < data.probability.size(); ++index)
    if (index % 30 >= 20) data.probability[index] = 1.0 - data.probability[index];  // lags 21..30
  FitOptions options;
  options.maxLag = 20;
  const MarkovChainModel model = fitMarkovChain(data, options);
  for (int from = 1; from <= 3; ++from)
    for (int to = 1; to <= 3; ++to)
      EXPECT_NEAR(model.rate(from, to), rates(from - 1, to - 1), 1e-6 * -rates(from - 1, from - 1));
}

}  // namespace
}  // namespace vesculan
