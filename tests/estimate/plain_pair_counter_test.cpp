/*
 * Holds the pairwise counter to grids worked out by hand and to rules that random grids must obey.
 * Each test turns rows of codes into a Grid, counts it through countsOf and reads the result at
 * direction index 0. The worked cases compare the complete list of nonzero entries, so a stray
 * count fails as surely as a missing one. The random trials check symmetry and the total number of
 * ordered pairs.
 */
#include "estimate/plain_pair_counter.hpp"

#include <array>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vesculan {
namespace {

using Counts = std::vector<std::array<int64_t, 4>>;

// Rows of codes, row 1 first.
Grid gridOf(const std::vector<std::vector<int32_t>>& rows, int32_t classCount) {
  // Cells are laid out row by row and the column count comes from the first row, so there must be
  // at least one row and all must be equally long.
  std::vector<int32_t> cells;
  for (const auto& row : rows) cells.insert(cells.end(), row.begin(), row.end());
  return Grid::fromCells(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()),
                         classCount, cells);
}

PairCountArrays countsOf(const Grid& grid, int32_t width, int32_t lagCount) {
  PairCountJob job;
  // The job only points to the grid, which must therefore live until the count returns.
  job.grid = &grid;
  job.lagWidth = width;
  job.lagCount = lagCount;
  return countPairsPlainly(job);
}

// Every nonzero entry, as (i, j, L, count).
Counts nonzeroCounts(const PairCountArrays& counts) {
  Counts found;
  // Entries come out in rising order of i, then j, then lag; expected lists must be written in
  // that order, since the vectors are compared element by element.
  for (int32_t i = 1; i <= counts.classCount; ++i)
    for (int32_t j = 1; j <= counts.classCount; ++j)
      for (int32_t lag = 1; lag <= counts.lagCount; ++lag)
        if (counts.pairs[counts.pairIndex(0, i, j, lag)] != 0)
          found.push_back({i, j, lag, counts.pairs[counts.pairIndex(0, i, j, lag)]});
  return found;
}

TEST(PlainPairCounter, CountsSmallGridsOfTheWorkedExamples) {
  struct Case {
    std::vector<std::vector<int32_t>> rows;
    int32_t classCount, width;
    Counts expected;
  };
  const Case cases[] = {
      {{{5}}, 5, 1, {}},                                  // a single valid cell: no pair
      {{{1, 2}}, 2, 1, {{1, 2, 1, 1}, {2, 1, 1, 1}}},     // neighbours of classes 1 and 2
      {{{3, 3}}, 3, 1, {{3, 3, 1, 2}}},                   // same class: counted twice
      {{{3, 3}}, 3, 100, {{3, 3, 1, 2}}},
      {{{1}, {2}, {1}}, 2, 1, {{1, 1, 2, 2}, {1, 2, 1, 2}, {2, 1, 1, 2}}},
      {{{1, 0, -9999, 2}}, 2, 1, {{1, 2, 3, 1}, {2, 1, 3, 1}}},  // no-data cells add nothing
      {{{7, 1, 2}}, 2, 1, {{1, 2, 1, 1}, {2, 1, 1, 1}}},  // a code above the classes: no pair
      {{{1, 2}, {2, 1}}, 2, 2, {{1, 1, 1, 2}, {1, 2, 1, 4}, {2, 1, 1, 4}, {2, 2, 1, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nonzeroCounts(countsOf(gridOf(c.rows, c.classCount), c.width, 12)), c.expected);
  }
}

TEST(PlainPairCounter, RandomGridsAreSymmetricAndCountEveryPairOnce) {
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
        // Draws 2 to 5 become codes 1 to 4, so no valid cell lies above the 4 classes and drops
        // out of the total.
        code = draw == 0 ? 0 : draw == 1 ? -9999 : static_cast<int32_t>(draw - 1);
        validCells += holdsData(code);
      }
    }
    const PairCountArrays counts = countsOf(gridOf(cells, 4), width, 12);
    int64_t total = 0;
    for (int32_t i = 1; i <= 4; ++i) {
      for (int32_t j = 1; j <= 4; ++j) {
        for (int32_t lag = 1; lag <= 12; ++lag) {
          EXPECT_EQ(counts.pairs[counts.pairIndex(0, i, j, lag)],
                    counts.pairs[counts.pairIndex(0, j, i, lag)]);
          total += counts.pairs[counts.pairIndex(0, i, j, lag)];
        }
      }
    }
    // The farthest cells of a 7 x 7 grid are 6 * sqrt(2), about 8.5, apart, so at width 1 or more
    // the 12 lags take in all pairs. Each of n valid cells pairs with n - 1 others: 5 valid cells
    // give 20.
    EXPECT_EQ(total, validCells * (validCells - 1)) << "trial " << trial;
  }
}

}  // namespace
}  // namespace vesculan
