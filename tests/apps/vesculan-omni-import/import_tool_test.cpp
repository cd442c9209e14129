// The built tool on rasters written here through GDAL: what it writes and what it says.

#include <gtest/gtest.h>

#include "import_arguments.hpp"
#include "import_tool_run.hpp"
#include "raster_fixture.hpp"

namespace vesculan::import {
namespace {

using testing::parseSampleFile;
using testing::RasterPlan;
using testing::runImportTool;
using testing::SampleFile;
using testing::writeRaster;
using vesculan::testing::ProgramResult;
using vesculan::testing::readFileBytes;
using vesculan::testing::ScratchFolder;

// Runs the built import tool on rasters written for each test and compares the sample file, the
// legend and the printed summary with exact expected texts. The round-trip tests turn the Meuse
// soil example into a GeoTIFF, import it and expect the original bytes back, once with codes kept
// and once with codes renumbered. Smaller grids check category names, no-data handling, windows
// and band choice. The rule behind most expected values is that raster values within 1 to 35 are
// kept as codes, while one value outside that range makes the tool number all of them from 1 in
// rising order.
const std::string kMeuseSoilPath = std::string(VESCULAN_SOURCE_DIR) + "/examples/meuse_soil.txt";

// The sample file as a raster: the given no-data value in place of -9999, offset added to
// every code.
RasterPlan rasterOfSampleFile(const SampleFile& sample, GDALDataType type, double noData,
                              double offset) {
  RasterPlan plan;
  plan.columns = sample.columns;
  plan.rows = sample.rows;
  plan.type = type;
  // With an offset of 100, code 1 becomes 101, while a -9999 cell becomes the plain no-data value
  // without the offset.
  for (int code : sample.cells) plan.values.push_back(code == -9999 ? noData : code + offset);
  plan.noData = noData;
  // The top left corner, then cells 40 units wide and high; the negative last number makes y fall
  // from row to row, so the first row is the northern one.
  plan.geoTransform = std::array<double, 6>{178440, 40, 0, 333760, 0, -40};
  // The coordinate system supplies the unit, so the summary can say metre and name the projection.
  plan.epsg = 28992;
  return plan;
}

// Stops at the first differing cell, as one shifted row could otherwise report thousands of
// failures. The place is counted from 1: in a grid of 78 columns, index 78 is column 1 of row 2.
// An ASSERT here leaves only this function, and the calling test goes on.
void expectSameCells(const SampleFile& imported, const SampleFile& original) {
  EXPECT_EQ(imported.columns, original.columns);
  EXPECT_EQ(imported.rows, original.rows);
  EXPECT_EQ(imported.firstClass, original.firstClass);
  EXPECT_EQ(imported.lastClass, original.lastClass);
  // Must stop on a difference, because the loop reads both vectors up to the original's size.
  ASSERT_EQ(imported.cells.size(), original.cells.size());
  for (size_t index = 0; index < original.cells.size(); ++index) {
    ASSERT_EQ(imported.cells[index], original.cells[index])
        << "column " << index % original.columns + 1 << ", row " << index / original.columns + 1;
  }
}

// A printf format whose only placeholder takes the mapping line. The counts agree with the legends
// below: 1665 + 1084 + 354 = 3103 cells with a class, and 78 x 104 = 8112 cells less 3103 leaves
// 5009 without data.
const char kMeuseSummaryTail[] =
    "Grid: 78 columns x 104 rows, top row first\n"
    "%s"
    "Classes: 3 (class range 1 to 3)\n"
    "No-data cells: 5009 of 8112\n"
    "Cell size: 40 x 40 metre\n"
    "Projection: Amersfoort / RD New (EPSG:28992)\n"
    "Wrote sampledata.txt and sampledata.legend.csv\n";

// The mapping has to end with its own newline, since the format adds none after it. The finished
// text must stay below 1024 bytes, or snprintf cuts it off.
std::string meuseSummary(const std::string& mapping) {
  char text[1024];
  std::snprintf(text, sizeof text, kMeuseSummaryTail, mapping.c_str());
  return "Raster: 'meuse_soil.tif' (GTiff), 78 x 104 cells, band 1\n"
         "Window: the whole raster\n" +
         std::string(text);
}

// A paletted byte raster with category names, as a GIS exports a soil map.
TEST(ImportTool, RoundTripsTheMeuseSoilMapThroughAPalettedGeoTiff) {
  const std::string original = readFileBytes(kMeuseSoilPath);
  const SampleFile sample = parseSampleFile(original);
  ScratchFolder folder;
  RasterPlan plan = rasterOfSampleFile(sample, GDT_Byte, 255, 0);
  plan.colourTable = true;
  // The position in the list is the raster value, so the empty first entry belongs to value 0,
  // which no cell holds.
  plan.categoryNames = {"", "Rd10A", "Rd90C/VII", "Bkd26/VII"};
  writeRaster(folder / "meuse_soil.tif", plan);

  const ProgramResult result = runImportTool(folder.path(), {"meuse_soil.tif"});
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 0);
  const std::string imported = folder.read("sampledata.txt");
  // Compared cell by cell before the whole text, so that a failure names the column and row.
  expectSameCells(parseSampleFile(imported), sample);
  EXPECT_EQ(imported, original);
  EXPECT_EQ(folder.read("sampledata.legend.csv"),
            "code,raster_value,category_name,cell_count\n"
            "1,1,\"Rd10A\",1665\n"
            "2,2,\"Rd90C/VII\",1084\n"
            "3,3,\"Bkd26/VII\",354\n");
  EXPECT_EQ(result.standardOutput,
            meuseSummary("Mapping: raster values kept as class codes (they all lie in 1 to 35)\n"));
  // GDAL keeps the category names of a GeoTIFF in the .aux.xml file beside it. The full list also
  // shows that the tool leaves no temporary file.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"meuse_soil.tif", "meuse_soil.tif.aux.xml",
                                                        "sampledata.legend.csv",
                                                        "sampledata.txt"}));
}

