// The command vesculan simulate on 3-D grids end to end: the GSLIB grid files and what reads
// them back, borehole points kept in every realization, the report, the refusals, and a grid
// of one layer drawn as the map of its shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#ifdef VESCULAN_READS_RASTERS
#include "vesculan/raster.hpp"
#endif

namespace vesculan::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built program on 3-D grids inside a ScratchFolder and judges it by exit status, printed
// text and the files it leaves. readGslib, linesOf and fieldsOf cut that output into strings, so
// class codes and six-decimal shares are compared as written. The first test follows one run from
// the borehole table to the realizations, on to the grids and report derived from them, and back
// through the transiograms command. The second goes through the refusals, and the last sets a
// one-layer grid against a map with the same model, seed and shape.
const std::vector<std::string> kLayeredOutputs = {"frequencies.gslib", "most-frequent.gslib",
                                                  "realizations.gslib", "realizations.svg",
                                                  "summary.json"};

// Two reversible classes, rates per map unit; the vertical runs are short.
const char* const kLayeredModel =
    R"({"model": "spatial_markov", "unit": "map_unit", "proportions": [0.6, 0.4],
        "rates": {"east": [[-0.05, 0.05], [0.075, -0.075]],
                  "north": [[-0.05, 0.05], [0.075, -0.075]],
                  "vertical": [[-0.4, 0.4], [0.6, -0.6]]}})";

// East and north alone, rates per cell width.
const char* const kMapModel =
    R"({"model": "spatial_markov", "unit": "cell", "proportions": [0.6, 0.4],
        "rates": {"east": [[-0.1, 0.1], [0.15, -0.15]],
                  "north": [[-0.2, 0.2], [0.3, -0.3]]}})";

