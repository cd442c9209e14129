// The fits of every direction of a result, against a map whose rows are runs of a known
// Markov chain: east the chain's rates, north (independent rows) no spatial continuity.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fitting/transiogram_examples.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

const Eigen::MatrixXd& knownRates() {
  static const Eigen::MatrixXd rates = examples::rateMatrixOf(
      {4, 9, 16, 30},
      {{0, 0.5, 0.3, 0.2}, {0.4, 0, 0.4, 0.2}, {0.3, 0.3, 0, 0.4}, {0.2, 0.3, 0.5, 0}});
  return rates;
}

// East first, then north; a narrow sector keeps each to its own row or column up to lag 20.
Transiograms eastAndNorth() {
  const int side = 300;
  const std::vector<int> map = examples::markovRowMap(knownRates(), side, side, 20261219);
  const std::vector<int32_t> cells(map.begin(), map.end());
  EstimateOptions options;
  options.maxLag = 20;
  options.directions = {{90, 1}, {0, 1}};
  return estimate(Grid::fromCells(side, side, 4, cells), options);
}

TEST(DirectionFits, MarkovChainsOfEachDirectionShareTheObservedProportions) {
  const Transiograms result = eastAndNorth();
  const std::vector<MarkovChainModel> fits = fitMarkovChainEachDirection(result);
  ASSERT_EQ(fits.size(), 2u);
  const MarkovChainModel& east = fits[0];
  const MarkovChainModel& north = fits[1];
  for (int from = 1; from <= 4; ++from) {
    EXPECT_NEAR(east.meanLength(from), -1.0 / knownRates()(from - 1, from - 1),
                0.15 / -knownRates()(from - 1, from - 1))
        << "class " << from;
    // Rows drawn apart: north, a class does not last beyond its own cell.
    EXPECT_LT(north.meanLength(from), 0.25 * east.meanLength(from)) << "class " << from;
    for (const MarkovChainModel* fit : {&east, &north}) {
      EXPECT_NEAR(fit->impliedProportion(from), result.proportion(from), 1e-6) << "class " << from;
    }
  }
  // Each direction's fit is the fit of that direction alone under the same constraint.
  const MarkovChainModel alone = fitMarkovChain(result, {.direction = 1, .fixProportions = true});
  for (int from = 1; from <= 4; ++from)
    for (int to = 1; to <= 4; ++to) EXPECT_DOUBLE_EQ(alone.rate(from, to), north.rate(from, to));
}

TEST(DirectionFits, OneDirectionIsFittedAsTheFitOfThatDirection) {
  const Transiograms result =
      estimate(Grid::fromCells(60, 1, 3,
                               [] {
                                 std::vector<int32_t> cells;
                                 for (int column = 0; column < 60; ++column)
                                   cells.push_back(1 + (column / 4 + column / 7) % 3);
                                 return cells;
                               }()),
               {.maxLag = 10});
  const std::vector<MarkovChainModel> markov = fitMarkovChainEachDirection(result);
  ASSERT_EQ(markov.size(), 1u);
  EXPECT_DOUBLE_EQ(markov[0].error(), fitMarkovChain(result, {}).error());
  const std::vector<BasicModels> spherical =
      fitBasicModelsEachDirection(result, BasicModelKind::spherical);
  ASSERT_EQ(spherical.size(), 1u);
  EXPECT_DOUBLE_EQ(spherical[0].error(),
                   fitBasicModels(result, BasicModelKind::spherical, {}).error());
}

TEST(DirectionFits, BasicModelsOfEachDirectionFollowTheirDirection) {
  const Transiograms result = eastAndNorth();
  const std::vector<BasicModels> fits =
      fitBasicModelsEachDirection(result, BasicModelKind::exponential, {.maxLag = 15});
  ASSERT_EQ(fits.size(), 2u);
  for (int direction = 0; direction < 2; ++direction) {
    EXPECT_DOUBLE_EQ(fits[direction].error(), fitBasicModels(result, BasicModelKind::exponential,
                                                             {.direction = direction, .maxLag = 15})
                                                  .error());
  }
  // East the auto-transiograms fall over a few mean lengths; north at once.
  for (int k = 1; k <= 4; ++k) {
    EXPECT_GT(fits[0].range(k, k), 2.0) << "class " << k;
    EXPECT_LT(fits[1].range(k, k), 0.5 * fits[0].range(k, k)) << "class " << k;
  }
}

}  // namespace
}  // namespace vesculan
