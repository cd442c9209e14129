// Tiles counted in their blocks: each counts the pairs whose bounding box has its north-west
// corner in the tile, and the tiles of a map add up to the whole map's counts.

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/lag_binning.hpp"
#include "pair_count_test_support.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

using testing::makeRandomGrid;

// Copies a rectangle whose first column and row count from 0. It must lie inside the grid: a width
// running past the right edge would pick up cells of the next row.
Grid blockOf(const Grid& grid, int firstColumn, int firstRow, int columns, int rows) {
  std::vector<int32_t> cells;
  for (int row = firstRow; row < firstRow + rows; ++row) {
    const auto start = grid.cells().begin() + static_cast<ptrdiff_t>(row) * grid.columns() +
                       firstColumn;
    cells.insert(cells.end(), start, start + columns);
  }
  return Grid::fromCells(columns, rows, grid.classCount(), cells);
}

// The tiles of tileColumns x tileRows cells of the grid, each counted in its block, added up.
Transiograms countByTiles(const Grid& grid, int tileColumns, int tileRows,
                          const EstimateOptions& options) {
  // options.maxLag must be set, as it is read without a check.
  const int halo = tileHalo(options.width, *options.maxLag);
  std::optional<Transiograms> total;
  for (int row = 0; row < grid.rows(); row += tileRows) {
    for (int column = 0; column < grid.columns(); column += tileColumns) {
      const int columns = std::min(tileColumns, grid.columns() - column);
      const int rows = std::min(tileRows, grid.rows() - row);
      // The block grows only to the east and south, because both cells of a pair lie there from
      // its north-west corner. It is cut at the map's edge: with 37 columns, tiles of 7 and a halo
      // of 10, the tile at column 21 gets 16 columns instead of 17 and the last, at column 35,
      // gets 2.
      const Grid block = blockOf(grid, column, row,
                                 std::min(grid.columns() - column, columns + halo),
                                 std::min(grid.rows() - row, rows + halo));
      Transiograms tile = estimateTile(block, columns, rows, options);
      if (total) {
        *total += tile;
      } else {
        total.emplace(std::move(tile));
      }
    }
  }
  // The explicit move is needed because *total is not itself a local variable, so returning it
  // would copy.
  return std::move(*total);
}

void expectSameCounts(const Transiograms& actual, const Transiograms& expected) {
  EXPECT_TRUE(std::ranges::equal(actual.pairCounts(), expected.pairCounts()));
  EXPECT_TRUE(std::ranges::equal(actual.lagPairCounts(), expected.lagPairCounts()));
  EXPECT_TRUE(std::ranges::equal(actual.classCellCounts(), expected.classCellCounts()));
  EXPECT_EQ(actual.validCells(), expected.validCells());
  ASSERT_EQ(actual.distanceSums().size(), expected.distanceSums().size());
  for (size_t index = 0; index < expected.distanceSums().size(); ++index) {
    // Tiles add their distances in another order than the whole map does, so the sums may differ
    // by rounding. Below a sum of 1 the tolerance is an absolute 1e-9.
    EXPECT_NEAR(actual.distanceSums()[index], expected.distanceSums()[index],
                1e-9 * std::max(1.0, expected.distanceSums()[index]));
  }
}

