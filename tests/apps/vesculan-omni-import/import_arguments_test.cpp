/*
 * Checks how command-line words become import arguments, and how a requested window is then
 * checked against the raster and the sample grid. Both steps refuse by throwing, so small helpers
 * turn the exception into its text and tables compare the full messages. The parsing tests open no
 * raster, and the window tests pass only its dimensions.
 */
#include "import_arguments.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "import_failure.hpp"
#include "model/limits.hpp"
#include "raster_window_choice.hpp"

namespace vesculan::import {
namespace {

ImportArguments parse(const std::vector<std::string>& arguments) {
  return parseImportArguments(arguments);
}

// Returns a fixed text when nothing is thrown, so a command line wrongly accepted shows up as a
// mismatch. Exceptions of other types are not caught and fail the test.
std::string failureOf(const std::vector<std::string>& arguments) {
  try {
    parse(arguments);
  } catch (const ImportFailure& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(ParseImportArguments, TakesTheRasterAndOptionsInAnyOrder) {
  const ImportArguments defaults = parse({"map.tif"});
  EXPECT_EQ(defaults.rasterPath, "map.tif");
  EXPECT_EQ(defaults.bandNumber, 1);
  EXPECT_FALSE(defaults.window);
  EXPECT_EQ(defaults.outputPath, "sampledata.txt");

  const ImportArguments full =
      parse({"--band", "3", "map.tif", "--window=10,0,+20,5", "--output", "out/grid.txt"});
  EXPECT_EQ(full.rasterPath, "map.tif");
  EXPECT_EQ(full.bandNumber, 3);
  ASSERT_TRUE(full.window);
  EXPECT_EQ(full.window->column, 10);
  EXPECT_EQ(full.window->row, 0);
  EXPECT_EQ(full.window->width, 20);
  EXPECT_EQ(full.window->height, 5);
  EXPECT_EQ(full.outputPath, "out/grid.txt");

  EXPECT_TRUE(defaults.noDataValues.empty());
  // Values from repeated options are merged, sorted and freed of duplicates: 255 appears twice but
  // is kept once, and 0 and -0 compare equal and count as one.
  EXPECT_EQ(parse({"m.tif", "--nodata", "255", "--nodata=-3.5,0,-0,1e3,255"}).noDataValues,
            (std::vector<double>{-3.5, 0, 255, 1000}));
  // NaN, the no-data value of many floating-point rasters, is one value, kept last.
  const std::vector<double> withNotANumber =
      parse({"m.tif", "--nodata", "nan,5", "--nodata=NaN,-1"}).noDataValues;
  ASSERT_EQ(withNotANumber.size(), 3u);
  // NaN is unequal even to itself, so the vector cannot be compared as a whole as above.
  EXPECT_EQ(withNotANumber[0], -1);
  EXPECT_EQ(withNotANumber[1], 5);
  EXPECT_TRUE(std::isnan(withNotANumber[2]));

  // After -- a name starting with a dash is taken as the raster and not as an option.
  EXPECT_EQ(parse({"--", "-odd name.tif"}).rasterPath, "-odd name.tif");
  EXPECT_EQ(parse({"--band=2", "m.tif"}).bandNumber, 2);
  // A request for help wins over the unknown option behind it, which would otherwise be refused.
  EXPECT_TRUE(parse({"m.tif", "--help", "--nonsense"}).helpRequested);
  EXPECT_TRUE(parse({"-h"}).helpRequested);
  EXPECT_TRUE(parse({"--version", "m.tif"}).versionRequested);
}

// Each message quotes the offending text as given. A repeated --band is refused, unlike --nodata,
// whose values add up.
TEST(ParseImportArguments, RefusesMalformedCommandLines) {
  const std::string help = " (see vesculan-omni-import --help)";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no raster given"},
      {{"a.tif", "b.tif"}, "more than one raster given: 'b.tif'"},
      {{"a.tif", "--bands", "2"}, "unknown option '--bands'"},
      {{"a.tif", "--band"}, "--band needs a value"},
      {{"a.tif", "--band", "0"}, "--band needs a band number from 1 up, not '0'"},
      {{"a.tif", "--band", "two"}, "--band needs a band number from 1 up, not 'two'"},
      {{"a.tif", "--band", "1", "--band", "2"}, "--band given twice"},
      {{"a.tif", "--window", "1,2,3"},
       "--window needs four whole numbers COL,ROW,WIDTH,HEIGHT, not '1,2,3'"},
      {{"a.tif", "--window", "1,2,3,4,5"},
       "--window needs four whole numbers COL,ROW,WIDTH,HEIGHT, not '1,2,3,4,5'"},
      {{"a.tif", "--window", "1,2,3.5,4"},
       "--window needs four whole numbers COL,ROW,WIDTH,HEIGHT, not '1,2,3.5,4'"},
      {{"a.tif", "--window", "1,,3,4"},
       "--window needs four whole numbers COL,ROW,WIDTH,HEIGHT, not '1,,3,4'"},
      {{"a.tif", "--window", "0,0,0,4"}, "--window 0,0,0,4: WIDTH and HEIGHT must be at least 1"},
      {{"a.tif", "--output="}, "--output needs a file name"},
      {{"a.tif", "--nodata"}, "--nodata needs a value"},
      {{"a.tif", "--nodata", "none"},
       "--nodata needs raster values such as 255 or -9999 or 0,255, not 'none'"},
      {{"a.tif", "--nodata", "1,,2"},
       "--nodata needs raster values such as 255 or -9999 or 0,255, not '1,,2'"},
      {{"a.tif", "--nodata=inf"},
       "--nodata needs raster values such as 255 or -9999 or 0,255, not 'inf'"},
      {{"a.tif", "--nodata", "12abc"},
       "--nodata needs raster values such as 255 or -9999 or 0,255, not '12abc'"},
      {{""}, "the raster name is empty"},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(failureOf(arguments), message + help) << ::testing::PrintToString(arguments);
  }
}

constexpr cli::GridCapacity kSampleGrid{kMaxGridSide, "a sample grid"};

// The counterpart of failureOf for chooseWindow, which throws a different exception type.
std::string windowFailureOf(const std::optional<RasterWindow>& window, int64_t columns,
                            int64_t rows) {
  try {
    cli::chooseWindow(window, columns, rows, kSampleGrid);
  } catch (const cli::WindowRefusal& refusal) {
    return refusal.what();
  }
  return "no failure";
}

TEST(ChooseWindow, TakesTheWholeRasterOrAWindowInsideIt) {
  // A side of exactly kMaxGridSide is still accepted; without a window the whole raster is taken.
  const RasterWindow whole = cli::chooseWindow(std::nullopt, kMaxGridSide, 7, kSampleGrid);
  EXPECT_EQ(whole.width, kMaxGridSide);
  EXPECT_EQ(whole.height, 7);
  // Columns 5000 to 7999 end exactly at the raster's edge. The raster is wider than a grid may be,
  // but only the window's size counts against that limit.
  const RasterWindow corner = cli::chooseWindow(RasterWindow{5000, 9, 3000, 1}, 8000, 10, kSampleGrid);
  EXPECT_EQ(corner.column, 5000);
  EXPECT_EQ(corner.height, 1);
}

TEST(ChooseWindow, RefusesWindowsOutsideTheRasterAndGridsTooLarge) {
  const std::string outside =
      " does not lie inside the raster of 10 x 4 cells (columns 0 to 9, rows 0 to 3)";
  // The first cases miss by one cell, such as 8 + 3 = 11 columns of 10. In the last, column plus
  // width would overflow int64_t, so the test of the bounds must hold without forming that sum.
  const std::pair<RasterWindow, std::string> cases[] = {
      {{8, 0, 3, 1}, "--window 8,0,3,1" + outside},
      {{0, 3, 1, 2}, "--window 0,3,1,2" + outside},
      {{-1, 0, 2, 2}, "--window -1,0,2,2" + outside},
      {{10, 0, 1, 1}, "--window 10,0,1,1" + outside},
      {{0, 0, 1, INT64_MAX}, "--window 0,0,1,9223372036854775807" + outside},
      {{INT64_MAX, 0, INT64_MAX, 1},
       "--window 9223372036854775807,0,9223372036854775807,1" + outside},
  };
  for (const auto& [window, message] : cases) {
    EXPECT_EQ(windowFailureOf(window, 10, 4), message);
  }
  // Each side is limited by itself: 3001 x 20 is refused although it has far fewer cells than 3000
  // x 3000.
  EXPECT_EQ(windowFailureOf(std::nullopt, 3001, 20),
            "the raster is 3001 x 20 cells, larger than the 3000 x 3000 cells of a sample grid; "
            "choose a part with --window COL,ROW,WIDTH,HEIGHT");
  EXPECT_EQ(windowFailureOf(std::nullopt, 1, 3001),
            "the raster is 1 x 3001 cells, larger than the 3000 x 3000 cells of a sample grid; "
            "choose a part with --window COL,ROW,WIDTH,HEIGHT");
  // This window lies inside the raster and is only too tall, so the message leaves out the advice
  // to choose a window.
  EXPECT_EQ(windowFailureOf(RasterWindow{0, 0, 2, 3001}, 5000, 5000),
            "--window 0,0,2,3001 is 2 x 3001 cells, larger than the 3000 x 3000 cells of a "
            "sample grid");
}

}  // namespace
}  // namespace vesculan::import
