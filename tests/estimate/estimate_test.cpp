// The library's estimate on hand-worked grids, and what it refuses.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

// One row: codes 1, 2, 3 in columns 1 to 3, two classes (code 3 lies above them).
Grid rowWithACodeAboveTheClasses() {
  const std::vector<int32_t> cells = {1, 2, 3};
  return Grid::fromCells(3, 1, 2, cells);
}

TEST(Estimate, CountsAHandWorkedColumn) {
  // One column of classes 1, 2, 1 from north to south, width 1: two lags.
  const std::vector<int32_t> cells = {1, 2, 1};
  const Transiograms result = estimate(Grid::fromCells(1, 3, 2, cells), {.width = 1});
  ASSERT_EQ(result.lagCount(), 2);
  // Pairs are counted from both ends. Rows 1-2 and 2-3 are the neighbouring pairs, and each gives
  // one count from class 1 to 2 and one from 2 to 1.
  EXPECT_EQ(result.pairs(1, 2, 1), 2);
  EXPECT_EQ(result.pairs(2, 1, 1), 2);
  EXPECT_EQ(result.pairs(1, 1, 1), 0);
  // Rows 1 and 3, both of class 1, are the only pair two cells apart; seen from each end they
  // count twice.
  EXPECT_EQ(result.pairs(1, 1, 2), 2);
  // Sums the pairs from class 1 at lag 1 over the target classes: 0 to class 1 and 2 to class 2.
  // The probability below is therefore 2 / 2.
  EXPECT_EQ(result.fromPairs(1, 1), 2);
  EXPECT_EQ(result.fromPairs(2, 2), 0);
  EXPECT_EQ(result.probability(1, 2, 1), 1.0);
  EXPECT_FALSE(result.probability(2, 1, 2).has_value()) << "no pairs from class 2 at lag 2";
  EXPECT_DOUBLE_EQ(result.proportion(1), 2.0 / 3.0);
  EXPECT_EQ(result.meanDistance(1), 1.0);
  EXPECT_EQ(result.meanDistance(2), 2.0);
  EXPECT_EQ(result.lagCentre(2), 2);
  EXPECT_EQ(result.directionCount(), 1);
  // With no directions in the options the result has a single one, whose tolerance of 180 takes in
  // the whole circle.
  EXPECT_EQ(result.direction(0).tolerance, 180);
}

TEST(Estimate, LeavesCodesAboveTheClassesOutOfThePairsButNotOutOfTheCells) {
  const Transiograms result = estimate(rowWithACodeAboveTheClasses(), {.width = 1});
  // Code 3 belongs to no class but its cell holds data, so it counts among the valid cells and
  // makes the proportion of class 1 one third instead of one half.
  EXPECT_EQ(result.validCells(), 3);
  EXPECT_DOUBLE_EQ(result.proportion(1), 1.0 / 3.0);
  EXPECT_EQ(result.fromPairs(2, 1), 1) << "the pair from class 2 to code 3 is left out";
  EXPECT_FALSE(result.probability(1, 1, 2).has_value()) << "class 1's only pair at lag 2 goes to code 3";
  EXPECT_EQ(result.meanDistance(1), 1.0);
  // Columns 1 and 3 form the only pair at lag 2, and code 3 keeps it out. The mean of no distances
  // is NaN, not 0, so callers have to test for it.
  EXPECT_TRUE(std::isnan(result.meanDistance(2))) << "no counted pair at lag 2";
}

TEST(Estimate, TheMaximumLagLimitsTheLags) {
  const std::vector<int32_t> cells(40 * 30, 1);
  const Grid grid = Grid::fromCells(40, 30, 1, cells);
  EXPECT_EQ(estimate(grid, {.width = 2}).lagCount(), 24);  // sqrt(39^2 + 29^2) / 2 = 24.3
  const Transiograms limited = estimate(grid, {.width = 2, .maxLag = 5});
  ASSERT_EQ(limited.lagCount(), 5);
  EXPECT_EQ(limited.probability(1, 1, 5), 1.0);
  // A lag beyond the limit is refused with an error instead of being read as zero pairs.
  EXPECT_THROW((void)limited.pairs(1, 1, 6), Error);
}

