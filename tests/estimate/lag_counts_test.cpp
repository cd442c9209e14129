// The lag counts of a grid: the default maximum lag, every lag, and the map's lag count that
// a result carries.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vesculan/error.hpp"
#include "vesculan/grid.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {
namespace {

struct LagCase {
  int columns, rows, width, expected;
};

// The default is the last lag whose centre lies within half the shorter side, measured between
// cell centres: 10 x 10 at width 1 gives 9 / 2 = 4.5, so lag 4. A side of one cell has no extent,
// so the longer one decides.
TEST(DefaultMaxLag, ReachesHalfTheShorterSide) {
  const LagCase cases[] = {
      {78, 104, 1, 38},  // 77 cell widths across: centres up to 38.5
      {10, 10, 1, 4},    // 4.5
      {11, 11, 1, 5},    // 5
      {11, 11, 2, 3},    // centres 1, 3, 5
      {11, 11, 3, 2},    // centres 2, 5
      {100, 1, 1, 49},   // one row: along the longer side
      {1, 100, 1, 49},   // one column as well
      {1, 1, 1, 1},      // at least 1
      {2, 2, 5, 1},
  };
  for (const LagCase& c : cases) {
    EXPECT_EQ(defaultMaxLag(c.columns, c.rows, c.width), c.expected)
        << c.columns << " x " << c.rows << " width " << c.width;
  }
}

TEST(ConsoleLagCount, IsTheDiagonalOverTheWidthRounded) {
  const LagCase cases[] = {
      {100, 80, 2, 63}, {100, 80, 1, 127}, {1, 1, 1, 0}, {2, 1, 1, 1}, {3, 1, 4, 1},
  };
  for (const LagCase& c : cases) {
    EXPECT_EQ(consoleLagCount(c.columns, c.rows, c.width), c.expected)
        << c.columns << " x " << c.rows << " width " << c.width;
  }
}

TEST(LagCounts, OfAGridFollowTheGridsSides) {
  const std::vector<int32_t> cells(static_cast<size_t>(78 * 104), 1);
  const Grid grid = Grid::fromCells(78, 104, 1, cells);
  EXPECT_EQ(defaultMaxLag(grid, 1), 38);
  // 128.6 / 2 = 64.3 rounds to 64.
  EXPECT_EQ(consoleLagCount(grid, 2), 64);  // 128.6 cell widths across
}

TEST(LagCounts, RefuseAWidthOrSideOutOfRange) {
  // Widths 0 and 101 and sides 0 and -1 each stand among otherwise valid values, so the refusal
  // can come from nothing else.
  const LagCase cases[] = {{10, 10, 0, 0}, {10, 10, 101, 0}, {0, 10, 1, 0}, {10, -1, 1, 0}};
  for (const LagCase& c : cases) {
    // The plus turns each lambda into a plain function pointer; without it the two closures differ
    // in type and the braced list has no common one.
    for (auto count : {+[](int x, int y, int w) { return defaultMaxLag(x, y, w); },
                       +[](int x, int y, int w) { return consoleLagCount(x, y, w); }}) {
      try {
        count(c.columns, c.rows, c.width);
        ADD_FAILURE() << c.columns << " x " << c.rows << " width " << c.width;
      } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::argumentOutOfRange);
      }
    }
  }
}

TEST(MapLagCount, IsCarriedByAnEstimateAndLostByATileOrAMixedSum) {
  const std::vector<int32_t> cells = {1, 2, 1, 2, 2, 1, 1, 1, 2, 1, 2, 2};
  const Grid grid = Grid::fromCells(4, 3, 2, cells);
  // maxLag 1 limits the lags that are counted, not the map's own figure: sqrt(3^2 + 2^2) = 3.6
  // rounds to 4.
  const Transiograms few = estimate(grid, {.width = 1, .maxLag = 1});
  EXPECT_EQ(few.lagCount(), 1);
  EXPECT_EQ(few.mapLagCount(), consoleLagCount(grid, 1));
  EXPECT_EQ(estimateTile(grid, 2, 2, {.width = 1, .maxLag = 1}).mapLagCount(), 0);

  const std::vector<int32_t> wider(static_cast<size_t>(8 * 3), 1);
  Transiograms sum = few;
  // 8 x 3 gives sqrt(7^2 + 2^2) = 7.28, so 7 against 4, and a sum of differing figures carries
  // none.
  sum += estimate(Grid::fromCells(8, 3, 2, wider), {.width = 1, .maxLag = 1});
  EXPECT_EQ(sum.mapLagCount(), 0);
  Transiograms same = few;
  same += few;
  EXPECT_EQ(same.mapLagCount(), few.mapLagCount());
}

}  // namespace
}  // namespace vesculan
