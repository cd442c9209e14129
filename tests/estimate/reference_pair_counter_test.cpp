/*
 * Holds the counter that works on large fixed tables to hand-worked grids and to rules that random
 * grids must obey. The fixture shares one grid and one set of tables between its tests; useRows
 * clears both and loads a new grid, countPairs fills the tables, and the checks read them back.
 * Clearing covers only the cells last used and the first 12 lags, so grids here must not reach
 * further.
 */
#include "estimate/reference_pair_counter.hpp"

#include <array>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/lag_binning.hpp"

namespace vesculan {
namespace {

// Lags that the grids of these tests reach (a 7 x 7 grid at width 1 reaches lag 9).
constexpr int32_t kLagsInUse = 12;

// One grid and one set of tables for all cases: both are large fixed tables.
class ReferencePairCounterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // make_unique value-initialises the object, and release hands it to the raw static pointer, so
    // TearDownTestSuite must delete it.
    grid_ = std::make_unique<SampleGrid>().release();
    tables_ = std::make_unique<TransiogramTables>().release();
  }
  static void TearDownTestSuite() {
    delete grid_;
    delete tables_;
  }
  void SetUp() override { reset(); }

  // Rows of codes, row 1 first.
  void useRows(const std::vector<std::vector<int32_t>>& rows) {
    // Must come before the new size is set, because reset uses the old row and column counts to
    // find the cells to clear.
    reset();
    grid_->rowCount = static_cast<int32_t>(rows.size());
    grid_->columnCount = static_cast<int32_t>(rows.front().size());
    for (int32_t row = 1; row <= grid_->rowCount; ++row) {
      for (int32_t column = 1; column <= grid_->columnCount; ++column) {
        // The grid counts columns and rows from 1 and the vectors from 0.
        grid_->cell(column, row) = rows[row - 1][column - 1];
      }
    }
  }
  void reset() {
    // Zeroing just the current extent is enough as long as cells are written only through useRows;
    // the rest of the large table then stays 0.
    for (int32_t row = 1; row <= grid_->rowCount; ++row) {
      for (int32_t column = 1; column <= grid_->columnCount; ++column) grid_->cell(column, row) = 0;
    }
    grid_->columnCount = grid_->rowCount = 0;
    clearTransiogramTables(kMaxClasses, kLagsInUse, *tables_);
  }
  // Every nonzero entry of the lags in use, as (i, j, L, count).
  std::vector<std::array<int64_t, 4>> nonzeroCounts() const {
    std::vector<std::array<int64_t, 4>> found;
    // All kMaxClasses classes are searched because countPairs is given no class count: a code 7
    // next to a 1 is counted under class 7.
    for (int32_t i = 1; i <= kMaxClasses; ++i)
      for (int32_t j = 1; j <= kMaxClasses; ++j)
        for (int32_t lag = 1; lag <= kLagsInUse; ++lag)
          if (tables_->pairCount(i, j, lag) != 0)
            found.push_back({i, j, lag, tables_->pairCount(i, j, lag)});
    return found;
  }

  static SampleGrid* grid_;
  static TransiogramTables* tables_;
};

SampleGrid* ReferencePairCounterTest::grid_ = nullptr;
TransiogramTables* ReferencePairCounterTest::tables_ = nullptr;

using Counts = std::vector<std::array<int64_t, 4>>;

TEST_F(ReferencePairCounterTest, CountsSmallGridsOfTheWorkedExamples) {
  struct Case {
    std::vector<std::vector<int32_t>> rows;
    int32_t width;
    Counts expected;
  };
  const Case cases[] = {
      {{{5}}, 1, {}},                                  // a single valid cell: no pair
      {{{1, 2}}, 1, {{1, 2, 1, 1}, {2, 1, 1, 1}}},     // neighbours of classes 1 and 2
      {{{3, 3}}, 1, {{3, 3, 1, 2}}},                   // same class: counted twice
      {{{3, 3}}, 100, {{3, 3, 1, 2}}},
      {{{1}, {2}, {1}}, 1, {{1, 1, 2, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
      {{{1, 0, -9999, 2}}, 1, {{1, 2, 3, 1}, {2, 1, 3, 1}}},  // no-data cells add nothing
      {{{7, 1}}, 1, {{1, 7, 1, 1}, {7, 1, 1, 1}}},     // a code above the class count
      {{{1, 2}, {2, 1}}, 2, {{1, 1, 1, 2}, {1, 2, 1, 4}, {2, 1, 1, 4}, {2, 2, 1, 2}}},
  };
  for (const Case& c : cases) {
    // Loading a grid also empties the tables, so counts of the previous case cannot leak into this
    // one.
    useRows(c.rows);
    countPairs(*grid_, c.width, *tables_);
    EXPECT_EQ(nonzeroCounts(), c.expected);
  }
}

TEST_F(ReferencePairCounterTest, RandomGridsAreSymmetricAndCountEveryPairOnce) {
  // The seed and the order of draws match those of the plain counter's random test, so both
  // counters meet the same codes, sizes and widths.
  std::mt19937 random(20261218);
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t columns = 1 + static_cast<int32_t>(random() % 7);
    const int32_t rows = 1 + static_cast<int32_t>(random() % 7);
    const int32_t width = 1 + static_cast<int32_t>(random() % 4);
    std::vector<std::vector<int32_t>> cells(rows, std::vector<int32_t>(columns));
    int64_t validCells = 0;
    for (auto& row : cells) {
      for (int32_t& code : row) {
        const uint32_t draw = random() % 6;
        code = draw == 0 ? 0 : draw == 1 ? kNoDataCode : static_cast<int32_t>(draw - 1);
        validCells += isValidCode(code);
      }
    }
    useRows(cells);
    countPairs(*grid_, width, *tables_);
    int64_t total = 0;
    for (int32_t i = 1; i <= 4; ++i) {
      for (int32_t j = 1; j <= 4; ++j) {
        for (int32_t lag = 1; lag <= kLagsInUse; ++lag) {
          // Each pair is entered from both of its ends, so swapping the classes must leave the
          // count unchanged at any lag.
          EXPECT_EQ(tables_->pairCount(i, j, lag), tables_->pairCount(j, i, lag));
          total += tables_->pairCount(i, j, lag);
        }
      }
    }
    // With codes limited to 1 to 4 and distances of at most about 8.5 cells, no pair falls outside
    // the loops above, so n valid cells give n * (n - 1).
    EXPECT_EQ(total, validCells * (validCells - 1)) << "trial " << trial;
  }
}

}  // namespace
}  // namespace vesculan