TEST(Estimate, RefusesWhatItCannotEstimate) {
  const Grid grid = rowWithACodeAboveTheClasses();
  const std::vector<int32_t> empty = {0, -9999};
  struct Case {
    const char* label;
    Grid grid;
    EstimateOptions options;
    int code;
  };
  // Error number 6609 covers options that are refused, 6610 a grid without a valid cell. Azimuths
  // are compared modulo a full turn: -90 + 360 = 270, so {-90, 30} and {270, 30} are the same
  // direction twice.
  const Case cases[] = {
      {"width 0", grid, {.width = 0}, 6609},
      {"width 101", grid, {.width = 101}, 6609},
      {"maximum lag 0", grid, {.width = 1, .maxLag = 0}, 6609},
      {"tolerance 0", grid, {.width = 1, .directions = {{90, 0}}}, 6609},
      {"tolerance 91", grid, {.width = 1, .directions = {{90, 91}}}, 6609},
      {"no azimuth", grid, {.width = 1, .directions = {{NAN, 45}}}, 6609},
      {"a direction twice", grid, {.width = 1, .directions = {{0, 45}, {90, 45}, {0, 45}}}, 6609},
      {"a direction twice, a turn apart", grid,
       {.width = 1, .directions = {{-90, 30}, {270, 30}}}, 6609},
      {"the whole circle twice", grid, {.width = 1, .directions = {{0, 180}, {360, 180}}}, 6609},
      {"negative threads", grid, {.width = 1, .threads = -1}, 6609},
      {"no valid cell", Grid::fromCells(2, 1, 1, empty), {.width = 1}, 6610},
  };
  for (const Case& c : cases) {
    try {
      (void)estimate(c.grid, c.options);
      // Only records the failure and throws nothing, so the loop goes on to the next case.
      ADD_FAILURE() << c.label << " estimated";
    } catch (const Error& error) {
      EXPECT_EQ(errorNumber(error.code()), c.code) << c.label;
    }
  }
}

// The counterpart of the refused duplicates above: a direction is a repeat only if its tolerance
// matches too.
TEST(Estimate, TakesOneAzimuthAtTwoTolerances) {
  const Transiograms result =
      estimate(rowWithACodeAboveTheClasses(), {.width = 1, .directions = {{90, 22.5}, {90, 45}}});
  EXPECT_EQ(result.directionCount(), 2);
}

TEST(Grid, RefusesCellsItCannotHold) {
  const std::vector<int32_t> three = {1, 2, 3};
  const std::vector<int32_t> negative = {1, -2, 3};
  EXPECT_THROW(Grid::fromCells(2, 1, 3, three), Error) << "three cells for two";
  // A negative code such as -2 is refused, although -9999 is accepted elsewhere as no data.
  EXPECT_THROW(Grid::fromCells(3, 1, 3, negative), Error);
  EXPECT_THROW(Grid::fromCells(3, 1, 256, three), Error);
  EXPECT_THROW(Grid::fromCells(0, 1, 3, {}), Error);
  // 255 is accepted where 256 was refused just above, which pins the upper limit of the class
  // count.
  const Grid grid = Grid::fromCells(3, 1, 255, three);
  EXPECT_EQ(grid.code(3, 1), 3);
  EXPECT_THROW((void)grid.code(4, 1), Error);
  EXPECT_EQ(grid.validCellCount(), 3);
}

