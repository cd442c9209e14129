/*
 * Tests the writers for the sample file and the legend, the naming of the legend and the cell size
 * text, without running the tool. Grids and raster descriptions are built by hand, and the output
 * is collected in memory through a byte sink.
 */
#include <gtest/gtest.h>

#include "byte_sink.hpp"
#include "import_summary.hpp"
#include "legend_writer.hpp"
#include "model/limits.hpp"
#include "sample_file_writer.hpp"

namespace vesculan::import {
namespace {

ClassifiedGrid landCoverGrid() {
  ClassifiedGrid grid;
  grid.columnCount = 3;
  grid.rowCount = 2;
  grid.codes = {1, 2, kNoDataCode, 3, 3, 1};
  grid.mapping = MappingKind::Renumbered;
  grid.lastClass = 3;
  // Each entry holds the code, the raster value and the cell count. The counts 2, 1 and 2 and the
  // one no-data cell add up to the six cells.
  grid.classes = {{1, 11, 2}, {2, 21, 1}, {3, 41, 2}};
  grid.noDataCellCount = 1;
  return grid;
}

TEST(WriteSampleFile, WritesSizeClassRangeAndRowsFromTheTop) {
  StringSink sink;
  writeSampleFile(landCoverGrid(), sink);
  EXPECT_EQ(sink.bytes(), "3 2\n1 3\n1 2 -9999\n3 3 1\n");
}

TEST(WriteSampleFile, HandsLargeGridsOverInChunksWithoutLosingBytes) {
  ClassifiedGrid grid;
  grid.columnCount = 3000;
  grid.rowCount = 40;
  grid.lastClass = 35;
  for (int32_t index = 0; index < grid.columnCount * grid.rowCount; ++index) {
    // Every seventh cell is no-data, and the others run through codes up to 35: index 1 gives 2,
    // index 34 gives 35.
    grid.codes.push_back(index % 7 == 0 ? kNoDataCode : index % 35 + 1);
  }
  struct CountingSink : ByteSink {
    std::string bytes;
    int writes = 0;
    void write(std::string_view chunk) override {
      // Copies the chunk, because a string_view does not own its characters and the writer may
      // reuse them after the call.
      bytes.append(chunk);
      ++writes;
    }
  } sink;
  writeSampleFile(grid, sink);
  // Without a second write, the test would not show that chunks join without loss.
  EXPECT_GT(sink.writes, 1);
  std::string expected = "3000 40\n1 35\n";
  for (int32_t row = 0; row < grid.rowCount; ++row) {
    for (int32_t column = 0; column < grid.columnCount; ++column) {
      if (column > 0) expected += ' ';
      expected += std::to_string(grid.code(column, row));
    }
    expected += '\n';
  }
  EXPECT_EQ(sink.bytes, expected);
}

TEST(WriteLegend, QuotesNamesAndCountsCells) {
  StringSink sink;
  // Names are matched to classes by position, and an empty name is still written as a pair of
  // quotes.
  writeLegend(landCoverGrid(), {"Open \"deep\" water", "", "Forest, mixed"}, sink);
  EXPECT_EQ(sink.bytes(),
            "code,raster_value,category_name,cell_count\n"
            "1,11,\"Open \"\"deep\"\" water\",2\n"
            "2,21,\"\",1\n"
            "3,41,\"Forest, mixed\",2\n");
}

TEST(LegendPathFor, ReplacesTheExtensionBesideTheSampleFile) {
  EXPECT_EQ(legendPathFor("sampledata.txt"), "sampledata.legend.csv");
  // Only the last extension is replaced, so ".grid" stays, and so does the folder.
  EXPECT_EQ(legendPathFor("maps/soil.grid.txt"), "maps/soil.grid.legend.csv");
  EXPECT_EQ(legendPathFor("grid"), "grid.legend.csv");
}

RasterDescription describedRaster(CoordinateUnitKind unitKind, std::string unitName,
                                  double unitInMetres, std::array<double, 6> transform) {
  RasterDescription raster;
  raster.columns = 100;
  raster.rows = 100;
  raster.geoTransform = transform;
  raster.unitKind = unitKind;
  raster.unitName = std::move(unitName);
  raster.unitInMetres = unitInMetres;
  return raster;
}

TEST(DescribeCellSize, GivesTheSizeInMetresWhateverTheUnit) {
  // The centre lies 50 rows below the top, so the degree case, whose top edge is 50 cells above
  // latitude 60, is measured at exactly 60.
  const RasterWindow window{0, 0, 100, 100};
  EXPECT_EQ(describeCellSize(describedRaster(CoordinateUnitKind::linear, "metre", 1,
                                             {0, 30.709, 0, 0, 0, -30.709}),
                             window),
            "30.709 x 30.709 metre");
  // One foot is about 0.3048006 m, so 100 feet give 30.4801 m after rounding.
  EXPECT_EQ(describeCellSize(describedRaster(CoordinateUnitKind::linear, "US survey foot",
                                             0.3048006096012192, {0, 100, 0, 0, 0, -100}),
                             window),
            "100 x 100 US survey foot (30.4801 x 30.4801 m)");
  // 1/1200 degree cells whose window is centred on latitude 60: half as wide as tall.
  EXPECT_EQ(describeCellSize(describedRaster(CoordinateUnitKind::angular, "degree", 0,
                                             {10, 1.0 / 1200, 0, 60 + 50.0 / 1200, 0,
                                              -1.0 / 1200}),
                             window),
            "0.0008333333333333334 x 0.0008333333333333334 degree (about 46.3 x 92.7 m at "
            "latitude 60.0000)");
  EXPECT_EQ(describeCellSize(describedRaster(CoordinateUnitKind::none, "", 0,
                                             {0, 2, 0, 0, 0, -1}),
                             window),
            "2 x 1 (the raster names no coordinate system, so the unit is unknown); the cells "
            "are not square, but the transiogram lags count both sides as one cell width");
  // Without a transform there is no size to give, not even one without a unit.
  RasterDescription bare;
  EXPECT_EQ(describeCellSize(bare, window), "unknown (the raster has no georeferencing)");
}

}  // namespace
}  // namespace vesculan::import
