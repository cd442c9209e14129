// Tiles counted apart, each with its tile as the anchor window in the tile and a margin, merge
// into the whole grid's counts.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

// Patchy classes 1..classCount with some no-data cells and codes above the classes.
std::vector<int32_t> patchyCells(std::mt19937& random, int columns, int rows, int classCount) {
  std::vector<int32_t> cells(static_cast<size_t>(columns) * rows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // With 4 classes this gives 1 to 5, and 5 is a code above the classes.
      int32_t code = 1 + static_cast<int32_t>(random() % (classCount + 1));
      // Two times in three the cell takes its left neighbour's code, which makes runs along the
      // rows. The neighbour may itself be without data, so gaps form runs too.
      if (column > 0 && random() % 3 != 0) code = cells[static_cast<size_t>(row) * columns + column - 1];
      // Comes after the copying, so about one cell in nine loses its class whatever was chosen
      // before. Both 0 and -9999 are used for no data.
      if (random() % 9 == 0) code = random() % 2 == 0 ? 0 : -9999;
      cells[static_cast<size_t>(row) * columns + column] = code;
    }
  }
  return cells;
}

// The block of cells [firstColumn, firstColumn + columns) x [firstRow, ...), 0-based.
std::vector<int32_t> blockOf(const std::vector<int32_t>& cells, int gridColumns, int firstColumn,
                             int firstRow, int columns, int rows) {
  std::vector<int32_t> block;
  for (int row = firstRow; row < firstRow + rows; ++row) {
    // The block must lie inside the grid, because nothing is clipped here; the caller cuts the
    // margins off at the edges first.
    const auto start = cells.begin() + static_cast<ptrdiff_t>(row) * gridColumns + firstColumn;
    block.insert(block.end(), start, start + columns);
  }
  return block;
}

void expectSameCounts(const Transiograms& merged, const Transiograms& whole) {
  // The sizes come first because std::equal with three iterators reads as many values from the
  // second range as the first one holds.
  ASSERT_EQ(merged.pairCounts().size(), whole.pairCounts().size());
  EXPECT_TRUE(std::equal(merged.pairCounts().begin(), merged.pairCounts().end(),
                         whole.pairCounts().begin()));
  EXPECT_TRUE(std::equal(merged.lagPairCounts().begin(), merged.lagPairCounts().end(),
                         whole.lagPairCounts().begin()));
  EXPECT_TRUE(std::equal(merged.classCellCounts().begin(), merged.classCellCounts().end(),
                         whole.classCellCounts().begin()));
  EXPECT_EQ(merged.validCells(), whole.validCells());
  // Counts are whole numbers and must match exactly. Distance sums are floating point and depend
  // on the order of addition, which tiling changes, so they get a relative tolerance, or an
  // absolute one for sums below 1.
  for (size_t index = 0; index < whole.distanceSums().size(); ++index) {
    EXPECT_NEAR(merged.distanceSums()[index], whole.distanceSums()[index],
                1e-9 * std::max(1.0, whole.distanceSums()[index]));
  }
}

TEST(AnchoredCounting, TilesWithTheirMarginsMergeIntoTheWholeGrid) {
  // A fixed seed, so each run of the test sees the same grids. The generator goes on from one case
  // to the next, so changing the first case changes the second grid as well.
  std::mt19937 random(17);
  struct Case {
    int columns, rows, classCount, width, maxLag, tileColumns, tileRows;
  };
  const Case cases[] = {
      {37, 29, 4, 2, 5, 7, 6},     // tiles smaller than the margin of 11 cells
      {90, 70, 6, 1, 12, 40, 33},  // tiles that do not divide the grid, through the engine
  };
  const std::vector<Direction> directions = {{0, 180}, {0, 45}, {90, 45}, {180, 45}, {270, 45}};
  for (const Case& c : cases) {
    const std::vector<int32_t> cells = patchyCells(random, c.columns, c.rows, c.classCount);
    const Grid grid = Grid::fromCells(c.columns, c.rows, c.classCount, cells);
    const EstimateOptions options{.width = c.width, .maxLag = c.maxLag, .directions = directions};
    const Transiograms whole = estimate(grid, options);
    // The largest offset the kept lags reach, in whole cells.
    const int margin =
        static_cast<int>(std::ceil((c.maxLag + 0.0099999904632568359375) * c.width));
    // Empty until the first tile is counted; that tile is moved in and the later ones are added to
    // it.
    std::optional<Transiograms> merged;
    for (int tileRow = 0; tileRow < c.rows; tileRow += c.tileRows) {
      for (int tileColumn = 0; tileColumn < c.columns; tileColumn += c.tileColumns) {
        // The margin is cut at the grid's edges. In the first case the tile at column 14 gets
        // columns 14 - 11 = 3 up to 14 + 7 + 11 = 32, a block 29 columns wide.
        const int firstColumn = std::max(0, tileColumn - margin);
        const int firstRow = std::max(0, tileRow - margin);
        const int lastColumn = std::min(c.columns, tileColumn + c.tileColumns + margin);
        const int lastRow = std::min(c.rows, tileRow + c.tileRows + margin);
        const Grid block = Grid::fromCells(
            lastColumn - firstColumn, lastRow - firstRow, c.classCount,
            blockOf(cells, c.columns, firstColumn, firstRow, lastColumn - firstColumn,
                    lastRow - firstRow));
        EstimateOptions tileOptions = options;
        // The window is the tile itself in the block's own coordinates, counted from 1: column 14
        // in a block from column 3 gives 14 - 3 + 1 = 12. The windows cover the grid without
        // overlap, which keeps pairs from being counted twice, while the margin only supplies
        // partners. The last tile is cut short: at column 35 of 37 it is 2 wide.
        tileOptions.anchorWindow = AnchorWindow{
            tileColumn - firstColumn + 1, tileRow - firstRow + 1,
            std::min(c.tileColumns, c.columns - tileColumn), std::min(c.tileRows, c.rows - tileRow)};
        Transiograms tile = estimate(block, tileOptions);
        if (merged) {
          *merged += tile;
        } else {
          merged.emplace(std::move(tile));
        }
      }
    }
    SCOPED_TRACE(c.columns);
    expectSameCounts(*merged, whole);
    EXPECT_EQ(merged->probability(1, 2, 3, 2), whole.probability(1, 2, 3, 2));
  }
}

TEST(AnchoredCounting, RefusesAWindowOutsideTheGrid) {
  const std::vector<int32_t> cells(12, 1);
  const Grid grid = Grid::fromCells(4, 3, 1, cells);
  // The first window starts at column 0 although columns count from 1, the second covers columns 3
  // to 5 of a grid of 4, and the third has no columns.
  for (const AnchorWindow& window :
       {AnchorWindow{0, 1, 2, 2}, AnchorWindow{3, 1, 3, 1}, AnchorWindow{1, 1, 0, 1}}) {
    try {
      (void)estimate(grid, {.width = 1, .anchorWindow = window});
      ADD_FAILURE() << "counted";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), 6609);
    }
  }
  // A window of cells without data counts nothing, and refuses nothing.
  const std::vector<int32_t> halfEmpty = {0, 0, 1, 1};
  // The window covers the two cells without data. The other two do have data, so a count of 0
  // shows that valid cells are counted in the window alone.
  const Transiograms empty = estimate(Grid::fromCells(4, 1, 1, halfEmpty),
                                      {.width = 1, .anchorWindow = AnchorWindow{1, 1, 2, 1}});
  EXPECT_EQ(empty.validCells(), 0);
  EXPECT_EQ(empty.fromPairs(1, 1), 0);
}

}  // namespace
}  // namespace vesculan
