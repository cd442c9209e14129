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

}  // namespace
}  // namespace vesculan::import::testing