TEST(Grid, AdoptsCellsWithoutCopyingThemAndRefusesWhatFromCellsRefuses) {
  struct Case {
    const char* label;
    int columns;
    int rows;
    int classCount;
    std::vector<int32_t> cells;
  };
  const std::vector<Case> refused = {
      {"three cells for two", 2, 1, 3, {1, 2, 3}},
      {"a negative code", 3, 1, 3, {1, -2, 3}},
      {"too many classes", 3, 1, 256, {1, 2, 3}},
      {"no column", 0, 1, 3, {}},
  };
  for (const Case& c : refused) {
    // The cases are const, so each list is copied first and the copy is moved into the grid.
    std::vector<int32_t> cells = c.cells;
    EXPECT_THROW(Grid::adoptCells(c.columns, c.rows, c.classCount, std::move(cells)), Error)
        << c.label;
  }
  std::vector<int32_t> cells = {1, 0, 3, -9999, 7, 2};
  // Taken before the move. Moving a vector hands over its buffer, so finding the same address in
  // the grid proves that no cell was copied.
  const int32_t* const buffer = cells.data();
  const Grid grid = Grid::adoptCells(3, 2, 5, std::move(cells));
  EXPECT_EQ(grid.cells().data(), buffer);
  EXPECT_EQ(grid.code(3, 2), 2);
  // The valid cells are 1, 3, 7 and 2. The 7 counts although it lies above the 5 classes; 0 and
  // -9999 don't.
  EXPECT_EQ(grid.validCellCount(), 4);
  EXPECT_EQ(grid.classCount(), 5);
}

}  // namespace
}  // namespace vesculan

namespace vesculan {
namespace {

// Copies the raw counts of a result into a struct of its own, which a test can alter without
// touching the result.
TransiogramCounts countsOf(const Transiograms& result) {
  TransiogramCounts counts;
  counts.classCount = result.classCount();
  counts.lagCount = result.lagCount();
  counts.width = result.width();
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    counts.directions.push_back(result.direction(direction));
  }
  counts.pairs.assign(result.pairCounts().begin(), result.pairCounts().end());
  counts.distanceSums.assign(result.distanceSums().begin(), result.distanceSums().end());
  counts.lagPairs.assign(result.lagPairCounts().begin(), result.lagPairCounts().end());
  counts.classCells.assign(result.classCellCounts().begin(), result.classCellCounts().end());
  counts.validCells = result.validCells();
  return counts;
}

TEST(Transiograms, RebuiltFromItsCountsAndMergedAddsUp) {
  const std::vector<int32_t> cells = {1, 2, 1};
  const Transiograms result = estimate(Grid::fromCells(1, 3, 2, cells), {.width = 1});
  Transiograms twice = Transiograms::fromCounts(countsOf(result));
  // Merging adds the raw counts, so 2 pairs become 4, while the ratios stay: the probability is 4
  // / 4 and the proportion 4 / 6. The mean distance is unchanged too, since its sum and its pair
  // count grow alike.
  twice += result;
  EXPECT_EQ(twice.pairs(1, 2, 1), 4);
  EXPECT_EQ(twice.fromPairs(1, 2), 4);
  EXPECT_EQ(twice.probability(1, 2, 1), 1.0);
  EXPECT_DOUBLE_EQ(twice.proportion(1), 2.0 / 3.0);
  EXPECT_EQ(twice.meanDistance(2), 2.0);
  TransiogramCounts cut = countsOf(result);
  // One entry short, the pair counts no longer fit the class count, lags and directions given
  // beside them, and fromCounts must refuse the set.
  cut.pairs.pop_back();
  EXPECT_THROW(Transiograms::fromCounts(std::move(cut)), Error);
}

TEST(Transiograms, RefusesToMergeResultsOfAnotherShape) {
  const std::vector<int32_t> cells(12, 1);
  const Grid grid = Grid::fromCells(4, 3, 1, cells);
  Transiograms result = estimate(grid, {.width = 1, .maxLag = 2});
  // The three options change the width, the number of lags and the directions in turn. The grid's
  // diagonal is sqrt(3^2 + 2^2) = 3.6, so at width 1 a limit of 3 does leave more lags than a
  // limit of 2.
  for (const EstimateOptions& other :
       {EstimateOptions{.width = 2, .maxLag = 2}, EstimateOptions{.width = 1, .maxLag = 3},
        EstimateOptions{.width = 1, .maxLag = 2, .directions = {{0, 180}, {90, 45}}}}) {
    try {
      result += estimate(grid, other);
      ADD_FAILURE() << "merged";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::resultsNotMergeable);
    }
  }
}

}  // namespace
}  // namespace vesculan
