// The lag of the farthest pair of valid cells, against the plain loop over every pair.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "estimate/lag_binning.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

// The largest lag any pair of valid cells falls into, pair by pair.
int farthestLagByPairs(const Grid& grid, int width) {
  // Each cell is also paired with itself at distance 0, which does no harm to a maximum.
  std::vector<std::pair<int, int>> valid;
  for (int row = 0; row < grid.rows(); ++row)
    for (int column = 0; column < grid.columns(); ++column)
      if (holdsData(grid.cells()[static_cast<size_t>(row) * grid.columns() + column]))
        valid.emplace_back(column, row);
  int farthest = 0;
  for (const auto& [c1, r1] : valid)
    for (const auto& [c2, r2] : valid)
      farthest =
          std::max(farthest, static_cast<int>(lagIndex(cellDistance(c2 - c1, r2 - r1), width)));
  return farthest;
}

// farthestPairLag may give a larger lag than the true farthest pair, but never a smaller one, and
// the grid's own diagonal bounds it from above. Only with both corners valid must it match the
// pairwise loop exactly.
TEST(FarthestPairLag, IsTheLagOfTheValidCellsDiagonal) {
  struct Case {
    int columns, rows, width;
    double validShare;
    bool cornersValid;
  };
  std::mt19937 random(11);
  for (const Case& c :
       {Case{9, 7, 1, 0.3, true}, Case{9, 7, 1, 0.3, false}, Case{20, 3, 2, 0.1, false},
        Case{1, 15, 1, 0.5, true}, Case{12, 12, 5, 0.05, false}, Case{30, 20, 3, 0.2, true}}) {
    std::vector<int32_t> cells(static_cast<size_t>(c.columns) * c.rows, 0);
    std::bernoulli_distribution valid(c.validShare);
    for (int32_t& cell : cells) cell = valid(random) ? 1 + static_cast<int32_t>(random() % 2) : 0;
    // The first and last cells are opposite corners, so the valid cells then span the whole grid.
    if (c.cornersValid) cells.front() = cells.back() = 1;
    const Grid grid = Grid::fromCells(c.columns, c.rows, 2, cells);
    const int byPairs = farthestLagByPairs(grid, c.width);
    const int farthest = farthestPairLag(grid, c.width);
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    // The floor of 1 covers a lone valid cell, which has no partner but still gives lag 1, as
    // checked after the loop.
    EXPECT_GE(farthest, std::max(1, byPairs));
    if (c.cornersValid) EXPECT_EQ(farthest, std::max(1, byPairs));
    // Never beyond the whole grid's diagonal.
    EXPECT_LE(
        farthest,
        std::max(1, static_cast<int>(lagIndex(cellDistance(c.columns - 1, c.rows - 1), c.width))));
  }
  // Zero is the answer for a grid without valid cells; a width of 0 is an error instead.
  EXPECT_EQ(farthestPairLag(Grid::fromCells(3, 1, 1, std::vector<int32_t>{0, 0, 0}), 1), 0);
  EXPECT_EQ(farthestPairLag(Grid::fromCells(3, 1, 1, std::vector<int32_t>{0, 1, 0}), 1), 1);
  EXPECT_THROW((void)farthestPairLag(Grid::fromCells(3, 1, 1, std::vector<int32_t>{0, 1, 1}), 0),
               Error);
}

}  // namespace
}  // namespace vesculan
