// vesculan transiograms on point tables and voxel grids: CSV and GSLIB tables give the
// library's counts of the same points, a GSLIB grid is turned into layers from the top, and
// bad rows are refused at file:line:column.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "vesculan/layered_grid.hpp"
#include "vesculan/points.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan::testing {
namespace {

ProgramResult runVesculan(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(VESCULAN_BINARY, arguments, folder.path(), "", {});
}

std::string tidyOf(const Transiograms& result) {
  std::string table;
  writeTidyCsvTo(result, std::nullopt, [&](std::string_view bytes) { table.append(bytes); });
  return table;
}

// Three holes of a few samples each, with a blank and a no-data class.
const std::vector<std::vector<std::string>> kSamples = {
    {"0", "0", "0", "1", "A"},   {"0", "0", "-0.5", "1", "A"}, {"0", "0", "-1", "2", "A"},
    {"0", "0", "-1.5", "2", "A"}, {"0", "0", "-2", "", "A"},   {"3", "1", "0", "2", "B"},
    {"3", "1", "-0.5", "1", "B"}, {"3", "1", "-1", "-9999", "B"}, {"3", "1", "-1.5", "1", "B"},
    {"1", "2", "-0.25", "2", "C"}, {"1", "2", "-0.75", "1", "C"}, {"1", "2", "-1.25", "1", "C"}};

Transiograms libraryCount(HolePairs pairs, const std::vector<Direction>& directions) {
  std::vector<double> coordinates;
  std::vector<int32_t> codes;
  std::vector<int64_t> holes;
  for (const auto& sample : kSamples) {
    for (int axis = 0; axis < 3; ++axis) coordinates.push_back(std::stod(sample[axis]));
    codes.push_back(sample[3].empty() ? 0 : std::stoi(sample[3]));
    holes.push_back(sample[4][0] - 'A');
  }
  PointEstimateOptions options;
  options.width = 0.5;
  options.maxLag = 6;
  options.classCount = 2;
  options.holePairs = pairs;
  options.directions = directions;
  return estimatePoints({3, coordinates, codes, holes}, options);
}

TEST(VesculanPointInput, CsvAndGslibTablesCountAsTheLibrary) {
  ScratchFolder folder;
  std::string csv = "east,north,depth,facies,hole\n";
  std::string gslib = "boreholes\n5\neast\nnorth\ndepth\nfacies\nhole\n";
  for (const auto& sample : kSamples) {
    csv += sample[0] + "," + sample[1] + "," + sample[2] + "," + sample[3] + "," + sample[4] + "\n";
    gslib += sample[0] + " " + sample[1] + " " + sample[2] + " " +
             (sample[3].empty() ? "-999" : sample[3]) + " " + sample[4] + "\n";
  }
  folder.write("holes.csv", csv);
  folder.write("holes.dat", gslib);
  const std::vector<std::string> columns = {"--x", "east", "--y", "north", "--z", "depth",
                                            "--class", "facies", "--hole", "hole", "--width",
                                            "0.5", "--max-lag", "6", "--quiet"};
  struct Case {
    std::vector<std::string> extra;
    HolePairs pairs;
    std::vector<Direction> directions;
  };
  const Case cases[] = {
      {{}, HolePairs::all, {}},
      {{"--hole-pairs", "within", "--directions", "vertical"}, HolePairs::within,
       {verticalDirection(22.5)}},
      {{"--hole-pairs", "between", "--directions", "horizontal,30/0", "--tolerance", "45"},
       HolePairs::between, {horizontalDirection(45), coneDirection(30, 0, 45)}},
  };
  for (const Case& c : cases) {
    const std::string expected = tidyOf(libraryCount(c.pairs, c.directions));
    for (const std::string input : {"holes.csv", "holes.dat"}) {
      std::vector<std::string> arguments{"transiograms", input};
      arguments.insert(arguments.end(), columns.begin(), columns.end());
      arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
      if (input == "holes.dat") arguments.insert(arguments.end(), {"--format", "gslib"});
      arguments.insert(arguments.end(), {"--output", "out"});
      const ProgramResult result = runVesculan(folder, arguments);
      ASSERT_EQ(result.exitStatus, 0) << input << ": " << result.standardError;
      EXPECT_EQ(folder.read("out/transiograms.csv"), expected) << input;
      EXPECT_TRUE(folder.exists("out/transiograms.svg"));
    }
  }
}

TEST(VesculanPointInput, GslibGridsAreLaidOutFromTheTopLayerAndTheNorthRow) {
  // x fastest from the west, then y from the south, then z from the bottom: 2 x 2 x 2.
  const std::vector<int32_t> gslibOrder{1, 2, 2, 1, 1, 1, 2, 2};
  std::string text = "voxels\n1\nfacies\n";
  for (const int32_t code : gslibOrder) text += std::to_string(code) + "\n";
  ScratchFolder folder;
  folder.write("voxels.dat", text);
  const ProgramResult result = runVesculan(
      folder, {"transiograms", "voxels.dat", "--grid", "2,2,2", "--spacing", "10,10,0.5",
               "--width", "0.5", "--max-lag", "25", "--directions", "vertical,horizontal",
               "--quiet", "--output", "out"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  // Layer 1 (top) holds z = 2: 1 1 / 2 2 reading north row first is y = 2 first: 2 2, 1 1.
  const std::vector<int32_t> layered{2, 2, 1, 1, 2, 1, 1, 2};
  SpacedEstimateOptions options;
  options.width = 0.5;
  options.maxLag = 25;
  options.spacing = {0.5, 10, 10};
  options.directions = {verticalDirection(22.5), horizontalDirection(22.5)};
  const Transiograms expected =
      estimateSpaced(LayeredGrid::fromCells(2, 2, 2, 2, layered), options);
  EXPECT_EQ(folder.read("out/transiograms.csv"), tidyOf(expected));
}

TEST(VesculanPointInput, BadRowsAreRefusedAtTheirPlace) {
  struct Case {
    std::string table;
    std::vector<std::string> extra;
    std::string expected;
  };
  const Case cases[] = {
      {"x,y,class\n0,0,1\n1,zero,2\n", {}, "points.csv:3:3: 'zero' is not a number (column 'y')"},
      {"x,y,class\n0,0,1\n1,1,2.5\n", {}, "points.csv:3:5: the class code 2.5 is no whole"},
      {"x,y,class\n0,0,1\n1,1\n", {}, "points.csv:3:1: 2 fields, and the header names 3"},
      {"x,y,class\n0,,1\n", {}, "points.csv:2:3: a point needs its coordinates (column 'y')"},
      {"a,b,class\n0,0,1\n", {}, "points.csv: no column named 'x'"},
      {"x,y,class\n0,0,1\n", {"--hole-pairs", "within"}, "--hole-pairs within needs --hole"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("points.csv", c.table);
    std::vector<std::string> arguments{"transiograms", "points.csv", "--max-lag", "3",
                                       "--quiet"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const ProgramResult result = runVesculan(folder, arguments);
    EXPECT_NE(result.exitStatus, 0) << c.table;
    EXPECT_NE(result.standardError.find(c.expected), std::string::npos)
        << c.table << ": " << result.standardError;
  }
  ScratchFolder folder;
  folder.write("points.csv", "x,y,class\n0,0,1\n1,0,2\n");
  const ProgramResult noMaxLag = runVesculan(folder, {"transiograms", "points.csv"});
  EXPECT_EQ(noMaxLag.exitStatus, 2);
  EXPECT_NE(noMaxLag.standardError.find("--max-lag is needed"), std::string::npos);
}

}  // namespace
}  // namespace vesculan::testing