// Codes 101 to 103 in a signed 16-bit raster whose no-data value is -9999 itself.
TEST(ImportTool, RoundTripsTheMeuseSoilMapThroughRenumbering) {
  const std::string original = readFileBytes(kMeuseSoilPath);
  const SampleFile sample = parseSampleFile(original);
  ScratchFolder folder;
  // The values 101 to 103 lie above 35, so the tool must renumber them, and their rising order
  // gives back the codes 1 to 3 and with them the original bytes.
  writeRaster(folder / "meuse_soil.tif", rasterOfSampleFile(sample, GDT_Int16, -9999, 100));

  const ProgramResult result = runImportTool(folder.path(), {"meuse_soil.tif"});
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(folder.read("sampledata.txt"), original);
  EXPECT_EQ(folder.read("sampledata.legend.csv"),
            "code,raster_value,category_name,cell_count\n"
            "1,101,\"\",1665\n"
            "2,102,\"\",1084\n"
            "3,103,\"\",354\n");
  EXPECT_EQ(result.standardOutput,
            meuseSummary("Mapping: 3 distinct raster values numbered 1 to 3 in rising order: "
                         "101 -> 1, 102 -> 2, 103 -> 3\n"));
}

// A byte raster that declares no no-data value, its empty cells holding 255: --nodata tells.
TEST(ImportTool, TakesAFurtherNoDataValueFromTheCommandLine) {
  const std::string original = readFileBytes(kMeuseSoilPath);
  const SampleFile sample = parseSampleFile(original);
  ScratchFolder folder;
  RasterPlan plan = rasterOfSampleFile(sample, GDT_Byte, 255, 0);
  // Removes only the declaration: the empty cells still hold 255, and nothing in the file says
  // that they are empty.
  plan.noData.reset();
  writeRaster(folder / "meuse_soil.tif", plan);

  // Without the option 255 is a class of its own.
  ProgramResult result = runImportTool(folder.path(), {"meuse_soil.tif"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  // The values are now 1, 2, 3 and 255. As 255 is above 35, all four are renumbered and 255
  // becomes the fourth class.
  EXPECT_NE(result.standardOutput.find("255 -> 4"), std::string::npos) << result.standardOutput;

  // The second set covers the form with an equals sign, a list with commas, a decimal spelling of
  // 255, the option given twice, and a value that starts with a dash. No cell holds 200 or -1, so
  // both sets must give the same result.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"meuse_soil.tif", "--nodata", "255"},
        std::vector<std::string>{"--nodata=200,255.0", "meuse_soil.tif", "--nodata", "-1"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    result = runImportTool(folder.path(), arguments);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("sampledata.txt"), original);
    EXPECT_EQ(result.standardOutput,
              meuseSummary("Mapping: raster values kept as class codes (they all lie in 1 to 35)\n"));
  }
}

// The value 41 alone is above 35, yet 11 and 21 are renumbered with it, so codes and raster values
// never mix in one file.
TEST(ImportTool, RenumbersLandCoverCodesAndNamesThemFromTheAttributeTable) {
  ScratchFolder folder;
  RasterPlan plan;
  plan.columns = 4;
  plan.rows = 3;
  plan.type = GDT_Byte;
  plan.values = {11, 11, 21, 255,  //
                 41, 21, 255, 11,  //
                 41, 41, 21, 11};
  plan.noData = 255;
  // Names are found by raster value and not by position. The name of 255 must not reach the
  // legend, because that value is no-data. The comma and the quotes in the other names test the
  // quoting, where each inner quote is doubled.
  plan.attributeTable = {{11, "Open water"},
                         {21, "Developed, open space"},
                         {41, "Deciduous \"broadleaf\" forest"},
                         {255, "Unclassified"}};
  plan.geoTransform = std::array<double, 6>{-2361915, 30, 0, 3177735, 0, -30};
  plan.epsg = 5070;
  writeRaster(folder / "land cover.tif", plan);

  const ProgramResult result = runImportTool(folder.path(), {"land cover.tif"});
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(folder.read("sampledata.txt"),
            "4 3\n"
            "1 3\n"
            "1 1 2 -9999\n"
            "3 2 -9999 1\n"
            "3 3 2 1\n");
  EXPECT_EQ(folder.read("sampledata.legend.csv"),
            "code,raster_value,category_name,cell_count\n"
            "1,11,\"Open water\",4\n"
            "2,21,\"Developed, open space\",3\n"
            "3,41,\"Deciduous \"\"broadleaf\"\" forest\",3\n");
  EXPECT_EQ(result.standardOutput,
            "Raster: 'land cover.tif' (GTiff), 4 x 3 cells, band 1\n"
            "Window: the whole raster\n"
            "Grid: 4 columns x 3 rows, top row first\n"
            "Mapping: 3 distinct raster values numbered 1 to 3 in rising order: "
            "11 -> 1, 21 -> 2, 41 -> 3\n"
            "Classes: 3 (class range 1 to 3)\n"
            "No-data cells: 2 of 12\n"
            "Cell size: 30 x 30 metre\n"
            "Projection: NAD83 / Conus Albers (EPSG:5070)\n"
            "Wrote sampledata.txt and sampledata.legend.csv\n");
}

// Real values 0 and -9999 are classes like any other; only the no-data value and the mask
// make -9999.
TEST(ImportTool, KeepsNoDataApartFromValuesThatLookLikeIt) {
  struct Case {
    const char* name;
    RasterPlan plan;
    std::string sample;
  };
  RasterPlan zeroes;
  zeroes.columns = 3;
  zeroes.rows = 2;
  zeroes.type = GDT_Int16;
  // Sorted, the classes are -9999, 0 and 5, which get the codes 1, 2 and 3. The first row becomes
  // 2 1 3; in the second, 255 turns into the -9999 that marks no data.
  zeroes.values = {0, -9999, 5, 255, 0, 5};
  zeroes.noData = 255;

  RasterPlan masked;
  masked.columns = 3;
  masked.rows = 2;
  masked.type = GDT_Byte;
  masked.values = {1, 2, 3, 3, 2, 1};
  // A mask of 0 hides a cell whatever its value. The hidden cells hold 2 and 1, but both values
  // also occur in visible cells, so the class range stays 1 to 3.
  masked.mask = {255, 0, 255, 255, 255, 0};

  RasterPlan notANumber;
  notANumber.columns = 2;
  notANumber.rows = 2;
  notANumber.type = GDT_Float32;
  notANumber.values = {4, std::nan(""), 2, 4};
  // NaN is unequal to itself, so a plain comparison with the no-data value would never match it.
  notANumber.noData = std::nan("");

  RasterPlan noNoData;  // no no-data value: 0 is a class
  noNoData.columns = 2;
  noNoData.rows = 1;
  noNoData.type = GDT_Byte;
  // 0 lies below the range of codes, so both values are renumbered: 0 becomes 1 and 1 becomes 2.
  noNoData.values = {0, 1};

  const Case cases[] = {
      {"zeroes.tif", zeroes, "3 2\n1 3\n2 1 3\n-9999 2 3\n"},
      {"masked.tif", masked, "3 2\n1 3\n1 -9999 3\n3 2 -9999\n"},
      {"not_a_number.tif", notANumber, "2 2\n1 4\n4 -9999\n2 4\n"},
      {"no_no_data.tif", noNoData, "2 1\n1 2\n1 2\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    writeRaster(folder / c.name, c.plan);
    const ProgramResult result = runImportTool(folder.path(), {c.name});
    EXPECT_EQ(result.standardError, "") << c.name;
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(folder.read("sampledata.txt"), c.sample) << c.name;
  }
}

// Numbers the cells from 1, row by row from the top, so that a cell's value tells its place: at
// column c and row r, counted from 0, it is r * columns + c + 1. The cells are bytes, so the grid
// may have at most 255 of them.
RasterPlan numberedCells(int columns, int rows) {
  RasterPlan plan;
  plan.columns = columns;
  plan.rows = rows;
  plan.type = GDT_Byte;
  for (int cell = 1; cell <= columns * rows; ++cell) plan.values.push_back(cell);
  plan.geoTransform = std::array<double, 6>{1000, 25, 0, 5000, 0, -25};
  return plan;
}

TEST(ImportTool, WritesTheTopRowFirstForANonSquareRasterAndAWindow) {
  ScratchFolder folder;
  writeRaster(folder / "wide.tif", numberedCells(5, 3));
  folder.write("sampledata.txt", "3 1\n1 1\n1 1 1\n");  // replaced

  ProgramResult result = runImportTool(folder.path(), {"wide.tif"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(folder.read("sampledata.txt"),
            "5 3\n1 15\n1 2 3 4 5\n6 7 8 9 10\n11 12 13 14 15\n");

  // The window starts at column 1, row 1 and is 3 wide and 2 high. Its first cell holds 1 * 5 + 1
  // + 1 = 7, so the rows are 7 8 9 and 12 13 14.
  result = runImportTool(folder.path(),
                         {"wide.tif", "--window", "1,1,3,2", "--output", "part.txt"});
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(folder.read("part.txt"), "3 2\n1 14\n7 8 9\n12 13 14\n");
  EXPECT_EQ(folder.read("part.legend.csv"),
            "code,raster_value,category_name,cell_count\n"
            "7,7,\"\",1\n8,8,\"\",1\n9,9,\"\",1\n12,12,\"\",1\n13,13,\"\",1\n14,14,\"\",1\n");
  // Kept codes leave gaps: the range runs from 1 to the highest code, 14, but only six codes
  // occur, and the summary gives both numbers.
  EXPECT_EQ(result.standardOutput,
            "Raster: 'wide.tif' (GTiff), 5 x 3 cells, band 1\n"
            "Window: columns 1 to 3, rows 1 to 2 of the raster (counted from 0)\n"
            "Grid: 3 columns x 2 rows, top row first\n"
            "Mapping: raster values kept as class codes (they all lie in 1 to 35)\n"
            "Classes: 6 present in the class range 1 to 14\n"
            "No-data cells: 0 of 6\n"
            "Cell size: 25 x 25 (the raster names no coordinate system, so the unit is "
            "unknown)\n"
            "Projection: none given\n"
            "Wrote part.txt and part.legend.csv\n");
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"part.legend.csv", "part.txt", "sampledata.legend.csv",
                                      "sampledata.txt", "wide.tif"}));
}

TEST(ImportTool, ReadsTheBandAskedFor) {
  ScratchFolder folder;
  RasterPlan plan = numberedCells(2, 2);
  plan.bandCount = 2;
  // Added to the cells of the second band, which therefore holds 5 to 8 while the first holds 1 to
  // 4; reading the wrong band would show in the sample file.
  plan.bandOffset = 4;
  writeRaster(folder / "two.tif", plan);
  const ProgramResult result = runImportTool(folder.path(), {"--band", "2", "two.tif"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput.substr(0, result.standardOutput.find('\n')),
            "Raster: 'two.tif' (GTiff), 2 x 2 cells, band 2");
  EXPECT_EQ(folder.read("sampledata.txt"), "2 2\n1 8\n5 6\n7 8\n");
}

TEST(ImportTool, PrintsItsHelpAndVersion) {
  ScratchFolder folder;
  ProgramResult result = runImportTool(folder.path(), {"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, importHelpText());
  EXPECT_EQ(result.standardError, "");
  result = runImportTool(folder.path(), {"--version"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "vesculan-omni-import " VESCULAN_EXPECTED_VERSION "\n");
  EXPECT_EQ(result.standardError, "");
  // Both options have to work without a raster and without writing anything.
  EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
}  // namespace vesculan::import
