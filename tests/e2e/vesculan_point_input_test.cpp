// vesculan transiograms on point tables and voxel grids: CSV and GSLIB tables give the
// library's counts of the same points, a GSLIB grid is turned into layers from the top, and
// bad rows are refused at file:line:column.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "vesculan/layered_grid.hpp"
#include "vesculan/points.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan::testing {
namespace {

// Runs the program with the scratch folder as its working folder, so the tests can give bare names
// such as holes.csv and out for what they write and read there.
ProgramResult runVesculan(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(VESCULAN_BINARY, arguments, folder.path(), "", {});
}

// Renders a result with the library's own CSV writer, so a test can compare it with the program's
// transiograms.csv byte for byte. The sink appends, so the text is whole however many pieces the
// writer hands over.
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

// Counts kSamples straight through the library, with no table parsing between. The coordinates go
// into one flat vector, three per sample in x, y, z order, so the twelve samples give 36 numbers;
// codes and holes keep one entry per sample in the same order.
Transiograms libraryCount(HolePairs pairs, const std::vector<Direction>& directions) {
  std::vector<double> coordinates;
  std::vector<int32_t> codes;
  std::vector<int64_t> holes;
  for (const auto& sample : kSamples) {
    for (int axis = 0; axis < 3; ++axis) coordinates.push_back(std::stod(sample[axis]));
    // A blank class becomes code 0, while -9999 is passed on as it stands. The tables write these
    // samples differently, and the counts must still agree.
    codes.push_back(sample[3].empty() ? 0 : std::stoi(sample[3]));
    // Hole names are single letters here, so A, B and C become 0, 1 and 2.
    holes.push_back(sample[4][0] - 'A');
  }
  // Width 0.5 and maximum lag 6 repeat the --width and --max-lag of the test that compares with
  // this count. Change them in both places, or the two sides count different pairs.
  PointEstimateOptions options;
  options.width = 0.5;
  options.maxLag = 6;
  options.classCount = 2;
  options.holePairs = pairs;
  options.directions = directions;
  return estimatePoints({3, coordinates, codes, holes}, options);
}

// Writes the same samples as a CSV and as a GSLIB table and holds both runs against one library
// count, so a difference points to the reading of the table or of the options, not to the
// estimate.
TEST(VesculanPointInput, CsvAndGslibTablesCountAsTheLibrary) {
  ScratchFolder folder;
  std::string csv = "east,north,depth,facies,hole\n";
  // The GSLIB header is a title, the number of columns and then one column name per line; the 5
  // must match the five names.
  std::string gslib = "boreholes\n5\neast\nnorth\ndepth\nfacies\nhole\n";
  for (const auto& sample : kSamples) {
    csv += sample[0] + "," + sample[1] + "," + sample[2] + "," + sample[3] + "," + sample[4] + "\n";
    // Fields are parted by blanks here, so an empty class would vanish and the hole name would
    // slide into its place. The blank is therefore written as -999, whereas the CSV row above
    // keeps an empty field.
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
  // Each row pairs command-line options with the library values they must amount to. Without
  // --tolerance a direction gets 22.5 degrees, as in the second row; in the third row the one
  // --tolerance 45 applies to both the horizontal direction and the cone 30/0.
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
      // The runs share one output folder, so each after the first also has to replace the table of
      // the run before.
      arguments.insert(arguments.end(), {"--output", "out"});
      const ProgramResult result = runVesculan(folder, arguments);
      ASSERT_EQ(result.exitStatus, 0) << input << ": " << result.standardError;
      EXPECT_EQ(folder.read("out/transiograms.csv"), expected) << input;
      EXPECT_TRUE(folder.exists("out/transiograms.svg"));
    }
  }
}

