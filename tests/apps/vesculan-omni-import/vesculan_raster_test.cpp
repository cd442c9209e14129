// vesculan on GIS rasters: a GeoTIFF of land-cover codes written here through GDAL is
// counted as the import tool and the console program would count it, with its category
// names and cell size; rasters it cannot count are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "import_tool_run.hpp"
#include "raster_fixture.hpp"
#include "support/program_run.hpp"

namespace vesculan::import::testing {
namespace {

using vesculan::testing::ProgramResult;
using vesculan::testing::readFileBytes;
using vesculan::testing::runProgram;
using vesculan::testing::runVesculanOmni;
using vesculan::testing::ScratchFolder;

// The scratch folder is the working directory, so tests pass bare file names and the messages they
// compare carry no temporary path. Standard input is empty.
ProgramResult runVesculan(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(VESCULAN_BINARY, arguments, folder.path(), "");
}

// Land cover of 30 m cells: codes 11, 21 and 41 in patches, 255 for no data.
RasterPlan landCover() {
  RasterPlan plan;
  plan.columns = 37;
  plan.rows = 23;
  plan.type = GDT_Byte;
  // The seed is fixed, but the standard leaves the distribution's algorithm to the library, so the
  // cells may differ between platforms. Tests therefore compare runs with each other instead of
  // with stored counts.
  std::mt19937 generator(17);
  std::uniform_int_distribution<int> pick(0, 9);
  const double codes[] = {11, 21, 41};
  double current = 11;
  for (int cell = 0; cell < plan.columns * plan.rows; ++cell) {
    const int roll = pick(generator);
    // Rolls 0 to 2 start a patch of code 11, 21 or 41, and rolls 3 to 8 continue the current one.
    // A 9 writes no data without touching current, so the patch resumes after the gap.
    if (roll < 3) current = codes[roll];
    plan.values.push_back(roll == 9 ? 255 : current);
  }
  plan.noData = 255;
  // Names are looked up by cell value, so the list spans all 256 byte values and stays empty
  // except at the three codes. The comma and quotes in the second name exercise escaping.
  plan.categoryNames.assign(256, "");
  plan.categoryNames[11] = "Open water";
  plan.categoryNames[21] = "Developed, \"open\" space";
  plan.categoryNames[41] = "Deciduous forest";
  // The order is x origin, x step per column, x step per row, then the same for y. The negative
  // last step makes rows run southwards, and EPSG 5070 is in metres, which gives the unit the
  // tests look for.
  plan.geoTransform = std::array<double, 6>{-2361915, 30, 0, 3177735, 0, -30};
  plan.epsg = 5070;
  return plan;
}

// A final newline adds no empty entry, so the size of the result is the number of text lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

TEST(VesculanRaster, CountsAGeoTiffAsTheImportToolAndTheConsoleProgramWould) {
  ScratchFolder folder;
  writeRaster(folder / "land.tif", landCover());
  // Both files are read before the run, so that any rewriting by the program shows up in the
  // comparison afterwards.
  const std::string raster = readFileBytes(folder / "land.tif");
  const std::string auxiliary = readFileBytes(folder / "land.tif.aux.xml");
  const ProgramResult result = runVesculan(folder, {"transiograms", "land.tif", "--legacy-files"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.standardOutput.substr(0, result.standardOutput.find('\n')),
            "Grid:        37 x 23 cells of 30 metre (GTiff)");
  // The raster and the file beside it that holds its category names stay as they were.
  EXPECT_EQ(readFileBytes(folder / "land.tif"), raster);
  EXPECT_EQ(readFileBytes(folder / "land.tif.aux.xml"), auxiliary);

  // The import tool's sample file of the same raster gives the console program the same
  // result file.
  ScratchFolder console;
  // The tools run in a folder of their own, so the raster is passed by its full path. The import
  // has to come first, since the console program counts the sample file it leaves there.
  ASSERT_EQ(runImportTool(console.path(), {(folder / "land.tif").string()}).exitStatus, 0);
  ASSERT_EQ(runVesculanOmni(console.path(), "1\n").exitStatus, 0);
  EXPECT_EQ(readFileBytes(folder / "land.tif.transiograms/VesculanOmni_1.txt"),
            console.read("VesculanOmni_1.txt"));

  // Cell values are numbered as consecutive classes in ascending order: 11, 21 and 41 become codes
  // 1, 2 and 3.
  const std::string summary = readFileBytes(folder / "land.tif.transiograms/summary.json");
  for (const char* expected :
       {"\"code\": 1,\n      \"value\": 11,\n      \"name\": \"Open water\"",
        "\"code\": 2,\n      \"value\": 21,\n      \"name\": \"Developed, \\\"open\\\" space\"",
        "\"code\": 3,\n      \"value\": 41,\n      \"name\": \"Deciduous forest\"",
        "\"columns\": 37", "\"rows\": 23", "\"cell_size\": 30", "\"unit\": \"metre\"",
        "\"lag_count\": 11,"}) {
    EXPECT_NE(summary.find(expected), std::string::npos) << expected << "\n" << summary;
  }
  // The distance column: the mean distance in cell widths times 30 m.
  const std::vector<std::string> table =
      lines(readFileBytes(folder / "land.tif.transiograms/transiograms.csv"));
  // One heading line, then 3 x 3 class pairs at 11 lags each: 100 lines.
  ASSERT_EQ(table.size(), 1u + 9 * 11);
  for (size_t index = 1; index < table.size(); ++index) {
    std::vector<std::string> fields;
    std::istringstream line(table[index]);
    // Splitting at bare commas ignores CSV quoting, so the indices below hold only while no quoted
    // comma comes before field 7.
    for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
    ASSERT_GE(fields.size(), 8u);
    // Field 6 is the distance in cell widths and field 7 the same in metres: 1.5 must be matched
    // by 45.
    EXPECT_NEAR(std::stod(fields[7]), 30 * std::stod(fields[6]), 1e-9) << table[index];
  }
  const std::string figure = readFileBytes(folder / "land.tif.transiograms/transiograms.svg");
  EXPECT_NE(figure.find("Open water"), std::string::npos);
}

// The land cover stored south-up, mirrored east-west, or both: the file's rows or the cells
// of each row reversed, and the geotransform's steps turned to match.
RasterPlan landCoverStored(bool rowsFromSouth, bool columnsFromEast) {
  const RasterPlan northUp = landCover();
  RasterPlan plan = northUp;
  std::array<double, 6> transform = *northUp.geoTransform;
  for (int row = 0; row < plan.rows; ++row) {
    for (int column = 0; column < plan.columns; ++column) {
      // With rows stored from the south, row 0 takes the cells of north-up row 22; with columns
      // stored from the east, column 0 takes those of column 36.
      const int fromRow = rowsFromSouth ? plan.rows - 1 - row : row;
      const int fromColumn = columnsFromEast ? plan.columns - 1 - column : column;
      plan.values[static_cast<size_t>(row * plan.columns + column)] =
          northUp.values[static_cast<size_t>(fromRow * plan.columns + fromColumn)];
    }
  }
  // The origin moves to the opposite edge while the step still has its old sign, and only then is
  // the step negated. Here x goes from -2361915 to -2361915 + 30 x 37 = -2360805, so each cell
  // keeps its place on the ground.
  if (columnsFromEast) {
    transform[0] += transform[1] * plan.columns;
    transform[1] = -transform[1];
  }
  // Likewise for y: 3177735 - 30 x 23 = 3177045, with a step of +30.
  if (rowsFromSouth) {
    transform[3] += transform[5] * plan.rows;
    transform[5] = -transform[5];
  }
  plan.geoTransform = transform;
  return plan;
}

TEST(VesculanRaster, CountsEveryStoredOrderAsTheNorthUpRaster) {
  const auto countedTable = [](const RasterPlan& plan) {
    ScratchFolder folder;
    writeRaster(folder / "land.tif", plan);
    // The window lies off centre, leaving 2 columns on the left but 5 on the right, and 3 rows
    // above but 5 below. Cutting it from the stored order instead of the north-up one would select
    // other cells.
    const ProgramResult result =
        runVesculan(folder, {"transiograms", "land.tif", "--directions", "0,90", "--window",
                             "2,3,30,15", "--output", "out", "--quiet"});
    // ASSERT_EQ cannot be used here, because it returns without a value and this lambda returns a
    // string.
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    return folder.read("out/transiograms.csv");
  };
  const std::string northUp = countedTable(landCover());
  // Without this, empty tables would agree with each other and the comparisons below would prove
  // nothing.
  ASSERT_FALSE(northUp.empty());
  struct Case {
    const char* name;
    bool rowsFromSouth;
    bool columnsFromEast;
  };
  const Case cases[] = {{"south-up", true, false},
                        {"mirrored east-west", false, true},
                        {"south-up and mirrored", true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(countedTable(landCoverStored(c.rowsFromSouth, c.columnsFromEast)), northUp)
        << c.name;
  }
}

// 255 classes and offsets up to 3000 take 17 TiB of counts, beyond any machine's budget:
// refused with the figures before the transiograms are counted, nothing written.
TEST(VesculanRaster, RefusesALagMapBeyondTheMemoryBudgetBeforeCounting) {
  ScratchFolder folder;
  RasterPlan plan;
  plan.columns = 16;
  plan.rows = 16;
  plan.type = GDT_Byte;
  // Each value from 0 to 255 occurs once; with 255 as no data, 255 classes remain.
  for (int cell = 0; cell < 256; ++cell) plan.values.push_back(cell);
  plan.noData = 255;
  writeRaster(folder / "many.tif", plan);
  const ProgramResult result = runVesculan(
      folder, {"transiograms", "many.tif", "--lag-map", "3000", "--output", "out", "--quiet"});
  EXPECT_EQ(result.exitStatus, 1);
  // The byte count equals 6001 x 6001 x 255 x 256 x 8, where 6001 is 2 x 3000 + 1. Changing the
  // classes or the lag means working it out again.
  const std::string refusal =
      "vesculan: cannot count the lag map: the lag map of 255 classes and offsets up to 3000 "
      "needs at least 18806907402240 bytes (17515.30 GiB), beyond its memory budget of ";
  // The budget itself depends on the machine, so only the text before and after it is compared.
  EXPECT_EQ(result.standardError.substr(0, refusal.size()), refusal) << result.standardError;
  EXPECT_TRUE(result.standardError.ends_with("; give a smaller --lag-map\n"));
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_FALSE(folder.exists("out/transiograms.csv"));
}

TEST(VesculanRaster, TakesAWindowFromZeroAFurtherNoDataValueAndTheFormatGiven) {
  ScratchFolder folder;
  writeRaster(folder / "land.dat", landCover());  // a GeoTIFF under another name
  // The window is given as first column, first row, columns and rows, counted from zero. The 21 on
  // the command line joins the 255 that the file itself declares.
  const ProgramResult result =
      runVesculan(folder, {"transiograms", "land.dat", "--window", "0,3,10,8", "--nodata", "21",
                           "--format", "raster", "--output", "out"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  const std::string summary = folder.read("out/summary.json");
  EXPECT_NE(summary.find("\"columns\": 10"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"rows\": 8"), std::string::npos);
  // 21 is no data: two classes are left, 11 and 41.
  EXPECT_NE(summary.find("\"value\": 41"), std::string::npos);
  EXPECT_EQ(summary.find("\"value\": 21"), std::string::npos);
}

TEST(VesculanRaster, RefusesRastersItCannotCount) {
  struct Case {
    std::array<double, 6> transform;
    std::vector<std::string> options;
    std::string error;
  };
  // Each case has a single cause: a row step of 5 in x turns the grid, cells of 30 by 20 are not
  // square, window columns 30 to 39 pass the last column 36, and band 2 is asked of a one-band
  // raster.
  const Case cases[] = {
      {{0, 30, 5, 0, 0, -30},
       {},
       "vesculan: 'map.tif' is a rotated raster; warp it north-up first (gdalwarp) and count "
       "that\n"},
      {{0, 30, 0, 0, 0, -20},
       {},
       "vesculan: the cells of 'map.tif' are not square (30.000000 by 20.000000); resample it to "
       "square cells first (gdalwarp -tr) and count that\n"},
      {{0, 30, 0, 0, 0, -30},
       {"--window", "30,0,10,10"},
       "vesculan: --window 30,0,10,10 does not lie inside the raster of 37 x 23 cells (columns 0 "
       "to 36, rows 0 to 22)\n"},
      {{0, 30, 0, 0, 0, -30},
       {"--band", "2"},
       "vesculan: band 2 does not exist: raster 'map.tif' has 1 band\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    RasterPlan plan = landCover();
    plan.geoTransform = c.transform;
    writeRaster(folder / "map.tif", plan);
    // Listed after the raster is written, so the files beside it count as already present and a
    // refused run must add nothing, not even an empty result folder.
    const std::vector<std::string> before = folder.entries();
    std::vector<std::string> arguments = {"transiograms", "map.tif"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = runVesculan(folder, arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, c.error);
    EXPECT_EQ(folder.entries(), before);
  }
  ScratchFolder folder;
  // The text opens with a word instead of the integers of a sample file, and no --format is given,
  // so the refusal is about a raster and points to --format sample.
  folder.write("notes.txt", "soil map of 1998\n");
  const ProgramResult text = runVesculan(folder, {"transiograms", "notes.txt"});
  EXPECT_EQ(text.exitStatus, 1);
  EXPECT_EQ(text.standardError,
            "vesculan: cannot read raster 'notes.txt': not in a raster format GDAL can read; give "
            "--format sample if it is a sample file\n");
}

}  // namespace
}  // namespace vesculan::import::testing
