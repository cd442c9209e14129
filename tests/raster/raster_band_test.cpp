// One band of a raster written here through GDAL, read back by windows: its description,
// its no-data marks of every kind, its category names, and the refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <cpl_error.h>

#include "raster_fixture.hpp"
#include "support/program_run.hpp"
#include "vesculan/error.hpp"
#include "vesculan/raster.hpp"

namespace vesculan {
namespace {

using import::testing::RasterPlan;
using import::testing::writeRaster;
using vesculan::testing::ScratchFolder;

// 4 x 3 cells of 30 m: values 10..120 by tens, 255 for no data in the last cell.
RasterPlan smallRaster() {
  RasterPlan plan;
  plan.columns = 4;
  plan.rows = 3;
  plan.type = GDT_Byte;
  for (int cell = 1; cell <= 11; ++cell) plan.values.push_back(10.0 * cell);
  plan.values.push_back(255);
  plan.noData = 255;
  // One entry for each value from 0 to 120, so that a value serves as its own index. Only 20 gets
  // a name; 30 has an entry that stays empty, which the test reads back as an empty name.
  plan.categoryNames.assign(121, "");
  plan.categoryNames[20] = "Open water";
  plan.geoTransform = std::array<double, 6>{1000, 30, 0, 5000, 0, -30};
  plan.epsg = 28992;
  return plan;
}

TEST(RasterBand, DescribesTheBandAndReadsAWindowWithEveryKindOfNoData) {
  ScratchFolder folder;
  writeRaster(folder / "small.tif", smallRaster());
  // The list holds no-data values beyond the file's own 255. 70 is a value that occurs in the
  // raster, so its effect shows in the window read below.
  const RasterBand band(folder / "small.tif", 1, {70});
  EXPECT_EQ(band.columns(), 4);
  EXPECT_EQ(band.rows(), 3);
  EXPECT_EQ(band.description().driverName, "GTiff");
  EXPECT_EQ(band.description().projectionAuthority, "EPSG:28992");
  EXPECT_EQ(band.description().unitKind, CoordinateUnitKind::linear);
  EXPECT_EQ(band.noDataValue(), 255.0);
  const std::optional<CellSize> size = band.cellSize();
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 30);
  EXPECT_EQ(size->height, 30);
  EXPECT_EQ(band.categoryName(20), "Open water");
  EXPECT_EQ(band.categoryName(30), "");

