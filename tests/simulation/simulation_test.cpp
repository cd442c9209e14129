/*
 * Checks simulate() against the model it draws from, and classFrequencies() on small hand-written
 * codes. A fixture simulates ten realizations once and estimates transiograms from them; its tests
 * compare proportions, transition probabilities and fitted mean lengths with the values the model
 * was built from. The other tests make their own simulations, for conditioning, masks, seeds,
 * cancelling and refused input. Seeds are fixed where random results are compared within a
 * tolerance, so a run gives the same figures again. Cell codes count from 1 and 0 means no data,
 * hence the many shifts by 1 when codes index arrays.
 */
#include "vesculan/simulation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "simulation/reversible_test_model.hpp"
#include "vesculan/error.hpp"
#include "vesculan/models.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {
namespace {

using ::testing::HasSubstr;

// The side is about 21 times the longest mean length of the model, 12 cells, so one realization
// holds many runs of each class.
constexpr int kSide = 256;
constexpr int kRealizations = 10;
// Twice the longest east mean length and four times the longest north one, so the comparison
// reaches lags where the curves have flattened.
constexpr int kLargestLag = 24;
// The cast comes before the product, so the multiplication is done in size_t; the result is 65536.
constexpr size_t kCells = static_cast<size_t>(kSide) * kSide;

// Unconditional realizations of the test model and their transiograms along the axes.
class UnconditionalRealizations : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the fixture. The costly simulation is
  // therefore shared through static pointers, and the tests must leave the data unchanged.
  static void SetUpTestSuite() {
    SimulationOptions options;
    options.realizations = kRealizations;
    options.seed = 20261219;
    cells_ = new std::vector<int32_t>(simulate(testing::testModel(), kSide, kSide, options));
    results_ = new std::vector<Transiograms>();
    for (int r = 0; r < kRealizations; ++r) {
      // The realizations lie one after another in a single vector: realization 2 starts at 2 *
      // 65536 = 131072.
      const Grid grid = Grid::fromCells(
          kSide, kSide, 4, std::span<const int32_t>(cells_->data() + r * kCells, kCells));
      EstimateOptions estimate;
      estimate.maxLag = kLargestLag;
      // The order here fixes the direction indices used below: 0 is east (azimuth 90) and 1 is
      // north (azimuth 0). Swapping them would break the tests that compare with the model's axes.
      estimate.directions = {{90, 1}, {0, 1}};
      results_->push_back(vesculan::estimate(grid, estimate));
    }
  }
  static void TearDownTestSuite() {
    delete cells_;
    delete results_;
  }
  static std::vector<int32_t>* cells_;
  static std::vector<Transiograms>* results_;
};

std::vector<int32_t>* UnconditionalRealizations::cells_ = nullptr;
std::vector<Transiograms>* UnconditionalRealizations::results_ = nullptr;

// A single realization may stray by 0.10, since neighbouring cells are correlated and count for
// far fewer independent ones. The mean of ten is held to 0.02, which would reveal a systematic
// bias that the wider bound lets through.
TEST_F(UnconditionalRealizations, ReproduceTheProportions) {
  for (int k = 1; k <= 4; ++k) {
    double mean = 0;
    for (const Transiograms& result : *results_) {
      EXPECT_NEAR(result.proportion(k), testing::kTestProportions[k - 1], 0.10) << k;
      mean += result.proportion(k) / kRealizations;
    }
    EXPECT_NEAR(mean, testing::kTestProportions[k - 1], 0.02) << k;
  }
}

TEST(Simulation, KeepsTheProportionsOfAStronglyAnisotropicModel) {
  // Runs about three times as long east as north, a rare class and rates of 0: taken as
  // independent, the nearest known cells alone made class 5 about 0.04 too frequent.
  const std::vector<double> east = {-0.0811, 0,      0.0811,  0,       0,       //
                                    0.0031,  -0.1108, 0.0024, 0.0229,  0.0824,  //
                                    0,       0.0502, -0.0873, 0,       0.0371,  //
                                    0.0661,  0.0812, 0,       -0.1473, 0,       //
                                    0.0869,  0.1493, 0.052,   0,       -0.2882};
  std::vector<double> north = east;
  for (double& rate : north) rate *= 2.5;
  // With no proportions given, the model derives them from the rates; they are the reference for
  // the shares below.
  const SpatialMarkovModel model({east, north}, std::vector<double>{}, RateUnit::cell);
  constexpr int side = 256;
  constexpr int realizations = 4;
  SimulationOptions options;
  options.realizations = realizations;
  options.seed = 5;
  const std::vector<int32_t> cells = simulate(model, side, side, options);
  for (int k = 1; k <= 5; ++k) {
    // The share is taken over all four realizations together, 262144 cells. The tolerance of 0.02
    // is half the excess of 0.04 named above, so that bias would fail here.
    const double share =
        static_cast<double>(std::count(cells.begin(), cells.end(), k)) / cells.size();
    EXPECT_NEAR(share, model.proportions()[k - 1], 0.02) << k;
  }
}

