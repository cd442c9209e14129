// The imported sample file in the console program: the same results as the original grid.

#include <gtest/gtest.h>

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
using vesculan::testing::runVesculanOmni;
using vesculan::testing::ScratchFolder;

// The result files of a folder, name and bytes.
std::vector<std::pair<std::string, std::string>> resultFiles(const ScratchFolder& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : folder.entries()) {
    // The filter leaves out the input files, which differ between the folders and would spoil the
    // comparison.
    if (name.starts_with("VesculanOmni_")) files.emplace_back(name, folder.read(name));
  }
  return files;
}

// Runs the console program on the original text file for a baseline, then writes the same grid as
// a raster, imports it and runs the program again with the same input. Output, exit status and
// result files must match byte for byte.
TEST(ImportedSampleFile, GivesTheConsoleProgramTheResultsOfTheOriginal) {
  const std::string original =
      readFileBytes(std::string(VESCULAN_SOURCE_DIR) + "/examples/meuse_soil.txt");
  const SampleFile sample = parseSampleFile(original);
  ScratchFolder originalFolder;
  originalFolder.write("sampledata.txt", original);
  const ProgramResult expected = runVesculanOmni(originalFolder.path(), "2\n");
  ASSERT_EQ(expected.exitStatus, 0) << expected.standardError;
  const auto expectedFiles = resultFiles(originalFolder);
  // Without this, two runs that wrote no result files would compare as equal.
  ASSERT_FALSE(expectedFiles.empty());

  // A paletted byte raster with category names, and a 16-bit one whose codes are renumbered.
  struct Case {
    const char* what;
    GDALDataType type;
    double noData;
    double offset;
    bool palette;
  };
  // The second case adds 100 to each code, so 1 is stored as 101; the results can match only if
  // the import brings the codes back to the original ones.
  const Case cases[] = {{"paletted", GDT_Byte, 255, 0, true},
                        {"renumbered", GDT_Int16, -9999, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RasterPlan plan;
    plan.columns = sample.columns;
    plan.rows = sample.rows;
    plan.type = c.type;
    // The sample file marks empty cells with -9999, which a byte raster cannot hold, so they are
    // mapped to the no-data value of the case, 255 for bytes.
    for (int code : sample.cells) plan.values.push_back(code == -9999 ? c.noData : code + c.offset);
    plan.noData = c.noData;
    plan.colourTable = c.palette;
    // GDAL numbers category names from 0, so the empty first name lines the others up with codes 1
    // to 3.
    if (c.palette) plan.categoryNames = {"", "Rd10A", "Rd90C/VII", "Bkd26/VII"};
    // In GDAL's order: left edge, cell width, rotation, top edge, rotation, cell height. The
    // height is negative because rows run from north to south.
    plan.geoTransform = std::array<double, 6>{178440, 40, 0, 333760, 0, -40};
    plan.epsg = 28992;
    ScratchFolder folder;
    writeRaster(folder / "soil.tif", plan);
    // No output option is given, so the import writes its default sampledata.txt, the same name as
    // in the baseline folder.
    const ProgramResult imported = runImportTool(folder.path(), {"soil.tif"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.standardError;

    const ProgramResult result = runVesculanOmni(folder.path(), "2\n");
    EXPECT_EQ(result.standardOutput, expected.standardOutput);
    EXPECT_EQ(result.standardError, expected.standardError);
    EXPECT_EQ(result.exitStatus, expected.exitStatus);
    EXPECT_EQ(resultFiles(folder), expectedFiles);
  }
}

}  // namespace
}  // namespace vesculan::import
