/*
 * Checks pair counting over stacks of layers. Seeded patchy grids go through countLayeredPairs and
 * through the plain loop that serves as reference, then again with more threads, which must not
 * change a bit. One layer of cubic cells has to agree with the flat grid's estimate. A four-cell
 * grid worked by hand fixes lags, directions and units when the spacing differs by axis, and a
 * last table holds the refusals.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/layered_count_job.hpp"
#include "estimate/offset_directions.hpp"
#include "estimate/pair_count_test_support.hpp"
#include "vesculan/error.hpp"
#include "vesculan/layered_grid.hpp"

namespace vesculan {
namespace {

// Patchy layers: each cell often copies the cell above it or its western neighbour; about a
// tenth hold no data and codes up to classCount + 1 occur.
std::vector<int32_t> makeCells(uint32_t seed, int layers, int rows, int columns,
                               int classCount) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  std::uniform_int_distribution<int32_t> code(1, classCount + 1);
  std::vector<int32_t> cells(static_cast<size_t>(layers) * rows * columns);
  const size_t plane = static_cast<size_t>(rows) * columns;
  for (size_t at = 0; at < cells.size(); ++at) {
    int32_t value = code(random);
    const double draw = share(random);
    // Cells run layer by layer and row by row, so one plane back is the cell above and one cell
    // back the western neighbour. The first layer has nothing above it, so a draw below 0.3 falls
    // through to the western copy, whose share there rises from 0.2 to 0.5.
    if (draw < 0.3 && at >= plane) value = cells[at - plane];
    else if (draw < 0.5 && at % static_cast<size_t>(columns) > 0) value = cells[at - 1];
    if (share(random) < 0.1) value = share(random) < 0.5 ? 0 : -9999;
    cells[at] = value;
  }
  return cells;
}

struct LayeredCase {
  std::string name;
  int layers, rows, columns, classCount, dimensions;
  std::array<double, 3> step;
  double width;
  int maxLag;
  std::vector<Direction> directions;
};

std::vector<LayeredCase> layeredCases() {
  const std::vector<Direction> cones{Direction{},
                                     coneDirection(0, 0, 22.5),
                                     coneDirection(45, 0, 45),  // edges on lattice diagonals
                                     coneDirection(90, 45, 45),
                                     coneDirection(200, -30, 15),
                                     verticalDirection(22.5),
                                     verticalDirection(45),
                                     horizontalDirection(0.5),
                                     horizontalDirection(45)};
  const std::vector<Direction> sectors{{0, 22.5}, {45, 45}, {100, 10}, Direction{}};
  // Some offsets must fall past the last lag: in "few lags" an offset of one step of 3 at width 1
  // lands in floor(3 + 0.99) = 3, beyond the 2 lags asked for.
  return {
      {"one layer, cubic", 1, 9, 11, 3, 3, {1, 1, 1}, 1.0, 8, cones},
      {"two layers, cubic", 2, 8, 7, 3, 3, {1, 1, 1}, 1.0, 6, cones},
      {"three layers, voxels", 3, 7, 9, 4, 3, {0.5, 2, 2}, 1.5, 8, cones},
      {"four layers, voxels", 4, 6, 6, 2, 3, {0.25, 1, 1.5}, 0.75, 10, cones},
      {"four layers, wide width", 4, 5, 8, 3, 3, {1, 1, 1}, 2.0, 3, cones},
      {"few lags", 3, 9, 9, 3, 3, {1, 3, 3}, 1.0, 2, cones},
      {"2-D rectangular", 1, 10, 12, 3, 2, {1, 2, 1}, 1.0, 9, sectors},
      {"one class", 2, 6, 6, 1, 3, {1, 1, 1}, 1.0, 5, cones},
  };
}

// The cells come in as a view, so the caller's vector has to outlive the job. The thread count is
// left for the caller to set.
LayeredCountJob jobOf(const LayeredCase& c, std::span<const int32_t> cells) {
  LayeredCountJob job;
  job.layers = c.layers;
  job.rows = c.rows;
  job.columns = c.columns;
  job.cells = cells;
  job.classCount = c.classCount;
  job.dimensions = c.dimensions;
  job.step = c.step;
  job.lagWidth = c.width;
  job.lagCount = c.maxLag;
  job.directions = checkedSpatialDirections(c.directions, c.dimensions);
  return job;
}

TEST(LayeredEstimation, TransformsCountAsThePlainLoopForAnyThreadCount) {
  uint32_t seed = 412;
  for (const LayeredCase& c : layeredCases()) {
    // Each case gets its own seed, from 413 on, so a case added at the end leaves the earlier
    // grids unchanged.
    const std::vector<int32_t> cells =
        makeCells(++seed, c.layers, c.rows, c.columns, c.classCount);
    LayeredCountJob job = jobOf(c, cells);
    const PairCountArrays expected = countLayeredPairsPlainly(job);
    job.threadCount = 1;
    const PairCountArrays single = countLayeredPairs(job);
    testing::expectSameCounts(single, expected, c.name);
    job.threadCount = 3;
    const PairCountArrays several = countLayeredPairs(job);
    // Exact equality, for the floating-point sums too: how the threads share the work must not
    // show in the result.
    EXPECT_EQ(several.pairs, single.pairs) << c.name;
    EXPECT_EQ(several.distanceSums, single.distanceSums) << c.name;
  }
}

TEST(LayeredEstimation, OneLayerOfCubicCellsCountsAsTheGrid) {
  for (const int width : {1, 2, 3}) {
    const std::vector<int32_t> cells = makeCells(77 + width, 1, 23, 19, 3);
    // The orders differ: Grid takes columns before rows, LayeredGrid takes layers, rows, then
    // columns. The cells themselves are laid out alike.
    const Grid grid = Grid::fromCells(19, 23, 3, cells);
    const LayeredGrid layered = LayeredGrid::fromCells(1, 23, 19, 3, cells);
    EstimateOptions flat;
    flat.width = width;
    flat.maxLag = 9;
    SpacedEstimateOptions spaced;
    spaced.width = width;
    spaced.maxLag = 9;
    // Equal spacing on the three axes makes the cells cubic, so the width counts in cells and the
    // 2.5 does not shift the lags.
    spaced.spacing = {2.5, 2.5, 2.5};
    const Transiograms expected = estimate(grid, flat);
    const Transiograms counted = estimateSpaced(layered, spaced);
    EXPECT_EQ(counted.distanceUnit(), DistanceUnit::cells);
    EXPECT_EQ(counted.width(), width);
    ASSERT_EQ(counted.pairCounts().size(), expected.pairCounts().size());
    EXPECT_TRUE(std::equal(counted.pairCounts().begin(), counted.pairCounts().end(),
                           expected.pairCounts().begin()))
        << "width " << width;
    EXPECT_EQ(counted.validCells(), expected.validCells());
    for (int lag = 1; lag <= 9; ++lag) {
      EXPECT_EQ(counted.lagCentre(lag), expected.lagCentre(lag));
      EXPECT_NEAR(counted.meanDistance(lag), expected.meanDistance(lag),
                  1e-12 * expected.meanDistance(lag));
    }
  }
}

TEST(LayeredEstimation, RectangularSpacingCountsInMapUnits) {
  const std::vector<int32_t> cells{1, 2, 1, 2};  // two layers of one row of two columns
  const LayeredGrid grid = LayeredGrid::fromCells(2, 1, 2, 2, cells);
  SpacedEstimateOptions options;
  options.width = 0.5;
  options.maxLag = 20;
  options.spacing = {0.5, 10, 3};
  // The vertical is direction 0 and the horizontal direction 1 in the calls below. A slanted pair
  // across the layers is sqrt(9 + 0.25) = 3.04 long, lag floor(6.08 + 0.99) = 7, so it stays out
  // of the counts at lag 6.
  options.directions = {verticalDirection(10), horizontalDirection(10)};
  const Transiograms result = estimateSpaced(grid, options);
  EXPECT_EQ(result.distanceUnit(), DistanceUnit::mapUnits);
  // Straight down 0.5: lag 1, class 1 above class 1 and 2 above 2, in the vertical only.
  EXPECT_EQ(result.pairs(1, 1, 1, 0), 1);
  EXPECT_EQ(result.pairs(2, 2, 1, 0), 1);
  EXPECT_EQ(result.fromPairs(1, 1, 1), 0);
  // Across 3: lag floor(6 + 0.99) = 6, both ways, in both layers, horizontal only.
  EXPECT_EQ(result.pairs(1, 2, 6, 1), 2);
  EXPECT_EQ(result.pairs(2, 1, 6, 1), 2);
  EXPECT_EQ(result.fromPairs(1, 6, 0), 0);
  // The centre lies half a width below the lag's nominal upper end: (6 - 0.5) * 0.5 = 2.75.
  EXPECT_DOUBLE_EQ(result.lagCentreDistance(6), 2.75);
}

TEST(LayeredEstimation, RefusesBadOptions) {
  const std::vector<int32_t> cells{1, 2};
  const LayeredGrid grid = LayeredGrid::fromCells(2, 1, 1, 2, cells);
  // The default maxLag is itself refused, as the first case shows, so it is filled in here to
  // leave the later cases one bad option each.
  auto options = [] {
    SpacedEstimateOptions o;
    o.maxLag = 2;
    return o;
  };
  std::vector<std::pair<std::string, SpacedEstimateOptions>> cases;
  cases.push_back({"no max lag", SpacedEstimateOptions{}});
  cases.push_back({"zero width", options()});
  cases.back().second.width = 0;
  cases.push_back({"zero spacing", options()});
  cases.back().second.spacing.layer = 0;
  cases.push_back({"sector", options()});
  cases.back().second.directions = {Direction{0, 10}};
  cases.push_back({"tolerance 100", options()});
  cases.back().second.directions = {coneDirection(0, 0, 100)};
  for (const auto& [name, o] : cases) EXPECT_THROW(estimateSpaced(grid, o), Error) << name;
  // 2 x 1 x 2 needs four cells and only two are given.
  EXPECT_THROW(LayeredGrid::fromCells(2, 1, 2, 2, cells), Error);
  EXPECT_THROW(LayeredGrid::fromCells(0, 1, 2, 2, cells), Error);
}

}  // namespace
}  // namespace vesculan
