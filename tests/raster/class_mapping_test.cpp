#include "raster/class_mapping.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "raster/import_failure.hpp"
#include "model/limits.hpp"

namespace vesculan::import {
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

std::string failureOf(const RasterCells& cells) {
  try {
    classifyCells(cells);
  } catch (const ImportFailure& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(ClassifyCells, KeepsValuesInOneToThirtyFiveAsCodes) {
  const ClassifiedGrid grid = classifyCells(makeCells(3, {35, 2, kNoData, 2, 1, 35}));
  EXPECT_EQ(grid.mapping, MappingKind::KeptAsCodes);
  EXPECT_EQ(grid.columnCount, 3);
  EXPECT_EQ(grid.rowCount, 2);
  EXPECT_EQ(grid.codes, (std::vector<int32_t>{35, 2, kNoDataCode, 2, 1, 35}));
  EXPECT_EQ(grid.lastClass, 35);  // the range is 1 to the largest code, gaps included
  ASSERT_EQ(grid.classes.size(), 3u);
  EXPECT_EQ(grid.classes[0].code, 1);
  EXPECT_EQ(grid.classes[1].code, 2);
  EXPECT_EQ(grid.classes[1].cellCount, 2);
  EXPECT_EQ(grid.classes[2].code, 35);
  EXPECT_EQ(grid.classes[2].rasterValue, 35);
  EXPECT_EQ(grid.noDataCellCount, 1);
}

// A value that would read as no data in the sample file (0, -9999) is renumbered with the
// rest, and so is everything once a single value leaves 1 to 35.
TEST(ClassifyCells, RenumbersDistinctValuesInRisingOrder) {
  struct Case {
    std::vector<double> values;
    std::vector<int32_t> codes;
  };
  const Case cases[] = {
      {{0, 1, 2, 0}, {1, 2, 3, 1}},
      {{-9999, 3, kNoData, -9999}, {1, 2, kNoDataCode, 1}},
      {{36, 1, 2, 36}, {3, 1, 2, 3}},
      {{41, 11, 21, 11}, {3, 1, 2, 1}},
      {{-3, -1, -2, 7}, {1, 3, 2, 4}},
      {{4e15, -4e15, 1, 1}, {3, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    const ClassifiedGrid grid = classifyCells(makeCells(2, c.values));
    EXPECT_EQ(grid.mapping, MappingKind::Renumbered) << ::testing::PrintToString(c.values);
    EXPECT_EQ(grid.codes, c.codes) << ::testing::PrintToString(c.values);
    EXPECT_EQ(grid.lastClass, static_cast<int32_t>(grid.classes.size()));
  }
  const ClassifiedGrid grid = classifyCells(makeCells(2, {4e15, -4e15, 1, 1}));
  EXPECT_EQ(grid.classes[0].rasterValue, -4'000'000'000'000'000);
  EXPECT_EQ(grid.classes[2].rasterValue, 4'000'000'000'000'000);
  EXPECT_EQ(grid.classes[1].cellCount, 2);
}

TEST(ClassifyCells, ThirtyFiveDistinctValuesAreTheLimit) {
  std::vector<double> values;
  for (int value = 101; value <= 135; ++value) values.push_back(value);
  values.push_back(kNoData);
  const ClassifiedGrid grid = classifyCells(makeCells(6, values));
  EXPECT_EQ(grid.lastClass, 35);
  EXPECT_EQ(grid.codes[34], 35);
  EXPECT_EQ(grid.codes[35], kNoDataCode);

  values.back() = 136;
  values.push_back(136);
  values.push_back(-5);
  EXPECT_EQ(failureOf(makeCells(2, values)),
            "the raster holds 37 distinct values; at most 35 classes can be imported");
}

TEST(ClassifyCells, RefusesValuesThatAreNotIntegersNamingTheFirst) {
  EXPECT_EQ(failureOf(makeCells(2, {1, 2, 3, 2.5, 0.25, 1})),
            "the raster value 2.5 at raster column 6, row 8 is not an integer; only integer "
            "class values can be imported");
  // A fraction wins over the count: a continuous raster is named for what it is.
  std::vector<double> continuous;
  for (int index = 0; index < 40; ++index) continuous.push_back(index);
  continuous.push_back(-0.125);
  EXPECT_EQ(failureOf(makeCells(41, continuous)),
            "the raster value -0.125 at raster column 45, row 7 is not an integer; only integer "
            "class values can be imported");
  EXPECT_EQ(failureOf(makeCells(1, {std::numeric_limits<double>::infinity()})),
            "the raster value inf at raster column 5, row 7 is not an integer; only integer "
            "class values can be imported");
  EXPECT_EQ(failureOf(makeCells(2, {1, 9007199254740992.0})),
            "the raster value 9007199254740992 at raster column 6, row 7 is too large for a "
            "class value");
}

TEST(ClassifyCells, RefusesAWindowWithoutData) {
  EXPECT_EQ(failureOf(makeCells(2, {kNoData, kNoData})),
            "no cell holds data: every cell is no-data or masked");
}

// A further no-data value takes its cells out before anything is judged: a fraction or a
// value beyond the classes then no longer stops the import.
TEST(ClassifyCells, CountsCellsOfFurtherNoDataValuesAsWithoutData) {
  const RasterCells cells = makeCells(3, {1, 2.5, 3, kNoData, 2.5, 99});
  EXPECT_NE(failureOf(cells), "no failure");
  const ClassifiedGrid grid = classifyCells(cells, {2.5, 99});
  EXPECT_EQ(grid.mapping, MappingKind::KeptAsCodes);
  EXPECT_EQ(grid.codes, (std::vector<int32_t>{1, kNoDataCode, 3, kNoDataCode, kNoDataCode,
                                              kNoDataCode}));
  EXPECT_EQ(grid.noDataCellCount, 4);
  EXPECT_EQ(grid.lastClass, 3);
  EXPECT_EQ(failureOf(makeCells(2, {7, 7})), "no failure");
  EXPECT_THROW(classifyCells(makeCells(2, {7, 7}), {7}), ImportFailure);
}

}  // namespace
}  // namespace vesculan::import