// The tests pass bare names such as model.json and sim in the arguments, so they count on the
// folder's path being handed on here.
ProgramResult runVesculan(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(VESCULAN_BINARY, arguments, folder.path(), "");
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // getline drops the newline, and a newline at the very end adds no empty entry, so the exact
  // line counts expected of a report hold. Blank lines inside the text stay as empty strings and
  // keep later indices in place.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A GSLIB grid file: its variables' names, then one row of values per cell in the file's
// order, each row as wide as the names.
struct GslibFile {
  std::string title;
  std::vector<std::string> names;
  // Values stay text, so that a code must read exactly "1" and a share exactly "0.666667". The
  // index of a row is the position of its cell in the grid.
  std::vector<std::vector<std::string>> rows;
};

GslibFile readGslib(const fs::path& path) {
  const std::vector<std::string> lines = linesOf(readFileBytes(path));
  GslibFile file;
  EXPECT_GE(lines.size(), 2u) << path;
  // EXPECT_GE records the failure but goes on, and a function that returns a value cannot use
  // ASSERT, so a file too short for its header leaves here as an empty GslibFile.
  if (lines.size() < 2) return file;
  file.title = lines[0];
  // The second line holds the number of variables. stoul throws if it is no number, and at()
  // throws if fewer names follow than it promises, so a broken header ends the test rather than
  // reading past the lines.
  const size_t count = std::stoul(lines[1]);
  for (size_t i = 0; i < count; ++i) file.names.push_back(lines.at(2 + i));
  // The data start after the title, the count and the names: with three realizations that is index
  // 5, the sixth line of the file.
  for (size_t i = 2 + count; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    std::vector<std::string> values;
    for (std::string value; row >> value;) values.push_back(value);
    EXPECT_EQ(values.size(), count) << path << " line " << i + 1;
    file.rows.push_back(std::move(values));
  }
  return file;
}

// The names in a folder, sorted.
std::vector<std::string> entriesOf(const fs::path& path) {
  // A directory is listed in no particular order. Sorting gives the order of kLayeredOutputs, so
  // comparing the two vectors catches a file that is missing as well as one too many.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Splits at runs of white space, so the padding that aligns a table's columns does not matter,
// while a heading of several words counts as several fields.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> fields;
  for (std::string field; stream >> field;) fields.push_back(field);
  return fields;
}

TEST(VesculanSimulateLayers, WritesGslibGridsThatKeepTheBoreholesAndReadBack) {
  ScratchFolder folder;
  folder.write("model.json", kLayeredModel);
  // Cells 2 x 2 x 0.5 from the corner (100, 200, -3): x to 120, y to 212, z to -1. Two
  // holes, the corner's and the far one's; a log entry without a class is unknown.
  struct Point {
    double x, y, z;
    int code;
    size_t row;  // its cell in the file's order: x fastest, then y, then z from the bottom
  };
  // A row is 60 x layer + 10 x y index + x index, all from 0. For z -2.4 the layer is floor(0.6 /
  // 0.5) = 1, which gives row 60. The far point has x index floor(19.9 / 2) = 9, y index
  // floor(11.9 / 2) = 5 and layer floor(1.99 / 0.5) = 3, so row 239. The z of -3 lies right on the
  // bottom face and belongs to the lowest layer.
  const std::vector<Point> points = {
      {101, 201, -2.9, 2, 0},       {101, 201, -2.4, 1, 60},     {101, 201, -1.6, 2, 120},
      {101, 201, -1.1, 2, 180},     {119.9, 211.9, -1.01, 1, 239}, {119.9, 211.9, -3, 2, 59}};
  std::string holes = "hole,x,y,z,class\n";
  for (const Point& point : points) {
    char line[96];
    // %g keeps six significant digits, enough to write 119.9 and -1.01 unchanged.
    std::snprintf(line, sizeof line, "h,%g,%g,%g,%d\n", point.x, point.y, point.z, point.code);
    holes += line;
  }
  // This entry must neither fail the run nor count as conditioning: the report below speaks of 6
  // cells, not 7.
  holes += "h,110,205,-2,-999\n";
  folder.write("holes.csv", holes);
  const ProgramResult result = runVesculan(
      folder, {"simulate", "--model", "model.json", "--shape", "10,6,4", "--cell-size", "2",
               "--layer-thickness", "0.5", "--origin", "100,200,-3", "--conditioning",
               "holes.csv", "--realizations", "3", "--seed", "7", "--output", "sim", "-q"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(entriesOf(folder / "sim"), kLayeredOutputs);

  const GslibFile realizations = readGslib(folder / "sim" / "realizations.gslib");
  EXPECT_FALSE(realizations.title.empty());
  EXPECT_EQ(realizations.names,
            (std::vector<std::string>{"realization_1", "realization_2", "realization_3"}));
  // 10 x 6 x 4 = 240. The checks below index rows up to 239, so a wrong count has to stop the test
  // here.
  ASSERT_EQ(realizations.rows.size(), 240u);
  // One entry more than there are classes, so that codes 1 and 2 index it directly. The assertion
  // on each code comes first and keeps stoi and the index within bounds.
  std::vector<int> classCells(3, 0);  // of realization 2
  for (const auto& row : realizations.rows) {
    for (const std::string& code : row) ASSERT_TRUE(code == "1" || code == "2") << code;
    ++classCells[std::stoi(row[1])];
  }
  // Conditioning is exact: a borehole's class must stand in its cell in all three realizations,
  // not just in most of them.
  for (const Point& point : points)
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(realizations.rows[point.row][r], std::to_string(point.code))
          << "realization " << r + 1 << ", point at z " << point.z;

  // The frequencies and the most frequent class are those of the realizations.
  const GslibFile frequencies = readGslib(folder / "sim" / "frequencies.gslib");
  const GslibFile mostFrequent = readGslib(folder / "sim" / "most-frequent.gslib");
  EXPECT_EQ(frequencies.names, (std::vector<std::string>{"class_1", "class_2"}));
  ASSERT_EQ(frequencies.rows.size(), 240u);
  ASSERT_EQ(mostFrequent.rows.size(), 240u);
  for (size_t cell = 0; cell < 240; ++cell) {
    const auto& row = realizations.rows[cell];
    // Three realizations of two classes cannot tie. With two cells of class 1 the share is
    // "0.666667" and the most frequent class is 1; with one it is "0.333333" and the class is 2.
    const int ones = static_cast<int>(std::count(row.begin(), row.end(), "1"));
    char share[16];
    std::snprintf(share, sizeof share, "%.6f", ones / 3.0);
    ASSERT_EQ(frequencies.rows[cell][0], share) << "cell " << cell;
    ASSERT_EQ(mostFrequent.rows[cell][0], ones >= 2 ? "1" : "2") << "cell " << cell;
  }

  // The transiograms command reads a realization back as the voxels it was.
  const ProgramResult back = runVesculan(
      folder, {"transiograms", "sim/realizations.gslib", "--grid", "10,6,4", "--class",
               "realization_2", "--directions", "vertical", "--max-lag", "2", "--output", "back"});
  ASSERT_EQ(back.exitStatus, 0) << back.standardError;
  EXPECT_NE(back.standardOutput.find("10 x 6 x 4 voxels, 2 classes"), std::string::npos)
      << back.standardOutput;
  // Rows of the class table are known by their three fields and a leading 1 or 2. Their second
  // field must equal the cells counted above for realization 2, the one named in --class.
  for (const std::string& line : linesOf(back.standardOutput)) {
    const std::vector<std::string> fields = fieldsOf(line);
    if (fields.size() == 3 && (fields[0] == "1" || fields[0] == "2"))
      EXPECT_EQ(fields[1], std::to_string(classCells[std::stoi(fields[0])])) << line;
  }

  // The report: the grid with its layers, the points, and the vertical mean lengths.
  const std::vector<std::string> lines = linesOf(result.standardOutput);
  ASSERT_EQ(lines.size(), 10u) << result.standardOutput;
  EXPECT_EQ(lines[0],
            "Grid:          10 x 6 x 4 cells (columns x rows x layers) of 2 x 2 x 0.5, 240 mapped");
  EXPECT_EQ(lines[2], "Conditioning:  6 cells of holes.csv");
  EXPECT_EQ(lines[4], "Written to sim: realizations.gslib frequencies.gslib "
                      "most-frequent.gslib realizations.svg summary.json");
  // Three fields for class, proportion and drawn, then four ("mean length east drawn" and so on)
  // for each of three directions: 3 + 3 x 4 = 15.
  EXPECT_EQ(fieldsOf(lines[6]).size(), 15u) << lines[6];
  EXPECT_NE(lines[6].find("mean length vertical  drawn"), std::string::npos) << lines[6];
  const char* const verticalLengths[] = {"2.5", "1.67"};  // 1 / 0.4 and 1 / 0.6 map units
  for (int k = 1; k <= 2; ++k) {
    // A class row has 3 + 3 x 2 = 9 fields, since each direction takes one for the model's length
    // and one for the drawn length. The vertical pair is therefore at 7 and 8.
    const std::vector<std::string> fields = fieldsOf(lines[6 + k]);
    ASSERT_EQ(fields.size(), 9u) << lines[6 + k];
    EXPECT_EQ(fields[7], verticalLengths[k - 1]) << lines[6 + k];
    EXPECT_NE(fields[8], "-") << lines[6 + k];
  }
  EXPECT_NE(readFileBytes(folder / "sim" / "realizations.svg").find("layer 1 (top)"),
            std::string::npos);
}

TEST(VesculanSimulateLayers, RefusesWhatItCannotDrawAndLeavesNoFolder) {
  struct Case {
    std::string name;
    std::string model;
    std::vector<std::string> options;
    std::string file;  // the conditioning, empty for none
    std::string contents;
    // In the cases below it is 1 where the model, the points and the grid do not fit together, and
    // 2 where an option is unfit for the shape or malformed.
    int status;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"a model without vertical rates", kMapModel, {"--shape", "6,4,3"}, "", "", 1,
       "cannot draw a grid of 3 layers: it needs vertical rates"},
      {"a point above the top", kMapModel, {"--shape", "6,4,1"}, "holes.csv",
       "x,y,z,class\n1,1,0.5,2\n1,1,1.2,1\n", 1,
       "holes.csv:3: the point (1, 1, 1.2) lies outside the grid"},
      {"two classes in one cell", kLayeredModel, {"--shape", "6,4,3", "--cell-size", "1"},
       "holes.dat", "borehole logs\n4\nx\ny\nz\nclass\n0.5 0.5 0.5 1\n0.7 0.2 0.9 2\n", 1,
       "holes.dat:8: the point of class 2 lies in the cell of the point of class 1 on line 7 "
       "(column 1, row 4, layer 3)"},
      {"rates per map unit without a cell size", kLayeredModel, {"--shape", "6,4,3"}, "", "",
       1, "the model's rates are per map unit, and the grid has no cell size; give --cell-size"},
      {"a layer thickness for a map", kMapModel, {"--shape", "6,4", "--layer-thickness", "2"},
       "", "", 2, "--layer-thickness is for a 3-D grid"},
      {"an origin of two coordinates", kMapModel, {"--shape", "6,4,2", "--origin", "1,2"}, "",
       "", 2, "--origin needs X,Y,Z, three numbers, not '1,2'"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A folder for each case, so that no points file or output of an earlier case can affect the
    // check that sim is absent.
    ScratchFolder folder;
    folder.write("model.json", test.model);
    std::vector<std::string> arguments = {"simulate", "--model", "model.json", "--output", "sim"};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    if (!test.file.empty()) {
      folder.write(test.file, test.contents);
      arguments.insert(arguments.end(), {"--conditioning", test.file});
    }
    const ProgramResult result = runVesculan(folder, arguments);
    EXPECT_EQ(result.exitStatus, test.status);
    EXPECT_NE(result.standardError.find(test.said), std::string::npos) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_FALSE(folder.exists("sim"));
  }
}

#ifdef VESCULAN_READS_RASTERS
TEST(VesculanSimulateLayers, OneLayerIsTheMapOfItsShapeAndReplacesTheMapsOutputs) {
  ScratchFolder folder;
  folder.write("model.json", kMapModel);
  // Both runs share the model, the seed and the number of realizations, so only the shape differs
  // between them.
  const std::vector<std::string> common = {"simulate", "--model", "model.json", "--seed", "4",
                                           "--realizations", "2", "--output", "sim", "-q"};
  std::vector<std::string> map = common;
  map.insert(map.end(), {"--shape", "9,7"});
  ASSERT_EQ(runVesculan(folder, map).exitStatus, 0);
  // The bands have to be read before the second run, which writes to the same folder and removes
  // the map's rasters.
  std::vector<std::vector<double>> bands;
  for (int band = 1; band <= 2; ++band) {
    const RasterBand raster(folder / "sim" / "realizations.tif", band);
    bands.push_back(raster.read(raster.wholeRaster()).values);
  }

  std::vector<std::string> layer = common;
  layer.insert(layer.end(), {"--shape", "9,7,1"});
  const ProgramResult result = runVesculan(folder, layer);
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  // The map's outputs went with the run before: only the grid's are left.
  EXPECT_EQ(entriesOf(folder / "sim"), kLayeredOutputs);
  const GslibFile realizations = readGslib(folder / "sim" / "realizations.gslib");
  ASSERT_EQ(realizations.rows.size(), 63u);
  for (size_t at = 0; at < 63; ++at) {
    // Turns a position counted from the south into one counted from the north, for 7 rows of 9
    // cells. Position 0 gives (6 - 0) x 9 + 0 = 54, the start of the map's last row, and position
    // 62 gives (6 - 6) x 9 + 8 = 8, the end of its first.
    const size_t cell = (6 - at / 9) * 9 + at % 9;  // the map's rows run from the north
    for (int r = 0; r < 2; ++r)
      ASSERT_EQ(std::stod(realizations.rows[at][r]), bands[r][cell])
          << "realization " << r + 1 << ", cell " << cell;
  }
}
#endif  // VESCULAN_READS_RASTERS

}  // namespace
}  // namespace vesculan::testing
