/*
 * Checks the estimated transition probabilities, class proportions and lag-zero table on grids
 * small enough to count by hand. A shared helper copies rows of class codes into a grid, takes the
 * lag count from its size, clears the tables, counts pairs and then turns the counts into
 * probabilities and proportions. Most tests read the finished tables it returns. The lag-zero
 * table is also filled by itself, and a grid without valid cells has to end in a FailureReport.
 */
#include "estimate/transition_probabilities.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/lag_binning.hpp"
#include "estimate/reference_pair_counter.hpp"
#include "model/failure_report.hpp"

namespace vesculan {
namespace {

struct Estimation {
  std::unique_ptr<SampleGrid> grid = std::make_unique<SampleGrid>();
  std::unique_ptr<TransiogramTables> tables = std::make_unique<TransiogramTables>();
  int32_t lagCount = 0;
};

// Runs the estimation steps in the run's order on a grid given as rows.
Estimation estimate(const std::vector<std::vector<int32_t>>& rows, int32_t classCount,
                    int32_t width) {
  Estimation result;
  SampleGrid& grid = *result.grid;
  grid.rowCount = static_cast<int32_t>(rows.size());
  grid.columnCount = static_cast<int32_t>(rows.front().size());
  // Cells are numbered from 1 and addressed column first, while the vectors start at 0 and hold
  // rows first: {{1, 2}} puts 2 in cell(2, 1). There must be at least one row, and no row may be
  // shorter than the first.
  for (int32_t row = 1; row <= grid.rowCount; ++row)
    for (int32_t column = 1; column <= grid.columnCount; ++column)
      grid.cell(column, row) = rows[row - 1][column - 1];
  result.lagCount = computeLagCount(grid.columnCount, grid.rowCount, width);
  clearTransiogramTables(classCount, result.lagCount, *result.tables);
  countPairs(grid, width, *result.tables);
  computeTransitionProbabilities(classCount, result.lagCount, *result.tables);
  fillLagZeroTable(classCount, *result.tables);
  computeClassProportions(grid, classCount, *result.tables);
  return result;
}

TEST(TransitionProbabilities, TwoNeighboursGoToEachOther) {
  const Estimation e = estimate({{1, 2}}, 2, 1);
  ASSERT_EQ(e.lagCount, 1);
  EXPECT_EQ(e.tables->transitionProbability(1, 2, 1), 1.0f);
  EXPECT_EQ(e.tables->transitionProbability(2, 1, 1), 1.0f);
  EXPECT_EQ(e.tables->transitionProbability(1, 1, 1), 0.0f);
  EXPECT_EQ(e.tables->transitionProbability(2, 2, 1), 0.0f);
  EXPECT_EQ(e.tables->classProportion(1), 0.5f);
  EXPECT_EQ(e.tables->classProportion(2), 0.5f);
}

TEST(TransitionProbabilities, ColumnOfOneTwoOne) {
  const Estimation e = estimate({{1}, {2}, {1}}, 2, 1);
  // Each pair counts from both of its ends. At lag 2 the two outer cells pair up, so class 1 goes
  // to class 1; no pair starts in class 2, and its probabilities are 0.
  ASSERT_EQ(e.lagCount, 2);
  EXPECT_EQ(e.tables->transitionProbability(1, 2, 1), 1.0f);
  EXPECT_EQ(e.tables->transitionProbability(2, 1, 1), 1.0f);
  EXPECT_EQ(e.tables->transitionProbability(1, 1, 2), 1.0f);
  EXPECT_EQ(e.tables->transitionProbability(2, 1, 2), 0.0f);  // a row without pairs
  EXPECT_EQ(e.tables->transitionProbability(2, 2, 2), 0.0f);
  EXPECT_EQ(static_cast<double>(e.tables->classProportion(1)), 0.6666666865348816);
  EXPECT_EQ(static_cast<double>(e.tables->classProportion(2)), 0.3333333432674408);
}

TEST(TransitionProbabilities, CodesAboveTheClassCountStayOutOfRowTotals) {
  const Estimation e = estimate({{1, 2, 3}}, 2, 1);
  EXPECT_EQ(e.tables->validCellCount, 3.0f);
  EXPECT_EQ(static_cast<double>(e.tables->classProportion(1)), 0.3333333432674408);
  EXPECT_EQ(static_cast<double>(e.tables->classProportion(2)), 0.3333333432674408);
  EXPECT_EQ(e.tables->classProportion(3), 1.0f);  // raw cell count, never reported
  EXPECT_EQ(e.tables->rowTotal(1), 0);             // lag 2: its only pair goes to class 3
  // Class 2 has neighbours of class 1 and class 3 at lag 1. Only the first enters the row total,
  // so the result is 1/1 and not 1/2.
  EXPECT_EQ(e.tables->transitionProbability(2, 1, 1), 1.0f);
  EXPECT_EQ(e.tables->transitionProbability(1, 1, 2), 0.0f);
  EXPECT_EQ(e.tables->transitionProbability(1, 2, 2), 0.0f);
}

TEST(TransitionProbabilities, RoundsTheDoubleQuotientToSinglePrecision) {
  // Class 1 at lag 1: two pairs to class 1, one to class 2.
  const Estimation e = estimate({{1, 1, 2}}, 2, 1);
  EXPECT_EQ(e.tables->transitionProbability(1, 1, 1), static_cast<float>(2.0 / 3.0));
  EXPECT_EQ(e.tables->transitionProbability(1, 2, 1), static_cast<float>(1.0 / 3.0));
}

TEST(LagZeroTable, IsTheIdentityWithinTheClassCountOnly) {
  auto tables = std::make_unique<TransiogramTables>();
  fillLagZeroTable(3, *tables);
  for (int32_t i = 1; i <= kMaxClasses; ++i)
    for (int32_t j = 1; j <= kMaxClasses; ++j)
      EXPECT_EQ(tables->lagZeroTable(i, j), (i == j && i <= 3) ? 1.0f : 0.0f);
}

TEST(ClassProportions, AGridWithoutValidCellsIsTheInvalidOperationFault) {
  try {
    // Neither cell is valid, so the proportion of class 1 would be zero divided by zero.
    estimate({{0, kNoDataCode}}, 1, 1);
    FAIL();
  } catch (const FailureReport& report) {
    EXPECT_EQ(report.group, FailureGroup::arithmetic);
    EXPECT_EQ(report.number, 6101);
  }
  EXPECT_NO_THROW(estimate({{0, kNoDataCode}}, 0, 1));  // no class: no division
}

}  // namespace
}  // namespace vesculan
