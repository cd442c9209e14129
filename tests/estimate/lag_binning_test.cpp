/*
 * Pins the two rounding rules of lag binning. computeLagCount divides the grid's diagonal by the
 * width and rounds, halves away from zero, while lagIndex takes the floor of distance over width
 * plus a single-precision 0.99. Tables of worked values hold the first rule, and distances on
 * either side of a bin edge hold the second.
 */
#include "estimate/lag_binning.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"
#include "model/limits.hpp"

namespace vesculan {
namespace {

struct LagCountCase {
  int32_t columns, rows, width, expected;
};

// The diagonal runs between cell centres, so each side counts one less: 100 x 80 gives sqrt(99^2 +
// 79^2) = 126.66, which over 2 is 63.3 and rounds to 63.
TEST(ComputeLagCount, MatchesWorkedExamples) {
  const LagCountCase cases[] = {
      {100, 80, 2, 63},    {1, 1, 1, 0},     {1, 1, 7, 0},       {2, 1, 1, 1},
      {2, 1, 2, 1},        {2, 1, 3, 0},     {3000, 3000, 2, 2121}, {2122, 2122, 1, 3000},
      {100, 80, 1, 127},   {3, 1, 4, 1},     {5, 1, 8, 1},  // q = 0.5 goes up
  };
  for (const LagCountCase& c : cases) {
    EXPECT_EQ(computeLagCount(c.columns, c.rows, c.width), c.expected)
        << c.columns << " x " << c.rows << " width " << c.width;
  }
}

TEST(ComputeLagCount, NegativeWidthRoundsHalvesAwayFromZero) {
  EXPECT_EQ(computeLagCount(2, 1, -2), -1);  // q = -0.5
  EXPECT_EQ(computeLagCount(100, 80, -2), -63);
}

TEST(LagIndex, BinsDistancesWithTheSinglePrecisionOffset) {
  struct Case {
    double distance;
    int32_t width, expected;
  };
  const Case cases[] = {
      {1, 1, 1},  {std::sqrt(2.0), 1, 2}, {2, 1, 2},  {std::sqrt(5.0), 1, 3},
      {1, 2, 1},  {std::sqrt(2.0), 2, 1}, {2, 2, 1},  {std::sqrt(5.0), 2, 2},
      {std::sqrt(8.0), 2, 2}, {3, 2, 2},  {4, 2, 2},  {std::sqrt(17.0), 2, 3},
      {1, 100, 1}, {100, 100, 1}, {101, 100, 2},
      // Just under L + 0.01 stays in L; 0.99f is not 0.99.
      {1.0099999, 1, 1}, {1.0099999904632568359375, 1, 2}, {1.01, 1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lagIndex(c.distance, c.width), c.expected) << c.distance << " / " << c.width;
  }
}

TEST(LagIndex, OffsetIsExactlyTheFloatNearestPointNineNine) {
  // Compared exactly, because the edge moves with the last bit: 0.00999999 plus this offset stays
  // just under 1.
  EXPECT_EQ(static_cast<double>(kLagBinOffset), 0.9900000095367431640625);
  // d / w = 0.0099999904632568359375 lands exactly on 1.0.
  EXPECT_EQ(lagIndex(0.0099999904632568359375, 1), 1);
  EXPECT_EQ(lagIndex(0.00999999, 1), 0);
}

}  // namespace
}  // namespace vesculan