// With x, y and z counted from 0, a cell stands at x + 2y + 4z in the file and at x + 2(1 - y) +
// 4(1 - z) in the layered order. The file's first cell, the south-west one of the bottom layer,
// thus moves from place 0 to place 6, and its fifth, the south-west one of the top layer, from 4
// to 2.
TEST(VesculanPointInput, GslibGridsAreLaidOutFromTheTopLayerAndTheNorthRow) {
  // x fastest from the west, then y from the south, then z from the bottom: 2 x 2 x 2.
  const std::vector<int32_t> gslibOrder{1, 2, 2, 1, 1, 1, 2, 2};
  std::string text = "voxels\n1\nfacies\n";
  for (const int32_t code : gslibOrder) text += std::to_string(code) + "\n";
  ScratchFolder folder;
  folder.write("voxels.dat", text);
  // The farthest two cells lie about 14.2 apart (10, 10 and 0.5 along the axes), so a maximum lag
  // of 25 cuts off no pair.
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
  // The library takes the distance between layers first, while --spacing gives it last, as z:
  // 10,10,0.5 on the command line is 0.5, 10, 10 here.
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
    // --max-lag is given here so that its absence, which is refused too, cannot hide the refusal
    // under test.
    std::vector<std::string> arguments{"transiograms", "points.csv", "--max-lag", "3",
                                       "--quiet"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const ProgramResult result = runVesculan(folder, arguments);
    EXPECT_NE(result.exitStatus, 0) << c.table;
    // Most expected texts are only the start or a part of the message, so they are searched for
    // rather than compared whole.
    EXPECT_NE(result.standardError.find(c.expected), std::string::npos)
        << c.table << ": " << result.standardError;
  }
  // This table is sound, so the missing --max-lag is the one thing left to refuse, and it must end
  // with status 2.
  ScratchFolder folder;
  folder.write("points.csv", "x,y,class\n0,0,1\n1,0,2\n");
  const ProgramResult noMaxLag = runVesculan(folder, {"transiograms", "points.csv"});
  EXPECT_EQ(noMaxLag.exitStatus, 2);
  EXPECT_NE(noMaxLag.standardError.find("--max-lag is needed"), std::string::npos);
}

// The names a summary.json lists under "files", in its order.
std::vector<std::string> listedFiles(const std::string& summary) {
  std::vector<std::string> names;
  const size_t start = summary.find("\"files\": [");
  const size_t end = summary.find(']', start);
  // A summary without the list, or with one that is not closed, gives an empty result.
  if (start == std::string::npos || end == std::string::npos) return names;
  // The searched text is ten characters long, so start + 9 is the opening bracket and the quotes
  // around the key itself are passed over. Inside the loop quote moves on to the closing quote, so
  // the step finds the next name's opening one. After the last name the search lands beyond the
  // bracket or gives npos, and both end the loop. Names must hold no quote and no closing bracket.
  for (size_t quote = summary.find('"', start + 9); quote < end;
       quote = summary.find('"', quote + 1)) {
    const size_t closing = summary.find('"', quote + 1);
    names.push_back(summary.substr(quote + 1, closing - quote - 1));
    quote = closing;
  }
  return names;
}

