// vesculan on a multi-band raster read as layers: band 1 the top layer, the cell size from
// the raster and the layer thickness from the command line, counted as the library counts
// the same voxels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster_fixture.hpp"
#include "support/program_run.hpp"
#include "vesculan/layered_grid.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan::import::testing {
namespace {

using vesculan::testing::ProgramResult;
using vesculan::testing::runProgram;
using vesculan::testing::ScratchFolder;

TEST(VesculanRasterLayers, BandsAreLayersFromTheTop) {
  RasterPlan plan;
  plan.columns = 5;
  plan.rows = 4;
  plan.type = GDT_Int16;
  plan.values = {1, 1, 2, 2, 1, 2, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 2, 2};
  plan.bandCount = 3;
  plan.bandOffset = 1;  // band b holds the values + b - 1: each layer its own
  plan.geoTransform = std::array<double, 6>{1000, 20, 0, 5000, 0, -20};
  ScratchFolder folder;
  writeRaster(folder / "layers.tif", plan);
  const ProgramResult result =
      runProgram(VESCULAN_BINARY,
                 {"transiograms", "layers.tif", "--layers", "3", "--layer-thickness", "0.5",
                  "--width", "0.5", "--max-lag", "100", "--directions", "vertical,horizontal",
                  "--quiet", "--output", "out"},
                 folder.path(), "");
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::vector<int32_t> cells;
  for (int band = 0; band < 3; ++band) {
    for (const double value : plan.values) cells.push_back(static_cast<int32_t>(value) + band);
  }
  SpacedEstimateOptions options;
  options.width = 0.5;
  options.maxLag = 100;
  options.spacing = {0.5, 20, 20};
  options.directions = {verticalDirection(22.5), horizontalDirection(22.5)};
  const Transiograms expected =
      estimateSpaced(LayeredGrid::fromCells(3, 4, 5, 4, cells), options);
  std::string table;
  writeTidyCsvTo(expected, std::nullopt, [&](std::string_view bytes) { table.append(bytes); });
  EXPECT_EQ(folder.read("out/transiograms.csv"), table);
}

// The summary of the layers: the raster's values behind the classes, its unit, the spacing
// and the distance unit; plot draws the folder again.
TEST(VesculanRasterLayers, SummaryGivesTheValuesUnitAndSpacing) {
  RasterPlan plan;
  plan.columns = 4;
  plan.rows = 3;
  plan.type = GDT_Int16;
  plan.values = {100, 200, 200, 100, 100, 100, 200, 200, 200, 100, 100, 200};
  plan.bandCount = 2;
  plan.geoTransform = std::array<double, 6>{1000, 20, 0, 5000, 0, -20};
  plan.epsg = 28992;
  ScratchFolder folder;
  writeRaster(folder / "layers.tif", plan);
  const ProgramResult result =
      runProgram(VESCULAN_BINARY,
                 {"transiograms", "layers.tif", "--layers", "2", "--layer-thickness", "0.5",
                  "--width", "0.5", "--max-lag", "60", "--directions", "vertical,horizontal",
                  "--fit", "markov", "--quiet", "--output", "out"},
                 folder.path(), "");
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  const std::string summary = folder.read("out/summary.json");
  for (const std::string fact :
       {"\"layers\": 2", "\"rows\": 3", "\"columns\": 4", "\"value\": 100",
        "\"value\": 200", "\"distance_unit\": \"map units\"",
        "\"spacing\": [\n    20,\n    20,\n    0.5\n  ]", "\"unit\": \"metre\"",
        "\"valid_cells\": 24"}) {
    EXPECT_NE(summary.find(fact), std::string::npos) << fact << " in " << summary;
  }
  const ProgramResult again =
      runProgram(VESCULAN_BINARY, {"plot", "out", "--output", "again.svg"}, folder.path(), "");
  ASSERT_EQ(again.exitStatus, 0) << again.standardError;
  EXPECT_EQ(folder.read("again.svg"), folder.read("out/transiograms.svg"));
}

}  // namespace
}  // namespace vesculan::import::testing
