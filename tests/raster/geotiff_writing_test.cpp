/*
 * Writes small rasters with writeGeoTiff and opens the files again through RasterBand, so the
 * writer is judged by what the reader gets back. The first test covers two integer bands with a
 * geotransform and a no-data value, then one float band with neither. The others expect an Error
 * when the disk is too small, the folder is missing or the cells are too few for the size.
 */
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"
#include "support/small_file_system.hpp"
#include "vesculan/error.hpp"
#include "vesculan/raster.hpp"

namespace vesculan {
namespace {

TEST(GeoTiffWriting, ReadsBackBandsGeoreferenceAndNoData) {
  const testing::ScratchFolder scratch;
  std::vector<int32_t> cells(2 * 3 * 4);
  // The values cycle through 0 to 4, so the no-data value 0 occurs in both bands, and the bands
  // differ: band 1 starts with 0, band 2 with 12 % 5 = 2.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int32_t>(i % 5);
  RasterGeoreference where;
  where.geoTransform = std::array<double, 6>{1000, 10, 0, 2000, 0, -10};
  writeGeoTiff(scratch / "cells.tif", 4, 3, 2, cells, where, 0);
  for (int band = 1; band <= 2; ++band) {
    const RasterBand raster(scratch / "cells.tif", band);
    EXPECT_EQ(raster.columns(), 4);
    EXPECT_EQ(raster.rows(), 3);
    EXPECT_EQ(raster.noDataValue(), 0.0);
    EXPECT_EQ(raster.description().geoTransform, where.geoTransform);
    const RasterCells read = raster.read(raster.wholeRaster());
    for (size_t i = 0; i < 12; ++i) {
      const int32_t expected = cells[(band - 1) * 12 + i];
      EXPECT_EQ(read.hasData[i], expected != 0) << i;
      if (expected != 0) EXPECT_EQ(read.values[i], expected) << i;
    }
  }
  const std::vector<float> shares = {0.25f, 0.5f};
  writeGeoTiff(scratch / "shares.tif", 2, 1, 1, shares, {});
  const RasterBand raster(scratch / "shares.tif");
  EXPECT_FALSE(raster.description().geoTransform.has_value());
  EXPECT_EQ(raster.read(raster.wholeRaster()).values, (std::vector<double>{0.25, 0.5}));
}

TEST(GeoTiffWriting, AFullDiskFailsNamingTheFile) {
  testing::SmallFileSystem disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  std::mt19937 random(3);
  std::uniform_real_distribution<float> share(0, 1);
  // 40 000 floats take 160 000 bytes against a disk of 65 536; random values keep compression from
  // making them fit.
  std::vector<float> values(4 * 100 * 100);
  for (float& value : values) value = share(random);
  const auto path = disk.folder() / "frequencies.tif";
  try {
    writeGeoTiff(path, 100, 100, 4, values, {});
    ADD_FAILURE() << "a raster larger than the disk was written";
  } catch (const Error& error) {
    EXPECT_TRUE(error.code() == ErrorCode::diskFull || error.code() == ErrorCode::writeDenied)
        << error.what();
    EXPECT_EQ(error.fileName(), path.string());
  }
}

TEST(GeoTiffWriting, AMissingFolderFails) {
  const testing::ScratchFolder scratch;
  const std::vector<int32_t> cells = {1};
  EXPECT_THROW(writeGeoTiff(scratch / "missing" / "cells.tif", 1, 1, 1, cells, {}), Error);
  EXPECT_THROW(writeGeoTiff(scratch / "cells.tif", 2, 1, 1, cells, {}), Error);
}

}  // namespace
}  // namespace vesculan