// A run of points or of voxels writes the set a map's run writes, put in place together and
// listed in summary.json, and plot draws its figure again from the folder, fits included.
TEST(VesculanPointInput, SpatialRunsWriteTheOutputSetThatPlotRedraws) {
  ScratchFolder folder;
  std::string csv = "east,north,depth,facies,hole\n";
  for (const auto& sample : kSamples) {
    csv += sample[0] + "," + sample[1] + "," + sample[2] + "," + sample[3] + "," + sample[4] + "\n";
  }
  folder.write("holes.csv", csv);
  std::string voxels = "voxels\n1\nfacies\n";
  // Integer division makes an uneven but repeatable mix of codes 1 and 2: the 36 cells begin 1 2 1
  // 1 2 2 1 2 2 1.
  for (int at = 0; at < 4 * 3 * 3; ++at) voxels += std::to_string(1 + (at * 7 / 5) % 2) + "\n";
  folder.write("voxels.dat", voxels);
  std::string flat = "x,y,class\n";
  // Thirty points in five rows of six: point 7 lies at x = 1, y = 1 and has class 1 + (35 / 3) % 2
  // = 2.
  for (int at = 0; at < 30; ++at) {
    flat += std::to_string(at % 6) + "," + std::to_string(at / 6) + "," +
            std::to_string(1 + (at * 5 / 3) % 2) + "\n";
  }
  folder.write("flat.csv", flat);
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> files;  // besides transiograms.csv, .svg and summary.json
    std::vector<std::string> inSummary;
    std::vector<std::string> legend;  // the series and fitted models the legend names
  };
  const std::string sectorFigures[] = {"transiograms-0.svg", "transiograms-45.svg",
                                       "transiograms-90.svg"};
  // The two runs with three directions expect a further figure for each direction, the voxel run
  // with two expects none. The label 30/0 becomes 30_0 in the file name, as a slash would part
  // folders. The voxels have equal spacings, and their summary gives distances in cells with a
  // cell size of 10.
  const Case cases[] = {
      {{"holes.csv", "--x", "east", "--y", "north", "--z", "depth", "--class", "facies",
        "--hole", "hole", "--width", "0.5", "--max-lag", "6", "--directions",
        "vertical,horizontal,30/0", "--fit", "exponential"},
       {"fit.json", "transiograms-30_0.svg", "transiograms-horizontal.svg",
        "transiograms-vertical.svg"},
       {"\"points\": 12", "\"dimensions\": 3", "\"holes\": 3", "\"width\": 0.5",
        "\"distance_unit\": \"map units\"", "\"label\": \"vertical\"",
        "\"label\": \"30/0\""},
       {"vertical \u00b1 22.5\u00b0", "azimuth 30\u00b0 dip 0\u00b0 \u00b1 22.5\u00b0",
        "exponential models (fitted), vertical \u00b1 22.5\u00b0",
        "exponential models (fitted), horizontal \u00b1 22.5\u00b0"}},
      {{"voxels.dat", "--grid", "3,3,4", "--spacing", "10,10,10", "--max-lag", "3",
        "--directions", "vertical,horizontal", "--fit", "markov"},
       {"fit.json"},
       {"\"layers\": 4", "\"distance_unit\": \"cells\"",
        // The class table's mean lengths, by the directions' labels.
        "\"vertical\": ", "\"horizontal\": ", "\"spacing\": [\n    10,\n    10,\n    10\n  ]",
        "\"cell_size\": 10"},
       {"vertical \u00b1 22.5\u00b0", "horizontal \u00b1 22.5\u00b0",
        "Markov chain model (fitted), vertical \u00b1 22.5\u00b0",
        "Markov chain model (fitted), horizontal \u00b1 22.5\u00b0"}},
      {{"flat.csv", "--max-lag", "3", "--directions", "0,45,90", "--fit", "spherical"},
       {"fit.json", sectorFigures[0], sectorFigures[1], sectorFigures[2]},
       {"\"dimensions\": 2", "\"width\": 1", "\"spacing\": null"},
       {"azimuth 45\u00b0 \u00b1 22.5\u00b0",
        "spherical models (fitted), azimuth 90\u00b0 \u00b1 22.5\u00b0"}},
  };
  // The folder and a user's file in it exist before the first run; the file must outlast the three
  // runs and stay out of their lists.
  std::filesystem::create_directory(folder / "out");
  folder.write("out/notes.txt", "mine");
  // The order of the cases matters, as they share the folder: the voxel run has to clear away the
  // three direction figures that the holes run left.
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"transiograms"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.insert(arguments.end(), {"--output", "out", "--quiet"});
    const ProgramResult result = runVesculan(folder, arguments);
    ASSERT_EQ(result.exitStatus, 0) << c.arguments[0] << ": " << result.standardError;
    std::vector<std::string> expected = c.files;
    expected.insert(expected.end(),
                    {"notes.txt", "summary.json", "transiograms.csv", "transiograms.svg"});
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "out")) {
      present.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no set order, so both sides are sorted before they
    // are compared.
    std::sort(present.begin(), present.end());
    // The earlier case's outputs that this run does not write are gone; notes.txt stays.
    EXPECT_EQ(present, expected) << c.arguments[0];
    const std::string summary = folder.read("out/summary.json");
    std::vector<std::string> listed = listedFiles(summary);
    // summary.json must come last in the list as written, so this is checked before the name is
    // added and the sorting loses that order.
    EXPECT_EQ(listed.back(), "summary.json");
    listed.push_back("notes.txt");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected) << summary;
    // The facts are matched as plain text, so the layout of the JSON counts too, such as the line
    // breaks and indents in the spacing array.
    for (const std::string& fact : c.inSummary) {
      EXPECT_NE(summary.find(fact), std::string::npos) << fact << " in " << summary;
    }
    const std::string figure = folder.read("out/transiograms.svg");
    for (const std::string& name : c.legend) {
      // The name is tied to both ends of the text element. Otherwise the entry for the vertical
      // direction would also be found inside the longer entry of its fitted model.
      EXPECT_NE(figure.find(">" + name + "</text>"), std::string::npos) << name;
    }
    // Only the first entry is looked at, so fit.json has to stay at the front of a case's files
    // for the model curves to be checked.
    if (c.files.front() == "fit.json") {
      for (int model = 1; model <= 2; ++model) {
        EXPECT_NE(figure.find("id=\"model-1-2-" + std::to_string(model) + "\""),
                  std::string::npos);
      }
    }
    // plot is given the folder and none of the run's options, so an equal figure shows that the
    // written files hold what the drawing needs, fits included. The new figure goes beside the
    // output folder, as inside it the next case would find a file it does not expect.
    const ProgramResult again = runVesculan(folder, {"plot", "out", "--output", "again.svg"});
    ASSERT_EQ(again.exitStatus, 0) << again.standardError;
    EXPECT_EQ(folder.read("again.svg"), figure) << c.arguments[0];
  }
}

}  // namespace
}  // namespace vesculan::testing
