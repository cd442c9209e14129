// Simulation on 3-D grids: the realizations' statistics against the model, the mask and the
// conditioning kept, reproducibility, and what a model without vertical rates may draw.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "simulation/reversible_test_model.hpp"
#include "vesculan/error.hpp"
#include "vesculan/layered_grid.hpp"
#include "vesculan/simulation.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {
namespace {

using ::testing::HasSubstr;

size_t cellsOf(const SimulationShape& shape) {
  return static_cast<size_t>(shape.layers) * shape.rows * shape.columns;
}

// The bounds are those of the model's own sampling spread on so small a grid: class 3 (mean
// lengths 12 east, 6 north, 8 down) fills blobs of some 4600 cells, about 18 to a realization
// of 82 000 cells, so that its proportion spreads by about 0.11 per realization and 0.04 for
// the mean of 8; the pooled transiograms of other seeds spread up to 0.08 at lags 1 to 6.
// A realization that ignores its neighbours down, or takes the wrong axis's rates, misses by
// more than 0.2 at lag 1.
TEST(LayeredSimulation, ReproducesProportionsAndTransiogramsDownAndEast) {
  const SpatialMarkovModel model = testing::layeredTestModel();
  const SimulationShape shape{20, 64, 64};
  constexpr int kRealizations = 8;
  constexpr int kLargestLag = 6;
  SimulationOptions options;
  options.realizations = kRealizations;
  options.seed = 20261219;
  const std::vector<int32_t> drawn = simulate(model, shape, options);
  const size_t cells = cellsOf(shape);
  SpacedEstimateOptions estimate;
  estimate.maxLag = kLargestLag;
  estimate.directions = {verticalDirection(1), coneDirection(90, 0, 1)};
  estimate.threads = 1;  // grids this small count faster on one thread
  std::vector<double> meanProportions(4, 0.0);
  std::optional<Transiograms> pooled;
  for (int r = 0; r < kRealizations; ++r) {
    const LayeredGrid grid = LayeredGrid::fromCells(
        shape.layers, shape.rows, shape.columns, 4,
        std::span<const int32_t>(drawn.data() + r * cells, cells));
    const Transiograms result = estimateSpaced(grid, estimate);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_NEAR(result.proportion(k), testing::kTestProportions[k - 1], 0.25)
          << "realization " << r << " class " << k;
      meanProportions[k - 1] += result.proportion(k) / kRealizations;
    }
    if (pooled)
      *pooled += result;
    else
      pooled = result;
  }
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(meanProportions[k - 1], testing::kTestProportions[k - 1], 0.07) << k;
  const std::vector<std::vector<double>> axes = {{0, 0, 1}, {1, 0, 0}};
  for (int direction = 0; direction < 2; ++direction)
    for (int lag = 1; lag <= kLargestLag; ++lag) {
      const std::vector<double> expected = model.transitionProbabilities(axes[direction], lag);
      for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
          EXPECT_NEAR(pooled->probability(from, to, lag, direction).value_or(NAN),
                      expected[(from - 1) * 4 + to - 1], 0.10)
              << "direction " << direction << " lag " << lag << " from " << from << " to "
              << to;
    }
}

// Downwards 1 -> 2 -> 3 -> 1 is likelier than the reverse; upwards the other way round: a
// drawing that took the up rates for the down ones would give the transposed transitions,
// some 0.14 away from the model's at lag 1.
TEST(LayeredSimulation, FollowsTheVerticalRatesDownwards) {
  const std::vector<double> across = {-0.2, 0.1, 0.1, 0.1, -0.2, 0.1, 0.1, 0.1, -0.2};
  const std::vector<double> down = {-0.5, 0.4, 0.1, 0.1, -0.5, 0.4, 0.4, 0.1, -0.5};
  const SpatialMarkovModel model({across, across, down}, {}, RateUnit::cell);
  const SimulationShape shape{30, 24, 24};
  SimulationOptions options;
  options.realizations = 4;
  options.seed = 11;
  const std::vector<int32_t> drawn = simulate(model, shape, options);
  const size_t cells = cellsOf(shape);
  SpacedEstimateOptions estimate;
  estimate.maxLag = 1;
  estimate.directions = {verticalDirection(1)};
  estimate.threads = 1;
  std::optional<Transiograms> pooled;
  for (int r = 0; r < options.realizations; ++r) {
    const Transiograms result = estimateSpaced(
        LayeredGrid::fromCells(shape.layers, shape.rows, shape.columns, 3,
                               std::span<const int32_t>(drawn.data() + r * cells, cells)),
        estimate);
    if (pooled)
      *pooled += result;
    else
      pooled = result;
  }
  const std::vector<double> expected =
      model.transitionProbabilities(std::vector<double>{0, 0, 1}, 1);
  ASSERT_GT(expected[1] - expected[3], 0.13);  // T(1)[1, 2] against T(1)[2, 1]
  for (int from = 1; from <= 3; ++from)
    for (int to = 1; to <= 3; ++to)
      EXPECT_NEAR(pooled->probability(from, to, 1).value_or(NAN),
                  expected[(from - 1) * 3 + to - 1], 0.06)
          << from << " -> " << to;
}