TEST_F(UnconditionalRealizations, ReproduceTheTransiogramsAlongBothAxes) {
  const SpatialMarkovModel model = testing::testModel();
  // Unit vectors in the order of the fixture's directions, so that one index selects both the
  // expected and the estimated curve.
  const std::vector<std::vector<double>> axes = {{1, 0}, {0, 1}};
  for (int direction = 0; direction < 2; ++direction)
    for (int lag = 1; lag <= kLargestLag; ++lag) {
      const std::vector<double> expected = model.transitionProbabilities(axes[direction], lag);
      for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to) {
          // A probability without a value becomes NaN, which makes the mean NaN and EXPECT_NEAR
          // fail, so a missing estimate cannot pass unnoticed.
          double mean = 0;
          for (const Transiograms& result : *results_)
            mean += result.probability(from, to, lag, direction).value_or(NAN) / kRealizations;
          EXPECT_NEAR(mean, expected[(from - 1) * 4 + to - 1], 0.05)
              << "direction " << direction << " lag " << lag << " from " << from << " to " << to;
        }
    }
}

TEST_F(UnconditionalRealizations, GiveBackTheMeanLengthsThroughTheFit) {
  // One fit to the east transiograms of all realizations, their counts added.
  Transiograms pooled = results_->front();
  // Starts at 1 because the copy above already holds the counts of realization 0.
  for (size_t r = 1; r < results_->size(); ++r) pooled += (*results_)[r];
  FitOptions fit;
  fit.direction = 0;
  const MarkovChainModel chain = fitMarkovChain(pooled, fit);
  // The tolerance is relative: 0.6 cells for class 2 of length 4, 1.8 cells for class 3 of length
  // 12.
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(chain.meanLength(k), testing::kTestEastLengths[k - 1],
                0.15 * testing::kTestEastLengths[k - 1])
        << k;
}

TEST(Simulation, KeepsConditioningAndFollowsItEastward) {
  const SpatialMarkovModel model = testing::testModel();
  constexpr int side = 200;
  constexpr size_t cells = static_cast<size_t>(side) * side;
  SimulationOptions first;
  first.seed = 5;
  const std::vector<int32_t> truth = simulate(model, side, side, first);
  // A regular 1 % of the cells: every tenth row and column.
  std::vector<int32_t> conditioning(cells, 0);
  // Gives 20 * 20 = 400 known cells out of 40000; the others stay 0, which means unknown.
  for (int row = 0; row < side; row += 10)
    for (int column = 0; column < side; column += 10)
      conditioning[row * side + column] = truth[row * side + column];
  SimulationOptions options;
  options.conditioning = conditioning;
  options.realizations = 10;
  options.seed = 6;
  const std::vector<int32_t> drawn = simulate(model, side, side, options);
  std::vector<double> seen(16, 0.0);
  std::vector<int> conditioningCells(4, 0);
  for (int r = 0; r < options.realizations; ++r)
    for (size_t cell = 0; cell < cells; ++cell) {
      if (conditioning[cell] == 0) continue;
      ASSERT_EQ(drawn[r * cells + cell], conditioning[cell]) << "realization " << r;
      const int from = conditioning[cell] - 1;
      // Counts the class of the east neighbour. Known cells lie at column 190 at most, so cell + 1
      // stays in the same row, and it is never a known cell itself. A class 2 cell followed by
      // class 3 adds to seen[1 * 4 + 2].
      seen[from * 4 + drawn[r * cells + cell + 1] - 1] += 1;
      // The known cells are the same in all realizations, so they are counted once and multiplied
      // by the number of realizations below.
      if (r == 0) ++conditioningCells[from];
    }
  const std::vector<double> expected = model.transitionProbabilities(std::vector<double>{1, 0}, 1);
  for (int from = 0; from < 4; ++from) {
    // Too few cells give too noisy a frequency for the tolerance of 0.07. Class 4, with a
    // proportion of 0.15, has about 60 of the 400 cells and so lies near this limit.
    if (conditioningCells[from] < 60) continue;
    const double total = conditioningCells[from] * options.realizations;
    for (int to = 0; to < 4; ++to)
      EXPECT_NEAR(seen[from * 4 + to] / total, expected[from * 4 + to], 0.07)
          << "from " << from + 1 << " to " << to + 1;
  }
}

TEST(Simulation, LeavesCellsOutsideTheMaskWithoutData) {
  constexpr int columns = 40;
  constexpr int rows = 30;
  std::vector<uint8_t> mask(columns * rows, 1);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      if ((column - 20) * (column - 20) + (row - 15) * (row - 15) < 64)
        mask[row * columns + column] = 0;
  SimulationOptions options;
  options.mask = mask;
  options.realizations = 3;
  const std::vector<int32_t> drawn = simulate(testing::testModel(), columns, rows, options);
  for (size_t i = 0; i < drawn.size(); ++i) {
    // The mask covers one realization of 1200 cells, so the index wraps round for the second and
    // third.
    if (mask[i % mask.size()])
      EXPECT_TRUE(drawn[i] >= 1 && drawn[i] <= 4) << i;
    else
      EXPECT_EQ(drawn[i], 0) << i;
  }
}

