// The fits of a result of the library: the data of the chosen direction and lags.

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

// Rows of runs of three classes, run lengths of about 6 cells.
Grid patchyRows() {
  // The fixed seed repeats the same map in every run.
  std::mt19937 random(3);
  std::vector<int32_t> cells;
  for (int row = 0; row < 40; ++row) {
    int32_t code = 1;
    for (int column = 0; column < 60; ++column) {
      // A redraw may give the class already there, so the class changes with chance 1/6 * 2/3 =
      // 1/9 per cell. The second number is drawn only on a redraw.
      if (random() % 6 == 0) code = 1 + static_cast<int32_t>(random() % 3);
      cells.push_back(code);
    }
  }
  return Grid::fromCells(60, 40, 3, cells);
}

TEST(TransiogramFit, TakesTheResultsDirectionAndLags) {
  const Transiograms result = estimate(patchyRows(), {.width = 1, .maxLag = 12});
  const TransiogramFitData data = fitDataOf(result, {.maxLag = 10});
  ASSERT_EQ(data.lagCount, 10);
  EXPECT_EQ(data.fromPairs[0], result.fromPairs(1, 1));
  // Entry 14 is from class 1 to class 2 at lag 5: rows of targets come first, then ten lags each.
  // The dereference needs a lag that has pairs.
  EXPECT_EQ(data.probability[(0 * 3 + 1) * 10 + 4], *result.probability(1, 2, 5));
  EXPECT_EQ(data.meanDistance[2], result.meanDistance(3));
  EXPECT_DOUBLE_EQ(data.proportions[2], result.proportion(3));

  const MarkovChainModel markov = fitMarkovChain(result, {});
  for (int from = 1; from <= 3; ++from) {
    double row = 0;
    for (int to = 1; to <= 3; ++to) row += markov.probability(from, to, 7.5);
    EXPECT_NEAR(row, 1.0, 1e-12);
    EXPECT_GT(markov.meanLength(from), 1.0);
  }
  const BasicModels exponential = fitBasicModels(result, BasicModelKind::exponential, {});
  // At distance 0 a cell is compared with itself, so its class is certain.
  EXPECT_NEAR(exponential.probability(2, 2, 0.0), 1.0, 1e-12);

  // The result holds 12 lags, so maxLag 13 asks for one more than it has. Both options must be
  // refused by an Error, not adjusted silently.
  for (const FitOptions& refused : {FitOptions{.direction = 1}, FitOptions{.maxLag = 13}}) {
    try {
      (void)fitMarkovChain(result, refused);
      ADD_FAILURE() << "fitted";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::fitRefused);
    }
  }
}

}  // namespace
}  // namespace vesculan
