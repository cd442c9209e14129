// Raster values as class codes: tallies of windows, the numbering decided from them, and the
// grid of a window in that numbering.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vesculan/error.hpp"
#include "vesculan/raster.hpp"

namespace vesculan {
namespace {

constexpr double kNoData = std::numeric_limits<double>::quiet_NaN();  // a cell without data

// A window of the given width at raster offset (5, 7); NaN marks a cell without data.
RasterCells makeCells(int64_t width, const std::vector<double>& values) {
  RasterCells cells;
  cells.window = RasterWindow{5, 7, width, static_cast<int64_t>(values.size()) / width};
  for (double value : values) {
    cells.values.push_back(std::isnan(value) ? 0 : value);
    cells.hasData.push_back(std::isnan(value) ? 0 : 1);
  }
  return cells;
}

Grid gridOf(const RasterCells& cells) {
  return classGrid(cells, ClassMapping(tallyValues(cells).values));
}

std::string failureOf(const RasterCells& cells) {
  try {
    (void)gridOf(cells);
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::rasterValuesNotClasses);
    return error.what();
  }
  return "no failure";
}

std::vector<int32_t> codesOf(const Grid& grid) {
  return std::vector<int32_t>(grid.cells().begin(), grid.cells().end());
}

TEST(ClassMapping, KeepsValuesInOneToThirtyFiveAsCodes) {
  const RasterCells cells = makeCells(3, {35, 2, kNoData, 2, 1, 35});
  const ValueTally tally = tallyValues(cells);
  EXPECT_EQ(tally.values, (std::vector<double>{1, 2, 35}));
  EXPECT_EQ(tally.cellCounts, (std::vector<int64_t>{1, 2, 2}));
  EXPECT_EQ(tally.noDataCells, 1);
  const ClassMapping mapping(tally.values);
  EXPECT_TRUE(mapping.keepsValuesAsCodes());
  EXPECT_EQ(mapping.classCount(), 35);  // the range is 1 to the largest code, gaps included
  EXPECT_EQ(mapping.value(7), 7.0);
  const Grid grid = classGrid(cells, mapping);
  EXPECT_EQ(grid.columns(), 3);
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_EQ(grid.classCount(), 35);
  EXPECT_EQ(codesOf(grid), (std::vector<int32_t>{35, 2, -9999, 2, 1, 35}));
}

// A value that would read as no data (0, -9999) is renumbered with the rest, and so is
// everything once a single value leaves 1 to 35.
TEST(ClassMapping, RenumbersDistinctValuesInRisingOrder) {
  struct Case {
    std::vector<double> values;
    std::vector<int32_t> codes;
  };
  const Case cases[] = {
      {{0, 1, 2, 0}, {1, 2, 3, 1}},
      {{-9999, 3, kNoData, -9999}, {1, 2, -9999, 1}},
      {{36, 1, 2, 36}, {3, 1, 2, 3}},
      {{41, 11, 21, 11}, {3, 1, 2, 1}},
      {{-3, -1, -2, 7}, {1, 3, 2, 4}},
      {{4e15, -4e15, 1, 1}, {3, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    const RasterCells cells = makeCells(2, c.values);
    const ClassMapping mapping(tallyValues(cells).values);
    EXPECT_FALSE(mapping.keepsValuesAsCodes()) << ::testing::PrintToString(c.values);
    EXPECT_EQ(codesOf(classGrid(cells, mapping)), c.codes) << ::testing::PrintToString(c.values);
    EXPECT_EQ(mapping.classCount(), static_cast<int>(mapping.values().size()));
  }
  const ClassMapping mapping({-4e15, 1, 4e15});
  EXPECT_EQ(mapping.value(1), -4e15);
  EXPECT_EQ(mapping.value(3), 4e15);
  EXPECT_EQ(mapping.code(1), 2);
  EXPECT_EQ(mapping.code(2), 0);
  EXPECT_EQ(mapping.value(4), std::nullopt);
}

TEST(ClassMapping, TwoHundredFiftyFiveDistinctValuesAreTheLimit) {
  std::vector<double> values;
  for (int value = 1001; value <= 1255; ++value) values.push_back(value);
  values.push_back(kNoData);
  const Grid grid = gridOf(makeCells(4, values));
  EXPECT_EQ(grid.classCount(), 255);
  EXPECT_EQ(grid.cells()[254], 255);
  EXPECT_EQ(grid.cells()[255], -9999);

  values.back() = 1256;
  values.push_back(1256);
  values.push_back(-5);
  EXPECT_EQ(failureOf(makeCells(2, values)),
            "the raster holds 257 distinct values; at most 255 can be classes");
}

TEST(ClassMapping, RefusesValuesThatAreNotIntegersNamingTheFirst) {
  EXPECT_EQ(failureOf(makeCells(2, {1, 2, 3, 2.5, 0.25, 1})),
            "the raster value 2.5 at raster column 6, row 8 is not an integer; only integer "
            "values can be class codes");
  // A fraction wins over the count: a continuous raster is named for what it is.
  std::vector<double> continuous;
  for (int index = 0; index < 2000; ++index) continuous.push_back(index);
  continuous.push_back(-0.125);
  EXPECT_EQ(failureOf(makeCells(2001, continuous)),
            "the raster value -0.125 at raster column 2005, row 7 is not an integer; only "
            "integer values can be class codes");
  EXPECT_EQ(failureOf(makeCells(1, {std::numeric_limits<double>::infinity()})),
            "the raster value inf at raster column 5, row 7 is not an integer; only integer "
            "values can be class codes");
  EXPECT_EQ(failureOf(makeCells(2, {1, 9007199254740992.0})),
            "the raster value 9007199254740992 at raster column 6, row 7 is too large for a "
            "class value");
}

TEST(ClassMapping, RefusesAWindowWithoutDataAndValuesItWasNotMadeOf) {
  EXPECT_EQ(failureOf(makeCells(2, {kNoData, kNoData})),
            "no cell holds data: every cell is no-data or masked");
  try {
    (void)classGrid(makeCells(2, {11, 12}), ClassMapping({11, 21}));
    ADD_FAILURE() << "read";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::rasterValuesNotClasses);
    EXPECT_EQ(std::string(error.what()),
              "the raster value 12 at raster column 6, row 7 is not one of the values the "
              "classes were numbered from");
  }
  EXPECT_THROW(ClassMapping({2, 1}), Error);
  EXPECT_THROW(ClassMapping({1.5}), Error);
}

// The tallies of the windows of a map add up to the whole map's, so that a map read by
// windows is numbered as it would be read at once; many distinct values take another path.
TEST(ValueTally, TheTalliesOfWindowsAddUpToTheWholeMap) {
  for (const int distinct : {7, 3000}) {
    std::vector<double> values;
    for (int index = 0; index < 6000; ++index) {
      values.push_back(index % 13 == 0 ? kNoData : static_cast<double>((index * 7919) % distinct));
    }
    const ValueTally whole = tallyValues(makeCells(100, values));
    ValueTally windows;
    for (size_t start = 0; start < values.size(); start += 1500) {
      windows += tallyValues(makeCells(100, std::vector<double>(values.begin() + start,
                                                                values.begin() + start + 1500)));
    }
    EXPECT_EQ(windows.values, whole.values);
    EXPECT_EQ(windows.cellCounts, whole.cellCounts);
    EXPECT_EQ(windows.noDataCells, whole.noDataCells);
    int64_t cells = whole.noDataCells;
    for (const int64_t count : whole.cellCounts) cells += count;
    EXPECT_EQ(cells, 6000);
  }
}

}  // namespace
}  // namespace vesculan
