/*
 * Pins down the lag count for a grid and a lag width, the refusals at the limits, and the faults
 * of a zero width. The expected counts agree with the distance between opposite corner cells
 * divided by the width and rounded to nearest: for 100 x 80 at width 2, sqrt(99² + 79²) / 2 is
 * about 63.3, giving 63.
 */
#include "run/console_lag_count.hpp"

#include <gtest/gtest.h>

#include "vesculan/error.hpp"

namespace vesculan {
namespace {

TEST(PrepareLagCount, CountsEveryLagOfTheGrid) {
  EXPECT_EQ(prepareLagCount(100, 80, 2), 63);
  EXPECT_EQ(prepareLagCount(1, 1, 1), 0);
  EXPECT_EQ(prepareLagCount(2122, 2122, 1), 3000);
}

TEST(PrepareLagCount, RefusesWidthsAndLagCountsBeyondTheRun) {
  struct Case {
    int32_t columns, rows, width;
    ErrorCode code;
  };
  // The last case sits just past the limit: 2122 x 2122 gives 3000 lags and is accepted, 2123 x
  // 2123 comes to about 3000.96 and is refused.
  const Case cases[] = {
      {100, 80, -1, ErrorCode::lagWidthOutOfRange},
      {100, 80, 101, ErrorCode::lagWidthOutOfRange},
      {2123, 2123, 1, ErrorCode::lagCountOutOfRange},
  };
  for (const Case& c : cases) {
    try {
      prepareLagCount(c.columns, c.rows, c.width);
      ADD_FAILURE() << "width " << c.width << " taken";
    } catch (const Error& failure) {
      EXPECT_EQ(failure.code(), c.code) << "width " << c.width;
      EXPECT_FALSE(failure.arithmetic());
    }
  }
}

TEST(PrepareLagCount, ZeroWidthIsTheArithmeticFaultOfTheDivision) {
  try {
    prepareLagCount(100, 80, 0);
    FAIL();
  } catch (const Error& report) {
    EXPECT_EQ(report.arithmetic(), true);
    EXPECT_EQ(report.code(), ErrorCode::divisionByZeroFault);
    EXPECT_EQ(report.operation(), ErrorOperation::math);
    EXPECT_EQ(report.message(), "floating-point error: divide by zero");
  }
  try {
    // A single cell has no extent, so the division is 0/0, which is invalid rather than a division
    // by zero.
    prepareLagCount(1, 1, 0);
    FAIL();
  } catch (const Error& report) {
    EXPECT_EQ(report.code(), ErrorCode::invalidOperationFault);
    EXPECT_EQ(report.message(), "floating-point error: invalid");
  }
}

}  // namespace
}  // namespace vesculan
