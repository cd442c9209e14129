// What the built tool refuses, and that a refused or failed run leaves the folder as it was.

#include <sys/resource.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "import_tool_run.hpp"
#include "raster_fixture.hpp"

namespace vesculan::import {
namespace {

using testing::RasterPlan;
using testing::runImportTool;
using testing::writeRaster;
using vesculan::testing::ProgramResult;
using vesculan::testing::readFileBytes;
using vesculan::testing::ScratchFolder;

// Checks that the import tool, when it refuses its input or fails midway, exits with status 1,
// says why in one line on standard error and changes nothing in the folder. The tests share one
// pattern: fill a new scratch folder, record its contents, run the tool, then compare the message
// and the contents. Tables of cases cover bad rasters, windows, outputs, arguments and
// permissions, while separate tests cover a raster cut short and a write stopped by a size limit.
// The old sample and legend texts mostly stand under the default output names, so a run that
// touches them shows up in the comparison.
const std::string kOldSample = "2 1\n1 1\n1 1\n";
const std::string kOldLegend = "code,raster_value,category_name,cell_count\n1,1,\"\",2\n";

RasterPlan plainRaster(int columns, int rows, GDALDataType type, std::vector<double> values) {
  RasterPlan plan;
  plan.columns = columns;
  plan.rows = rows;
  plan.type = type;
  plan.values = std::move(values);
  // An empty list means that every cell holds 1, so the 3001 x 2 case needs no list of 6002
  // numbers. The cast comes before the multiplication, so the product is computed in size_t and
  // not in int.
  if (plan.values.empty()) plan.values.assign(static_cast<size_t>(columns) * rows, 1);
  return plan;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderContents(const ScratchFolder& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : folder.entries()) {
    const std::filesystem::path path = folder / name;
    // A folder is recorded as a marker only: its disappearance or replacement by a file shows, a
    // change inside it does not. The marker also keeps readFileBytes from being called on a
    // directory.
    contents[name] = std::filesystem::is_directory(path) ? "<folder>" : readFileBytes(path);
  }
  return contents;
}

// Comparing the two maps as a whole catches a changed byte, a lost file and a leftover temporary
// file alike. The message is passed without the program name and the final newline, which are
// added here, and the exact match also rules out a second line on standard error.
void expectRefusedLeavingFolderAsItWas(const ScratchFolder& folder,
                                       const std::vector<std::string>& arguments,
                                       const std::string& message) {
  const std::map<std::string, std::string> before = folderContents(folder);
  const ProgramResult result = runImportTool(folder.path(), arguments);
  EXPECT_EQ(result.standardError, "vesculan-omni-import: " + message + "\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(folderContents(folder), before);
}

struct RefusalCase {
  std::string what;
  // Runs after the old output files are written and puts the input of the case into the folder; it
  // may be empty, as for a missing raster.
  std::function<void(const ScratchFolder&)> prepare;
  std::vector<std::string> arguments;
  std::string message;
};

TEST(ImportToolRefusals, NameTheProblemAndLeaveTheOldSampleFile) {
  std::vector<double> thirtySix;
  // 101 to 136 are 36 values, one more than the 35 classes allowed, and they fill the 6 x 6 raster
  // with each value once.
  for (int value = 101; value <= 136; ++value) thirtySix.push_back(value);
  // The size cases exceed the limit by one cell on one side only, so each side is checked by
  // itself. The file notes.tif is plain text that no raster format claims, while "II*" begins like
  // a little-endian TIFF and breaks off inside the header, which gives a different message.
  const RefusalCase cases[] = {
      {"too wide",
       [](const ScratchFolder& f) { writeRaster(f / "wide.tif", plainRaster(3001, 2, GDT_Byte, {})); },
       {"wide.tif"},
       "the raster is 3001 x 2 cells, larger than the 3000 x 3000 cells of a sample grid; "
       "choose a part with --window COL,ROW,WIDTH,HEIGHT"},
      {"too tall",
       [](const ScratchFolder& f) { writeRaster(f / "tall.tif", plainRaster(1, 3001, GDT_Byte, {})); },
       {"tall.tif"},
       "the raster is 1 x 3001 cells, larger than the 3000 x 3000 cells of a sample grid; "
       "choose a part with --window COL,ROW,WIDTH,HEIGHT"},
      {"36 values",
       [&](const ScratchFolder& f) { writeRaster(f / "many.tif", plainRaster(6, 6, GDT_Int16, thirtySix)); },
       {"many.tif"},
       "the raster holds 36 distinct values; at most 35 classes can be imported"},
      {"not integers",
       [](const ScratchFolder& f) {
         // Both 2.5 and 0.75 are not integers; the message has to name the first in row order,
         // which is the third value, at column 0 of row 1.
         writeRaster(f / "real.tif", plainRaster(2, 2, GDT_Float32, {1, 2, 2.5, 0.75}));
       },
       {"real.tif"},
       "the raster value 2.5 at raster column 0, row 1 is not an integer; only integer values "
       "can be class codes"},
      {"complex",
       [](const ScratchFolder& f) { writeRaster(f / "complex.tif", plainRaster(2, 2, GDT_CInt16, {})); },
       {"complex.tif"},
       "band 1 of 'complex.tif' holds complex numbers, not class values"},
      {"no band 3",
       [](const ScratchFolder& f) {
         RasterPlan plan = plainRaster(2, 2, GDT_Byte, {});
         // With two bands, band 3 is the first number past the end.
         plan.bandCount = 2;
         writeRaster(f / "two.tif", plan);
       },
       {"two.tif", "--band", "3"},
       "band 3 does not exist: raster 'two.tif' has 2 bands"},
      {"missing", [](const ScratchFolder&) {}, {"missing.tif"},
       "cannot open raster 'missing.tif': no such file"},
      {"not a raster",
       [](const ScratchFolder& f) { f.write("notes.tif", "this is no raster\n"); },
       {"notes.tif"},
       "cannot read raster 'notes.tif': not in a raster format GDAL can read"},
      {"broken raster", [](const ScratchFolder& f) { f.write("broken.tif", "II*"); },
       {"broken.tif"},
       "cannot read raster 'broken.tif': Cannot read TIFF header"},
      {"window outside",
       [](const ScratchFolder& f) { writeRaster(f / "small.tif", plainRaster(3, 2, GDT_Byte, {})); },
       {"small.tif", "--window", "2,0,2,2"},
       "--window 2,0,2,2 does not lie inside the raster of 3 x 2 cells (columns 0 to 2, rows 0 "
       "to 1)"},
      {"all no data",
       [](const ScratchFolder& f) {
         RasterPlan plan = plainRaster(2, 1, GDT_Byte, {0, 0});
         // Both cells equal the no-data value, so no class is left to write.
         plan.noData = 0;
         writeRaster(f / "empty.tif", plan);
       },
       {"empty.tif"},
       "no cell holds data: every cell is no-data or masked"},
      {"output folder missing",
       [](const ScratchFolder& f) { writeRaster(f / "small.tif", plainRaster(3, 2, GDT_Byte, {})); },
       {"small.tif", "--output", "nowhere/sampledata.txt"},
       "cannot create a file in folder 'nowhere': No such file or directory"},
      {"output is a folder",
       [](const ScratchFolder& f) {
         writeRaster(f / "small.tif", plainRaster(3, 2, GDT_Byte, {}));
         std::filesystem::create_directory(f / "grid.txt");
       },
       {"small.tif", "--output", "grid.txt"},
       "cannot write 'grid.txt': it is a folder"},
      {"legend is a folder",
       [](const ScratchFolder& f) {
         writeRaster(f / "small.tif", plainRaster(3, 2, GDT_Byte, {}));
         // The legend's name follows from the output: grid.txt gives grid.legend.csv. The sample
         // file itself could be written here, so the comparison afterwards also shows that no
         // grid.txt was left behind without its legend.
         std::filesystem::create_directory(f / "grid.legend.csv");
       },
       {"small.tif", "--output", "grid.txt"},
       "cannot write 'grid.legend.csv': it is a folder"},
      {"output is the raster",
       [](const ScratchFolder& f) { writeRaster(f / "small.tif", plainRaster(3, 2, GDT_Byte, {})); },
       {"small.tif", "--output", "small.tif"},
       "cannot write 'small.tif': it is the raster small.tif being read; choose another file "
       "with --output"},
      {"output is the raster through a link and ..",
       [](const ScratchFolder& f) {
         writeRaster(f / "small.tif", plainRaster(3, 2, GDT_Byte, {}));
         // The folder must exist, because the system resolves "sub/.." by entering sub first.
         std::filesystem::create_directory(f / "sub");
         // A relative link target counts from the link's own folder, so link.tif leads to
         // small.tif beside it. The output path therefore reaches the raster although neither its
         // text nor its file name matches, and comparing names would not be enough to notice it.
         std::filesystem::create_symlink("small.tif", f / "link.tif");
       },
       {"small.tif", "--output", "sub/../link.tif"},
       "cannot write 'sub/../link.tif': it is the raster small.tif being read; choose another "
       "file with --output"},
      {"bad argument", [](const ScratchFolder&) {}, {"--band", "x", "a.tif"},
       "--band needs a band number from 1 up, not 'x' (see vesculan-omni-import --help)"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps the files of one case from changing the outcome of the
    // next.
    ScratchFolder folder;
    folder.write("sampledata.txt", kOldSample);
    folder.write("sampledata.legend.csv", kOldLegend);
    c.prepare(folder);
    expectRefusedLeavingFolderAsItWas(folder, c.arguments, c.message);
  }
}

// The raster component opens only grids of square cells that it can read north-up.
TEST(ImportToolRefusals, RefuseRotatedRastersAndCellsThatAreNotSquare) {
  const RefusalCase cases[] = {
      {"rotated",
       [](const ScratchFolder& f) {
         RasterPlan plan = plainRaster(3, 2, GDT_Byte, {});
         // In GDAL's order the third number moves x with each row: x = 1000 + 30 * column + 4 *
         // row, so every row starts 4 units further along and the grid is slanted.
         plan.geoTransform = std::array<double, 6>{1000, 30, 4, 5000, 0, -30};
         writeRaster(f / "rotated.tif", plan);
       },
       {"rotated.tif"},
       "'rotated.tif' is a rotated raster; warp it north-up first (gdalwarp) and count that"},
      {"cells not square",
       [](const ScratchFolder& f) {
         RasterPlan plan = plainRaster(3, 2, GDT_Byte, {});
         // Cells 30 wide and 25 high. The positive last number means that y grows from row to row,
         // yet the refusal must name the cell shape and give the height as 25.
         plan.geoTransform = std::array<double, 6>{1000, 30, 0, 5000, 0, 25};
         writeRaster(f / "oblong.tif", plan);
       },
       {"oblong.tif"},
       "the cells of 'oblong.tif' are not square (30.000000 by 25.000000); resample it to "
       "square cells first (gdalwarp -tr) and count that"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    folder.write("sampledata.txt", kOldSample);
    c.prepare(folder);
    expectRefusedLeavingFolderAsItWas(folder, c.arguments, c.message);
  }
}

// Permissions hold for the tool run as an unprivileged user (the tests may run as root).
TEST(ImportToolRefusals, NameRefusedPermissions) {
  namespace fs = std::filesystem;
  struct Case {
    std::string what;
    // Applied to the scratch folder itself, which decides whether the tool may create files there.
    fs::perms folderPermissions;
    fs::perms rasterPermissions;
    bool oldSample;  // an earlier sampledata.txt, which the user may read only
    std::string message;
  };
  // Mode 0755: others may enter the folder and read files, but not create or change any.
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec;
  const Case cases[] = {
      {"raster locked", fs::perms::all, fs::perms::none, true,
       "cannot read raster 'map.tif': Permission denied"},
      {"folder read-only", readable, readable, false,
       "cannot create a file in folder '.': Permission denied"},
      {"sample file read-only", fs::perms::all, readable, true,
       "cannot write 'sampledata.txt': Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    writeRaster(folder / "map.tif", plainRaster(3, 2, GDT_Byte, {}));
    if (c.oldSample) folder.write("sampledata.txt", kOldSample);
    // Permissions are set only after the files are in place, since a folder made read-only could
    // stop the test from writing its own input when it does not run as root.
    fs::permissions(folder / "map.tif", c.rasterPermissions);
    fs::permissions(folder.path(), c.folderPermissions);
    const std::map<std::string, std::string> before = folderContents(folder);
    // Calls runProgram directly because runImportTool has no way to pass the option for the
    // unprivileged user. Root passes over permission bits, so without the option these runs would
    // not be refused.
    const ProgramResult result = vesculan::testing::runProgram(
        VESCULAN_IMPORT_BINARY, {"map.tif"}, folder.path(), "", {.asUnprivilegedUser = true});
    EXPECT_EQ(result.standardError, "vesculan-omni-import: " + c.message + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folderContents(folder), before);
  }
}

// A raster whose cells break off: GDAL's reason follows, on the same single line.
TEST(ImportToolRefusals, ReportsARasterCutShortInOneLine) {
  ScratchFolder folder;
  writeRaster(folder / "cut.tif", plainRaster(100, 50, GDT_Int16, {}));
  // As plain 16-bit numbers the 100 x 50 cells take 10,000 bytes, so 1000 bytes cannot hold them.
  // The expected message shows that the file still opens and that the failure comes when its cells
  // are read.
  std::filesystem::resize_file(folder / "cut.tif", 1000);
  folder.write("sampledata.txt", kOldSample);
  const std::map<std::string, std::string> before = folderContents(folder);
  const ProgramResult result = runImportTool(folder.path(), {"cut.tif"});
  const std::string start = "vesculan-omni-import: cannot read the cells of band 1 of 'cut.tif': ";
  // Only the tool's own words are compared, as the rest is GDAL's text and may differ between its
  // versions.
  EXPECT_EQ(result.standardError.substr(0, start.size()), start) << result.standardError;
  // More than the final newline has to follow the start, so a reason must be present.
  EXPECT_GT(result.standardError.size(), start.size() + 1);
  // The first newline must also be the last character, which proves that the output is one line.
  EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(folderContents(folder), before);
}

// Limits the size of the files the processes started meanwhile may write: a write beyond it
// fails for real, with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  // Lowers only the soft limit. The hard limit stays as it was, so a process without privileges
  // can raise the soft one again in the destructor. The limit also holds for the test process
  // itself while the object lives, and child processes inherit it when they start.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  // A copy would restore the limit a second time, possibly while another object still relies on
  // its own.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

TEST(ImportToolRefusals, AFailedWriteLeavesNoPartialFileAndTheOldSampleFile) {
  ScratchFolder folder;
  std::vector<double> values;
  // Every thirteenth cell is no-data, the others hold 11 to 15: cell 0 gives 300, cell 1 gives 12,
  // cell 14 gives 15. With at least one character and one separator for each of 20,000 cells, the
  // sample file takes at least 40,000 bytes, well over the limit of 16,384.
  for (int cell = 0; cell < 200 * 100; ++cell) values.push_back(cell % 13 == 0 ? 300 : cell % 5 + 11);
  RasterPlan plan = plainRaster(200, 100, GDT_Int16, values);
  plan.noData = 300;
  writeRaster(folder / "map.tif", plan);
  folder.write("sampledata.txt", kOldSample);
  folder.write("sampledata.legend.csv", kOldLegend);
  const std::map<std::string, std::string> before = folderContents(folder);

  ProgramResult result;
  {
    // The inner block ends the limit right after the run, before the second run below. The raster
    // is written earlier for the same reason, as the limit would hold for it too.
    const FileSizeLimit limit(16 * 1024);  // the sample file needs about 56 KiB
    result = runImportTool(folder.path(), {"map.tif"});
  }
  // Going over the limit also raises SIGXFSZ, which ends a process by default, so this message
  // appears only when that signal does not stop the tool.
  EXPECT_EQ(result.standardError,
            "vesculan-omni-import: cannot write 'sampledata.txt': File too large\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(folderContents(folder), before);

  // Without the limit the same run succeeds, so the limit was what failed it.
  result = runImportTool(folder.path(), {"map.tif"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_NE(folder.read("sampledata.txt"), kOldSample);
}

}  // namespace
}  // namespace vesculan::import
