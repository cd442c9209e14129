// The Markov chain fit recovers the rates of a map made by them, from pair counts alone.

#include <cmath>

#include <gtest/gtest.h>

#include "fitting/transiogram_examples.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

TEST(SyntheticMapRecovery, MarkovRowsOfKnownRates) {
  // Four classes, mean lengths 4 to 30 cells; every row of the map is a run of the chain.
  const Eigen::MatrixXd rates = examples::rateMatrixOf(
      {4, 9, 16, 30}, {{0, 0.5, 0.3, 0.2}, {0.4, 0, 0.4, 0.2}, {0.3, 0.3, 0, 0.4}, {0.2, 0.3, 0.5, 0}});
  const int side = 2000;
  const std::vector<int> map = examples::markovRowMap(rates, side, side, 20261218);
  // East, lags 1..50: offsets (50 columns, 0 rows), mean distance the lag.
  const TransiogramFitData data = examples::eastTransiograms(map, side, side, 4, 50);
  const MarkovChainModel model = fitMarkovChain(data, FitOptions{});
  for (int from = 1; from <= 4; ++from)
    for (int to = 1; to <= 4; ++to) {
      const double expected = rates(from - 1, to - 1);
      if (std::abs(expected) > 0.01) {
        EXPECT_NEAR(model.rate(from, to), expected, 0.05 * std::abs(expected)) << from << " to " << to;
      }
    }
}

}  // namespace
}  // namespace vesculan