TEST(Simulation, RealizationsDependOnSeedAndNumberAlone) {
  const SpatialMarkovModel model = testing::testModel();
  SimulationOptions options;
  options.realizations = 6;
  options.seed = 42;
  options.threads = 1;
  const std::vector<int32_t> one = simulate(model, 50, 40, options);
  options.threads = 8;
  // The number of threads must not change any cell.
  EXPECT_EQ(simulate(model, 50, 40, options), one);
  options.realizations = 2;
  const std::vector<int32_t> fewer = simulate(model, 50, 40, options);
  // Asking for fewer realizations must give the first ones of the longer run: these 4000 values
  // equal the first 4000 of 12000.
  EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), one.begin()));
  options.seed = 43;
  EXPECT_NE(simulate(model, 50, 40, options), fewer);
  // Realizations 0 and 1 of one seed, 50 * 40 = 2000 cells each, must differ.
  EXPECT_FALSE(std::equal(one.begin(), one.begin() + 2000, one.begin() + 2000));
}

TEST(Simulation, ProgressReturningFalseCancels) {
  SimulationOptions options;
  options.realizations = 16;
  options.threads = 2;
  int calls = 0;
  options.progress = [&](double share) {
    EXPECT_GE(share, 0.0);
    EXPECT_LE(share, 1.0);
    ++calls;
    return false;
  };
  try {
    simulate(testing::testModel(), 1000, 1000, options);
    ADD_FAILURE() << "not cancelled";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::cancelled);
  }
  // Once the callback has returned false it must not be called again, even with two threads at
  // work.
  EXPECT_EQ(calls, 1);
}

TEST(Simulation, RefusesConditioningItCannotKeep) {
  const SpatialMarkovModel model = testing::testModel();
  std::vector<int32_t> conditioning(12, 0);
  // Index 5 in a grid of 4 columns is column 1, row 1 counted from 0; the message counts from 1
  // and says column 2, row 2.
  conditioning[5] = 7;
  SimulationOptions options;
  options.conditioning = conditioning;
  try {
    simulate(model, 4, 3, options);
    ADD_FAILURE() << "accepted code 7";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("code 7 at column 2, row 2"));
  }
  // The code is now valid, but its cell lies outside the mask, so it could not be kept.
  conditioning[5] = 2;
  std::vector<uint8_t> mask(12, 1);
  mask[5] = 0;
  options.mask = mask;
  EXPECT_THROW(simulate(model, 4, 3, options), Error);
  options.mask = std::span<const uint8_t>(mask.data(), 11);
  EXPECT_THROW(simulate(model, 4, 3, options), Error);
  EXPECT_THROW(simulate(model, 0, 3, {}), Error);
  // NaN is tried separately because it compares false with both bounds and would slip through a
  // plain range test.
  for (const double correction : {-1.0, kLargestProportionCorrection + 1, double{NAN}}) {
    SimulationOptions pulled;
    pulled.proportionCorrection = correction;
    EXPECT_THROW(simulate(model, 4, 3, pulled), Error) << correction;
  }
}

TEST(ClassFrequencies, CountsOverTheRealizationsWithData) {
  // Three realizations of four cells.
  const std::vector<int32_t> realizations = {1, 2, 0, 3,  //
                                             2, 2, 0, 3,  //
                                             1, 3, 0, -9999};
  // The frequencies are ordered by class, then by cell. Cell 3 holds 3, 3 and -9999; the last is
  // no data, so class 3 gets 2 / 2 = 1. Cell 2 never has data: its frequencies are 0 and its most
  // frequent class is 0.
  const ClassFrequencies result = classFrequencies(realizations, 4, 3);
  const std::vector<float> expected = {2.f / 3, 0,       0, 0,  //
                                       1.f / 3, 2.f / 3, 0, 0,  //
                                       0,       1.f / 3, 0, 1};
  ASSERT_EQ(result.frequencies.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(result.frequencies[i], expected[i]);
  EXPECT_EQ(result.mostFrequent, (std::vector<int32_t>{1, 2, 0, 3}));
  // Ties go to the lower code.
  EXPECT_EQ(classFrequencies(std::vector<int32_t>{3, 2}, 1, 3).mostFrequent,
            std::vector<int32_t>{2});
  // Refused are a code above the number of classes and a length that is no multiple of the number
  // of cells.
  EXPECT_THROW(classFrequencies(std::vector<int32_t>{4}, 1, 3), Error);
  EXPECT_THROW(classFrequencies(std::vector<int32_t>{1, 2, 3}, 2, 3), Error);
}

}  // namespace
}  // namespace vesculan