TEST(TileEstimation, TheTilesOfAMapAddUpToTheWholeMap) {
  std::mt19937 random(17);
  struct Case {
    int columns, rows, classCount, width, maxLag, tileColumns, tileRows;
  };
  const Case cases[] = {
      {37, 29, 4, 2, 5, 7, 6},     // tiles narrower than their halo of 10 cells
      {90, 70, 6, 1, 12, 40, 33},  // tiles that do not divide the map, through the engine
      {25, 20, 3, 3, 2, 25, 20},   // one tile: the whole map
  };
  // One direction open to all offsets and four quarter sectors. The sectors tell a pair from its
  // reverse, so a tile that counted a pair only one way round would be noticed.
  const std::vector<Direction> directions = {{0, 180}, {0, 45}, {90, 45}, {180, 45}, {270, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    const Grid grid = makeRandomGrid(random, c.columns, c.rows, c.classCount, 0.15);
    const EstimateOptions options{.width = c.width, .maxLag = c.maxLag, .directions = directions};
    const Transiograms tiled = countByTiles(grid, c.tileColumns, c.tileRows, options);
    const Transiograms whole = estimate(grid, options);
    expectSameCounts(tiled, whole);
    EXPECT_EQ(tiled.probability(1, 2, 2, 2), whole.probability(1, 2, 2, 2));
  }
}

// The plain pairwise loop over the block, keeping the pairs whose bounding box has its
// north-west corner in the tile.
TEST(TileEstimation, CountsThePairsWithTheirCornerInTheTile) {
  std::mt19937 random(5);
  // The block reaches 14 columns and 11 rows beyond the tile of 9 x 8, and codes up to 5 occur
  // with 3 classes, so cells of no class are met too.
  const Grid block = makeRandomGrid(random, 23, 19, 3, 0.2);
  const int tileColumns = 9;
  const int tileRows = 8;
  const int width = 2;
  const int maxLag = 4;
  const Transiograms tile = estimateTile(block, tileColumns, tileRows,
                                         {.width = width, .maxLag = maxLag});
  std::vector<int64_t> pairs(3 * 3 * maxLag, 0);
  std::vector<double> distances(maxLag, 0.0);
  const auto codes = block.cells();
  const auto counted = [&](int column, int row) {
    const int32_t code = codes[static_cast<size_t>(row) * block.columns() + column];
    return code >= 1 && code <= 3 ? code : 0;
  };
  for (int row = 0; row < block.rows(); ++row) {
    for (int column = 0; column < block.columns(); ++column) {
      for (int otherRow = 0; otherRow < block.rows(); ++otherRow) {
        for (int otherColumn = 0; otherColumn < block.columns(); ++otherColumn) {
          const int from = counted(column, row);
          const int to = counted(otherColumn, otherRow);
          if (from == 0 || to == 0 || (row == otherRow && column == otherColumn)) continue;
          // The corner is the smaller column and the smaller row, which may come from different
          // cells. Cells at column 10, row 5 and column 7, row 9 both lie outside the tile, yet
          // their corner at column 7, row 5 is inside, so the pair counts.
          if (std::min(row, otherRow) >= tileRows || std::min(column, otherColumn) >= tileColumns) {
            continue;
          }
          const double distance = cellDistance(otherColumn - column, otherRow - row);
          const int lag = lagIndex(distance, width);
          if (lag < 1 || lag > maxLag) continue;
          // The order is from, then to, then lag, as the comparison with pairCounts() goes element
          // by element. From 2 to 3 at lag 4 is entry (3 + 2) * 4 + 3 = 23 of 36.
          ++pairs[((from - 1) * 3 + (to - 1)) * maxLag + (lag - 1)];
          distances[lag - 1] += distance;
        }
      }
    }
  }
  EXPECT_TRUE(std::ranges::equal(tile.pairCounts(), pairs));
  for (int lag = 1; lag <= maxLag; ++lag) {
    EXPECT_NEAR(tile.distanceSums()[lag - 1], distances[lag - 1], 1e-9 * distances[lag - 1]);
  }
  // Class cells are counted in the tile alone, without the rest of the block; otherwise cells
  // shared by neighbouring blocks would be counted more than once when tiles are added up.
  int64_t tileCells = 0;
  for (int row = 0; row < tileRows; ++row) {
    for (int column = 0; column < tileColumns; ++column) tileCells += counted(column, row) == 1;
  }
  EXPECT_EQ(tile.classCells(1), tileCells);
}

TEST(TileEstimation, DistanceSumsDoNotDependOnTheThreadCount) {
  std::mt19937 random(29);
  const Grid block = makeRandomGrid(random, 120, 90, 5, 0.1);
  const EstimateOptions one{.width = 1, .maxLag = 30, .threads = 1};
  EstimateOptions three = one;
  three.threads = 3;
  const Transiograms first = estimateTile(block, 70, 50, one);
  const Transiograms second = estimateTile(block, 70, 50, three);
  // Compared without a tolerance, so the order in which distances are added must not change with
  // the number of threads.
  EXPECT_TRUE(std::ranges::equal(first.distanceSums(), second.distanceSums()));
}

TEST(TileEstimation, TheHaloReachesTheLastOffsetOfTheLastLag) {
  for (const auto& [width, maxLag] : {std::pair{1, 3}, {2, 10}, {7, 5}, {100, 2}}) {
    // The halo has to be the largest offset still within the last lag: a shorter one would lose
    // pairs at the tile's edge, a longer one would only make blocks larger.
    const int halo = tileHalo(width, maxLag);
    EXPECT_LE(lagIndex(halo, width), maxLag);
    EXPECT_GT(lagIndex(halo + 1, width), maxLag);
  }
}

TEST(TileEstimation, RefusesWhatCannotBeATileAndCountsNothingWithoutData) {
  const std::vector<int32_t> cells = {0, 0, 1, 1, 0, 0, 2, 1};
  const Grid block = Grid::fromCells(4, 2, 2, cells);
  struct Case {
    int tileColumns, tileRows;
    std::optional<int> maxLag;
  };
  // The block is 4 x 2. In turn: no maximum lag, a tile without columns, one wider than the block
  // and one taller than it.
  for (const Case& c : {Case{2, 1, std::nullopt}, Case{0, 1, 2}, Case{5, 1, 2}, Case{2, 3, 2}}) {
    try {
      (void)estimateTile(block, c.tileColumns, c.tileRows, {.width = 1, .maxLag = c.maxLag});
      ADD_FAILURE() << "counted";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::argumentOutOfRange);
    }
  }
  EXPECT_THROW((void)tileHalo(0, 3), Error);
  EXPECT_THROW((void)tileHalo(1, 0), Error);
  // The tile (the first two columns) holds no data: its pairs run from cells east of it.
  const Transiograms empty = estimateTile(block, 2, 2, {.width = 1, .maxLag = 3});
  EXPECT_EQ(empty.validCells(), 0);
  EXPECT_EQ(empty.fromPairs(1, 1), 0);
  // With no pairs at a lag there is no mean distance, and the result is NaN, not 0.
  EXPECT_TRUE(std::isnan(empty.meanDistance(1)));
  const std::vector<int32_t> noData(8, 0);
  const Transiograms nothing =
      estimateTile(Grid::fromCells(4, 2, 2, noData), 2, 1, {.width = 1, .maxLag = 3});
  EXPECT_EQ(nothing.validCells(), 0);
  EXPECT_EQ(nothing.lagPairCounts()[0], 0);
}

}  // namespace
}  // namespace vesculan