  // A window is first column, first row, columns, rows. This one takes columns 1 to 3 of rows 1
  // and 2, which hold 60, 70, 80 and 100, 110, 255.
  const RasterCells cells = band.read(RasterWindow{1, 1, 3, 2});
  EXPECT_EQ(cells.values[0], 60);
  // 70 is a further no-data value, 255 the band's own.
  EXPECT_EQ(cells.hasData, (std::vector<uint8_t>{1, 0, 1, 1, 1, 0}));
  // The values with data, 60, 80, 100 and 110, become classes 1 to 4 in ascending order. The cells
  // of 70 and 255 are left out of the tally, so they use up no class number and come out as -9999.
  const Grid grid = classGrid(cells, ClassMapping(tallyValues(cells).values));
  EXPECT_EQ(std::vector<int32_t>(grid.cells().begin(), grid.cells().end()),
            (std::vector<int32_t>{1, -9999, 2, 3, 4, -9999}));
}

// GDAL's failures reach the error, not the handler of the thread (nor standard error), and
// the handler the call pushed is gone again afterwards.
TEST(RasterBand, KeepsTheRasterLibrarysMessagesInsideItsErrors) {
  ScratchFolder folder;
  RasterPlan plan;
  plan.columns = 300;
  plan.rows = 200;
  plan.values.assign(300 * 200, 1);
  writeRaster(folder / "cut.tif", plan);
  // The cut leaves the beginning of the file in place, so the failure may come on opening or only
  // on reading the cells. Both calls therefore stand in the same try block.
  std::filesystem::resize_file(folder / "cut.tif", 2000);
  std::vector<std::string> seen;
  // GDAL takes a plain function pointer as its handler, so the lambda can capture nothing; it
  // finds the vector through the user data given when it was pushed.
  const auto collect = [](CPLErr, CPLErrorNum, const char* message) {
    static_cast<std::vector<std::string>*>(CPLGetErrorHandlerUserData())->emplace_back(message);
  };
  // Pushed before the raster is opened, so that a message escaping from either call would land in
  // seen and break the comparison at the end.
  CPLPushErrorHandlerEx(collect, &seen);
  std::string reported;
  try {
    const RasterBand band(folder / "cut.tif");
    (void)band.read(band.wholeRaster());
  } catch (const Error& error) {
    reported = error.what();
  }
  // Raised while collect is still pushed. If the calls above had left a handler of their own on
  // the stack, that one would take this message and seen would stay empty.
  CPLError(CE_Failure, CPLE_AppDefined, "after the call");
  CPLPopErrorHandler();
  EXPECT_NE(reported.find("cut.tif"), std::string::npos) << reported;
  EXPECT_NE(reported.find("TIFF"), std::string::npos) << reported;
  EXPECT_EQ(seen, std::vector<std::string>{"after the call"});
}

// NaN, as the band's no-data value or a further one, marks the NaN cells of a float band.
TEST(RasterBand, TakesNotANumberAsANoDataValue) {
  // NaN compares unequal even to itself, so an equality test against the no-data value would never
  // mark these cells.
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  RasterPlan plan;
  plan.columns = 3;
  plan.rows = 2;
  plan.type = GDT_Float32;
  plan.values = {1, notANumber, 2, notANumber, 3, 1};
  ScratchFolder folder;
  // Written before plan.noData is set, so this file does not declare NaN itself and depends on the
  // further values passed on opening. The second file declares it and is opened with no further
  // values.
  writeRaster(folder / "further.tif", plan);
  plan.noData = notANumber;
  writeRaster(folder / "own.tif", plan);
  for (const auto& [file, further] :
       {std::pair{"further.tif", std::vector<double>{7, notANumber}},
        std::pair{"own.tif", std::vector<double>{}}}) {
    const RasterBand band(folder / file, 1, further);
    const RasterCells cells = band.read(band.wholeRaster());
    EXPECT_EQ(cells.hasData, (std::vector<uint8_t>{1, 0, 1, 0, 1, 1})) << file;
    // 1 occurs twice in the raster but once in the tally, and NaN does not appear in it.
    EXPECT_EQ(tallyValues(cells).values, (std::vector<double>{1, 2, 3})) << file;
  }
}

TEST(RasterBand, RefusesWhatItCannotOpenOrRead) {
  ScratchFolder folder;
  writeRaster(folder / "small.tif", smallRaster());
  // This file exists and can be read as text, so the refusal has to come from its format and
  // differ from that of the missing file.
  folder.write("notes.txt", "soil map of 1998\n");
  struct Case {
    std::string file;
    int band;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"missing.tif", 1, 6616, "cannot open raster '" + (folder / "missing.tif").string() +
                                   "': no such file"},
      {"notes.txt", 1, 6616, "cannot read raster '" + (folder / "notes.txt").string() +
                                 "': not in a raster format GDAL can read"},
      {"small.tif", 2, 6609, "band 2 does not exist: raster '" + (folder / "small.tif").string() +
                                 "' has 1 band"},
  };
  for (const Case& c : cases) {
    try {
      (void)RasterBand(folder / c.file, c.band);
      ADD_FAILURE() << c.file << " opened";
    } catch (const Error& error) {
      EXPECT_EQ(errorNumber(error.code()), c.code);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // Band 1 is the default here. The window starts at column 2 and is 3 wide, so it would end at
  // column 5 of a raster that has 4.
  const RasterBand band(folder / "small.tif");
  try {
    (void)band.read(RasterWindow{2, 0, 3, 1});
    ADD_FAILURE() << "read";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::argumentOutOfRange);
    EXPECT_EQ(std::string(error.what()),
              "the window 2,0,3,1 does not lie inside the raster of 4 x 3 cells");
  }
}

// A window takes kRasterBytesPerCell bytes a cell: one beyond the budget is refused with the
// figures before it is read, one within it is read.
TEST(RasterBand, RefusesAWindowBeyondItsMemoryBudgetUnread) {
  ScratchFolder folder;
  writeRaster(folder / "small.tif", smallRaster());
  const RasterBand band(folder / "small.tif");
  EXPECT_EQ(kRasterBytesPerCell, 13u);
  // 12 cells of 13 bytes are 156 bytes: a budget that is met exactly is enough.
  EXPECT_EQ(band.read(RasterWindow{0, 0, 4, 3}, 156).values.size(), 12u);
  struct Case {
    RasterWindow window;
    std::size_t budget;
    std::string message;
  };
  // The first case is one byte short of the 156 needed. The second shows that the need follows the
  // window and not the raster: 6 cells of 13 bytes are 78.
  const Case cases[] = {
      {{0, 0, 4, 3}, 155,
       "reading the window 0,0,4,3 (12 cells of 13 bytes) needs at least 156 bytes (0.00 GiB), "
       "beyond its memory budget of 155 bytes (0.00 GiB)"},
      {{1, 1, 3, 2}, 1,
       "reading the window 1,1,3,2 (6 cells of 13 bytes) needs at least 78 bytes (0.00 GiB), "
       "beyond its memory budget of 1 bytes (0.00 GiB)"},
  };
  for (const Case& c : cases) {
    try {
      (void)band.read(c.window, c.budget);
      ADD_FAILURE() << c.message << ": read";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::beyondBudget);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A raster of the same geography stored four ways: the cells the file holds, first row and
// column first, and the geotransform that places them.
struct StoredGeography {
  const char* name;
  // True when the first row in the file is the southernmost one.
  bool rowsFromSouth;
  // True when the first cell of each stored row is the easternmost one.
  bool columnsFromEast;
};

// 4 x 3 cells of 30 m, north-west corner (1000, 5000), a distinct value in each cell as seen
// north-up; the cell of value 7 is masked.
RasterPlan storedAs(const StoredGeography& order) {
  constexpr int kColumns = 4;
  constexpr int kRows = 3;
  RasterPlan plan;
  plan.columns = kColumns;
  plan.rows = kRows;
  plan.type = GDT_Byte;
  for (int storedRow = 0; storedRow < kRows; ++storedRow) {
    for (int storedColumn = 0; storedColumn < kColumns; ++storedColumn) {
      // Turns the position in the file into the position seen north-up. Stored from the south, row
      // 0 of the file is row 2 of the map, so the file begins with 1 + 2 * 4 + 0 = 9.
      const int row = order.rowsFromSouth ? kRows - 1 - storedRow : storedRow;
      const int column = order.columnsFromEast ? kColumns - 1 - storedColumn : storedColumn;
      const int value = 1 + row * kColumns + column;
      plan.values.push_back(value);
      // The mask is pushed in the same stored order as the values, so it has to be turned round
      // with them on reading. 0 masks a cell, 255 keeps it.
      plan.mask.push_back(value == 7 ? 0 : 255);
    }
  }
  // The origin is the outer corner of the first stored cell, so it moves when an order is
  // reversed, and the step changes sign: 1000 + 4 * 30 = 1120 in the east, 5000 - 3 * 30 = 4910 in
  // the south.
  plan.geoTransform = std::array<double, 6>{order.columnsFromEast ? 1120.0 : 1000.0,
                                            order.columnsFromEast ? -30.0 : 30.0,
                                            0,
                                            order.rowsFromSouth ? 4910.0 : 5000.0,
                                            0,
                                            order.rowsFromSouth ? 30.0 : -30.0};
  plan.epsg = 28992;
  return plan;
}

TEST(RasterBand, ReadsEveryStoredOrderNorthUpAndWestToEast) {
  const StoredGeography orders[] = {
      {"north-up", false, false},
      {"south-up", true, false},
      {"mirrored east-west", false, true},
      {"south-up and mirrored", true, true},
  };
  for (const StoredGeography& order : orders) {
    SCOPED_TRACE(order.name);
    ScratchFolder folder;
    writeRaster(folder / "map.tif", storedAs(order));
    const RasterBand band(folder / "map.tif");
    // The description gives the geotransform of the cells as they are read, not the one stored: it
    // is the same for all four files.
    EXPECT_EQ(band.description().geoTransform,
              (std::array<double, 6>{1000, 30, 0, 5000, 0, -30}));
    const std::optional<CellSize> size = band.cellSize();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 30);
    EXPECT_EQ(size->height, 30);

    const RasterCells whole = band.read(band.wholeRaster());
    EXPECT_EQ(whole.values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The masked cell keeps its value 7 in values; hasData alone tells that it does not count.
    EXPECT_EQ(whole.hasData, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
    // A window names its cells north-up too.
    const RasterCells window = band.read(RasterWindow{1, 1, 3, 2});
    EXPECT_EQ(window.values, (std::vector<double>{6, 7, 8, 10, 11, 12}));
    EXPECT_EQ(window.hasData, (std::vector<uint8_t>{1, 0, 1, 1, 1, 1}));
    // The south-west cell. In the south-up file it is the very first cell stored, so a window
    // applied to the stored rows would give 1 instead of 9.
    const RasterCells corner = band.read(RasterWindow{0, 2, 1, 1});
    EXPECT_EQ(corner.values, (std::vector<double>{9}));
  }
}

TEST(RasterBand, RefusesRotatedRastersAndCellsThatAreNotSquare) {
  struct Case {
    std::array<double, 6> transform;
    std::string message;  // after the raster's quoted name
  };
  // The two rotation terms are tried one at a time, since either alone turns the raster. The last
  // case has both steps reversed in sign: the sizes are compared and reported without it, as 30 by
  // 40.
  const Case cases[] = {
      {{1000, 30, 5, 5000, 0, -30},
       " is a rotated raster; warp it north-up first (gdalwarp) and count that"},
      {{1000, 30, 0, 5000, -5, -30},
       " is a rotated raster; warp it north-up first (gdalwarp) and count that"},
      {{1000, 30, 0, 5000, 0, -20},
       " are not square (30.000000 by 20.000000); resample it to square cells first "
       "(gdalwarp -tr) and count that"},
      {{1000, -30, 0, 5000, 0, 40},
       " are not square (30.000000 by 40.000000); resample it to square cells first "
       "(gdalwarp -tr) and count that"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    RasterPlan plan = smallRaster();
    plan.geoTransform = c.transform;
    writeRaster(folder / "map.tif", plan);
    const std::string name = "'" + (folder / "map.tif").string() + "'";
    try {
      (void)RasterBand(folder / "map.tif");
      ADD_FAILURE() << c.message << ": opened";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::rasterUnreadable);
      // The raster's name opens the message about rotation but stands inside the one about cell
      // shape, so the start of the text decides how the two are joined.
      const std::string expected =
          c.message.starts_with(" are") ? "the cells of " + name + c.message : name + c.message;
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
}

}  // namespace
}  // namespace vesculan
