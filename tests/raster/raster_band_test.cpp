// One band of a raster written here through GDAL, read back by windows: its description,
// its no-data marks of every kind, its category names, and the refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  plan.categoryNames.assign(121, "");
  plan.categoryNames[20] = "Open water";
  plan.geoTransform = std::array<double, 6>{1000, 30, 0, 5000, 0, -30};
  plan.epsg = 28992;
  return plan;
}

TEST(RasterBand, DescribesTheBandAndReadsAWindowWithEveryKindOfNoData) {
  ScratchFolder folder;
  writeRaster(folder / "small.tif", smallRaster());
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
  EXPECT_FALSE(size->rotated);
  EXPECT_EQ(band.categoryName(20), "Open water");
  EXPECT_EQ(band.categoryName(30), "");

  const RasterCells cells = band.read(RasterWindow{1, 1, 3, 2});
  EXPECT_EQ(cells.values[0], 60);
  // 70 is a further no-data value, 255 the band's own.
  EXPECT_EQ(cells.hasData, (std::vector<uint8_t>{1, 0, 1, 1, 1, 0}));
  const Grid grid = classGrid(cells, ClassMapping(tallyValues(cells).values));
  EXPECT_EQ(std::vector<int32_t>(grid.cells().begin(), grid.cells().end()),
            (std::vector<int32_t>{1, -9999, 2, 3, 4, -9999}));
}

TEST(RasterBand, RefusesWhatItCannotOpenOrRead) {
  ScratchFolder folder;
  writeRaster(folder / "small.tif", smallRaster());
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

}  // namespace
}  // namespace vesculan