// Boreholes every eighth row and column, their classes taken from a realization: the cells
// one east of them follow T_east(1) from the hole's class. Each class has some 600 such
// cells over the 4 realizations, whose frequencies spread by about 0.02.
TEST(LayeredSimulation, FollowsBoreholesEastward) {
  const SpatialMarkovModel model = testing::layeredTestModel();
  const SimulationShape shape{20, 64, 64};
  const size_t cells = cellsOf(shape);
  SimulationOptions first;
  first.seed = 8;
  const std::vector<int32_t> truth = simulate(model, shape, first);
  std::vector<int32_t> boreholes(cells, 0);
  for (size_t cell = 0; cell < cells; ++cell) {
    const size_t row = cell / shape.columns % shape.rows;
    const size_t column = cell % shape.columns;
    if (row % 8 == 3 && column % 8 == 3) boreholes[cell] = truth[cell];
  }
  SimulationOptions options;
  options.conditioning = boreholes;
  options.realizations = 4;
  options.seed = 9;
  const std::vector<int32_t> drawn = simulate(model, shape, options);
  std::vector<double> seen(16, 0.0);
  std::vector<double> from(4, 0.0);
  for (int r = 0; r < options.realizations; ++r)
    for (size_t cell = 0; cell < cells; ++cell) {
      if (!boreholes[cell]) continue;
      ASSERT_EQ(drawn[r * cells + cell], boreholes[cell]);
      seen[(boreholes[cell] - 1) * 4 + drawn[r * cells + cell + 1] - 1] += 1;
      from[boreholes[cell] - 1] += 1;
    }
  const std::vector<double> expected =
      model.transitionProbabilities(std::vector<double>{1, 0, 0}, 1);
  for (int i = 0; i < 4; ++i) {
    if (from[i] < 300) continue;
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(seen[i * 4 + j] / from[i], expected[i * 4 + j], 0.07)
          << "from " << i + 1 << " to " << j + 1;
  }
}

TEST(LayeredSimulation, KeepsMaskAndConditioningInEveryLayer) {
  const SimulationShape shape{6, 20, 30};
  const size_t cells = cellsOf(shape);
  std::vector<uint8_t> mask(cells, 1);
  std::vector<int32_t> conditioning(cells, 0);
  for (int layer = 0; layer < shape.layers; ++layer)
    for (int row = 0; row < shape.rows; ++row)
      for (int column = 0; column < shape.columns; ++column) {
        const size_t cell =
            (static_cast<size_t>(layer) * shape.rows + row) * shape.columns + column;
        // A ball of unmapped cells, and boreholes of known classes away from it.
        const int dx = column - 10, dy = row - 10, dz = 2 * (layer - 3);
        if (dx * dx + dy * dy + dz * dz < 36) mask[cell] = 0;
        if (column >= 20 && column % 4 == 0 && row % 5 == 0)
          conditioning[cell] = 1 + (layer + row / 5) % 4;
      }
  SimulationOptions options;
  options.mask = mask;
  options.conditioning = conditioning;
  options.realizations = 3;
  options.seed = 3;
  const std::vector<int32_t> drawn = simulate(testing::layeredTestModel(), shape, options);
  ASSERT_EQ(drawn.size(), 3 * cells);
  for (size_t i = 0; i < drawn.size(); ++i) {
    const size_t cell = i % cells;
    if (!mask[cell])
      EXPECT_EQ(drawn[i], 0) << i;
    else if (conditioning[cell])
      EXPECT_EQ(drawn[i], conditioning[cell]) << i;
    else
      EXPECT_TRUE(drawn[i] >= 1 && drawn[i] <= 4) << i;
  }
}

TEST(LayeredSimulation, RealizationsDependOnSeedAndNumberAlone) {
  const SpatialMarkovModel model = testing::layeredTestModel();
  const SimulationShape shape{7, 30, 25};
  SimulationOptions options;
  options.realizations = 5;
  options.seed = 42;
  options.threads = 1;
  const std::vector<int32_t> one = simulate(model, shape, options);
  options.threads = 8;
  EXPECT_EQ(simulate(model, shape, options), one);
  options.realizations = 2;
  const std::vector<int32_t> fewer = simulate(model, shape, options);
  EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), one.begin()));
  const size_t cells = cellsOf(shape);
  EXPECT_FALSE(std::equal(one.begin(), one.begin() + cells, one.begin() + cells));
  // A map is the grid of one layer.
  EXPECT_EQ(simulate(model, SimulationShape{1, 30, 25}, options), simulate(model, 25, 30, options));
}

TEST(LayeredSimulation, NeedsVerticalRatesForSeveralLayers) {
  const SimulationShape shape{3, 8, 8};
  try {
    simulate(testing::testModel(), shape, {});
    ADD_FAILURE() << "a model of east and north alone drew 3 layers";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::argumentOutOfRange);
    EXPECT_THAT(error.what(), HasSubstr("vertical rates"));
  }
  EXPECT_EQ(simulate(testing::testModel(), SimulationShape{1, 8, 8}, {}).size(), 64u);
  // An isotropic model takes its one matrix down as well.
  const SpatialMarkovModel isotropic(
      {testing::reversibleRates(testing::kTestProportions, testing::kTestEastLengths)},
      testing::kTestProportions, RateUnit::cell);
  EXPECT_EQ(simulate(isotropic, shape, {}).size(), cellsOf(shape));
  // A conditioning cell is named with its layer.
  std::vector<int32_t> conditioning(cellsOf(shape), 0);
  conditioning[2 * 64 + 8 + 3] = 9;
  SimulationOptions options;
  options.conditioning = conditioning;
  try {
    simulate(isotropic, shape, options);
    ADD_FAILURE() << "accepted code 9";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("code 9 at column 4, row 2, layer 3"));
  }
  SimulationOptions thin;
  thin.layerThickness = 0;
  EXPECT_THROW(simulate(isotropic, shape, thin), Error);
  EXPECT_THROW(simulate(isotropic, SimulationShape{0, 8, 8}, {}), Error);
}

}  // namespace
}  // namespace vesculan
