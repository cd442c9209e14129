// The program vesculan run end to end: its outputs on the bundled soil map, its refusals
// with their exact lines and exit statuses, its output folder after failures, its progress
// line on a terminal and its stop on Ctrl-C.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/pty_session.hpp"

namespace vesculan::testing {
namespace {

namespace fs = std::filesystem;

// Reads the map from the source tree anew at each call, so a test can write it to a scratch folder
// and later compare the file there with the untouched original.
std::string soilMap() {
  return readFileBytes(std::string(VESCULAN_SOURCE_DIR) + "/examples/meuse_soil.txt");
}

// The scratch folder is the working directory of the run, so plain names such as soil.txt or out
// resolve inside it and messages quote them without a path that changes from run to run.
ProgramResult runVesculan(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                          const RunOptions& options = {}) {
  return runProgram(VESCULAN_BINARY, arguments, folder.path(), "", options);
}

// Every file below a folder with its bytes, by path relative to it.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // A snapshot compares names and bytes only; permissions and times are not part of it, so a
  // change to those alone goes unnoticed.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // Folders get an entry too, so an empty folder left behind, or a file replaced by a folder of
    // the same name, makes two snapshots differ.
    files[name] = entry.is_regular_file() ? readFileBytes(entry.path()) : "<folder>";
  }
  return files;
}

// Keeps empty fields, which the tables need: a row whose last column p is empty still counts that
// column.
std::vector<std::string> splitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, separator)) fields.push_back(field);
  // std::getline reports no field after a final separator. "a,b," yields a and b from the loop,
  // and this line adds the empty third one.
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

// Empty lines in the middle are kept, but a final newline adds no extra element, so the size of
// the result is the number of lines written.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

// A random grid of the given classes in the sample layout.
std::string randomGrid(int columns, int rows, int classes, unsigned seed) {
  // A fixed seed gives the same grid on every run with one standard library. The distribution's
  // mapping is the library's own, so tests should rely on the grid's size and randomness, not on a
  // particular cell.
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> code(1, classes);
  // The header is the columns and rows on one line, then the first and last class code on the
  // next: 9, 4 and 2 classes give "9 4" and "1 2".
  std::string text = std::to_string(columns) + " " + std::to_string(rows) + "\n1 " +
                     std::to_string(classes) + "\n";
  // Three bytes a cell hold a code of up to two digits and its separator. The cast comes first so
  // that the product is formed in size_t and not in int.
  text.reserve(text.size() + static_cast<size_t>(columns) * rows * 3);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      text += std::to_string(code(generator));
      text += column + 1 < columns ? ' ' : '\n';
    }
  }
  return text;
}

// Checks one default run at three depths: the exact console text, the set of files left on disk,
// and the probabilities, which are compared with those the older console program computes from the
// same map.
TEST(VesculanCommand, TheSoilMapGivesItsFilesSummaryAndTheConsoleProgramsProbabilities) {
  ScratchFolder folder;
  folder.write("soil.txt", soilMap());
  const ProgramResult result = runVesculan(folder, {"transiograms", "soil.txt", "--legacy-files"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  // The figures hang together: 1665 + 1084 + 354 = 3103 valid cells, and 1665 / 3103 = 0.5366. The
  // 38 lags are half of the 77 cell widths between the outer column centres, rounded down.
  EXPECT_EQ(result.standardOutput,
            "Grid:        78 x 104 cells (sample)\n"
            "Classes:     3\n"
            "Valid cells: 3103 of 8112\n"
            "Lags:        38 of width 1, the last centred at 38 cell widths\n"
            "Directions:  all (omnidirectional)\n"
            "Written to soil.txt.transiograms: transiograms.csv transiograms.svg "
            "VesculanOmni_1.txt summary.json\n"
            "\n"
            "class  cells  proportion\n"
            "    1   1665      0.5366\n"
            "    2   1084      0.3493\n"
            "    3    354      0.1141\n");
  EXPECT_EQ(folder.read("soil.txt"), soilMap());
  const fs::path out = folder / "soil.txt.transiograms";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename());
  // Directory iteration has no defined order. Sorting compares bytes, so the name with the capital
  // V comes before the lower-case ones.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"VesculanOmni_1.txt", "summary.json",
                                             "transiograms.csv", "transiograms.svg"}));
  // Nothing of the staging folder is left beside the output folder.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"soil.txt", "soil.txt.transiograms"}));

  // The result files are the console program's, with all their lags.
  ScratchFolder console;
  // The console program finds its map under this fixed name in its working directory, so it gets a
  // folder of its own and cannot overwrite the file under test.
  console.write("sampledata.txt", soilMap());
  ASSERT_EQ(runVesculanOmni(console.path(), "1\n").exitStatus, 0);
  const std::string legacy = readFileBytes(out / "VesculanOmni_1.txt");
  EXPECT_EQ(legacy, console.read("VesculanOmni_1.txt"));

  // The table's probabilities are the result files' to four decimals. A last digit may
  // differ by one only where the files' single-precision quotient rounds the other way.
  std::map<int, std::vector<double>> filed;  // lag: p(from, to) at (from - 1) * 3 + to - 1
  for (const std::string& line : lines(legacy)) {
    const std::vector<std::string> fields = splitFields(line, ';');
    // Only rows of numbers pass: short lines, rows with a blank first field and headings with an h
    // in the first field are skipped. Without this filter std::stoi would throw on them.
    if (fields.size() < 10 || fields[0].find_first_not_of(' ') == std::string::npos ||
        fields[0].find('h') != std::string::npos) {
      continue;
    }
    std::vector<double> values;
    for (size_t index = 1; index < 10; ++index) values.push_back(std::stod(fields[index]));
    // The nine values follow the layout noted at the map's declaration: from class 2 to class 3 is
    // at index (2 - 1) * 3 + 3 - 1 = 5.
    filed[std::stoi(fields[0])] = values;
  }
  // The outermost cell centres are 77 columns and 103 rows apart, which is 128.6 cell widths, so
  // lag 129 is needed to hold the farthest distance. This count also proves that the filter above
  // dropped no data row.
  ASSERT_EQ(filed.size(), 130u);  // lags 0 to 129: the whole diagonal
  const std::vector<std::string> table = lines(readFileBytes(out / "transiograms.csv"));
  // One heading, then 9 class pairs with 38 lags each: 343 lines. The table stops at the default
  // last lag, while the result file goes on to 129.
  ASSERT_EQ(table.size(), 1u + 9 * 38);
  EXPECT_EQ(table[0],
            "direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p");
  for (size_t index = 1; index < table.size(); ++index) {
    const std::vector<std::string> fields = splitFields(table[index], ',');
    ASSERT_EQ(fields.size(), 11u) << table[index];
    EXPECT_EQ(fields[0], "omni");
    const int from = std::stoi(fields[2]);
    const int to = std::stoi(fields[3]);
    const int lag = std::stoi(fields[4]);
    const double p = std::stod(fields[10]);
    // at() throws if the result file has no such lag, so a gap there fails the test and is not
    // read as zero.
    const double inFile = filed.at(lag)[static_cast<size_t>((from - 1) * 3 + to - 1)];
    const double ordinary = std::round(p * 1e4) / 1e4;
    // True when the fifth decimal onwards is a half to within a thousandth. For p = 0.12345, p *
    // 1e4 is 1234.5, and both 0.1234 and 0.1235 are fair roundings.
    const bool nearHalf = std::fabs(std::fabs(p * 1e4 - std::trunc(p * 1e4)) - 0.5) < 1e-3;
    if (nearHalf) {
      // Either neighbour lies half a unit of the fourth decimal from p, so the limit is 0.00005
      // with a little slack for the binary representation.
      EXPECT_LE(std::fabs(inFile - p), 0.5e-4 + 1e-9) << table[index];
    } else {
      // The value parsed from the file and the quotient by 1e4 can differ in their last bits,
      // hence the comparison within a few units in the last place.
      EXPECT_DOUBLE_EQ(inFile, ordinary) << table[index];
    }
  }

  const std::string summary = readFileBytes(out / "summary.json");
  // Fragments are looked for, not the whole text, because the run time and thread count vary; for
  // those two only the key is checked. The list of files is one fragment with its line breaks, so
  // its order is fixed as well.
  for (const char* expected :
       {"\"input\": \"soil.txt\"", "\"columns\": 78", "\"rows\": 104", "\"valid_cells\": 3103",
        "\"nodata_cells\": 5009", "\"width\": 1", "\"lag_count\": 38", "\"max_lag\": 38",
        "\"cell_size\": null", "\"unit\": null", "\"cells\": 1665", "\"code\": 3", "\"name\": null",
        "\"azimuth\": 0,\n      \"tolerance\": 180",
        "\"files\": [\n    \"transiograms.csv\",\n    \"transiograms.svg\",\n    "
        "\"VesculanOmni_1.txt\",\n    \"summary.json\"\n  ]",
        "\"seconds\": ", "\"threads\": "}) {
    EXPECT_NE(summary.find(expected), std::string::npos) << expected << "\n" << summary;
  }
}

TEST(VesculanCommand, TheDefaultLagIsHalfTheShorterSideAndTheOutputFolderIsReplacedWhole) {
  ScratchFolder folder;
  // 9 columns, 4 rows: half of the 3 cell widths between the first and last row centre.
  folder.write("strip.txt", randomGrid(9, 4, 2, 7));
  ASSERT_EQ(runVesculan(folder, {"transiograms", "strip.txt", "--output", "out", "--legacy-files",
                                 "--width", "1"})
                .exitStatus,
            0);
  EXPECT_TRUE(folder.exists("out/VesculanOmni_1.txt"));
  // The comma belongs to the search: without it a count of 10 or more beginning with 1 would match
  // too.
  EXPECT_NE(folder.read("out/summary.json").find("\"lag_count\": 1,"), std::string::npos);
  // A later run without the result files leaves none of the earlier run's behind.
  const ProgramResult second =
      runVesculan(folder, {"transiograms", "strip.txt", "--output", "out", "--max-lag", "5"});
  ASSERT_EQ(second.exitStatus, 0) << second.standardError;
  EXPECT_FALSE(folder.exists("out/VesculanOmni_1.txt"));
  // Five lags are more than the default of one, yet the grid's diagonal of about 8.5 cell widths
  // still reaches them, so the request is accepted.
  EXPECT_NE(folder.read("out/summary.json").find("\"lag_count\": 5,"), std::string::npos);
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"out", "strip.txt"}));
}

// Counts the pairs a second time with a slow but obvious double loop, then walks the table row by
// row in its expected order and compares each row with that count.
TEST(VesculanCommand, TheLagMapHoldsThePairsOfEveryOffsetAsThePlainLoopCountsThem) {
  ScratchFolder folder;
  // A small grid with cells without data.
  const int columns = 9, rows = 7, classes = 3, reach = 3;
  std::mt19937 generator(23);
  std::uniform_int_distribution<int> pick(-1, classes);
  std::vector<int> cells;
  // This header repeats columns, rows and classes as text; changing those constants means changing
  // it too.
  std::string text = "9 7\n1 3\n";
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The first draw is negative one time in five and marks no data. Otherwise a second draw
      // gives the class, where -1 and 0 are raised to 1, so class 1 is about three times as
      // frequent as 2 or 3.
      const int code = pick(generator) < 0 ? -9999 : std::max(1, pick(generator));
      cells.push_back(code);
      text += std::to_string(code) + (column + 1 < columns ? " " : "\n");
    }
  }
  folder.write("small.txt", text);
  const ProgramResult result = runVesculan(
      folder, {"transiograms", "small.txt", "--lag-map", std::to_string(reach), "--output", "out"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  // pairs[from][to][dr][dc] by the plain loop over every ordered pair of cells with data.
  const int side = 2 * reach + 1;
  // With reach 3 a side is 7 offsets, -3 to 3, so there are 9 * 49 = 441 counters, including the
  // unused centre offset.
  std::vector<int64_t> pairs(static_cast<size_t>(classes * classes * side * side), 0);
  // Flattens the four indices, with offsets shifted by reach so that they start at 0. From 2 to 3
  // at dr -1, dc 2: (5 * 7 + 2) * 7 + 5 = 264. It returns a reference, so it serves both for
  // counting and for reading.
  const auto at = [&](int from, int to, int dr, int dc) -> int64_t& {
    return pairs[static_cast<size_t>((((from - 1) * classes + to - 1) * side + dr + reach) * side +
                                     dc + reach)];
  };
  for (int first = 0; first < columns * rows; ++first) {
    for (int second = 0; second < columns * rows; ++second) {
      // Cells are stored row by row, so division gives the row and the remainder the column. The
      // offset runs from first to second: cells 10 and 21 of a 9-column grid are at (1, 1) and (2,
      // 3), so dr is 1 and dc is 2.
      const int dr = second / columns - first / columns;
      const int dc = second % columns - first % columns;
      // Both loops cover all cells, so each pair is met in both orders and counted once under an
      // offset and once, with the classes exchanged, under the opposite one.
      if (first == second || std::abs(dr) > reach || std::abs(dc) > reach) continue;
      if (cells[first] < 1 || cells[second] < 1) continue;
      ++at(cells[first], cells[second], dr, dc);
    }
  }
  const std::vector<std::string> table = lines(folder.read("out/lag-map.csv"));
  // Each class pair has 49 offsets less the centre, so the table has 1 + 9 * 48 = 433 lines. The
  // size is asserted first because the loops below index into the table unchecked.
  ASSERT_EQ(table.size(), 1u + classes * classes * (side * side - 1));
  EXPECT_EQ(table[0], "from,to,dr,dc,pairs,from_pairs,p");
  // Runs along with the four loops, so the test also fixes the row order: from changes slowest,
  // then to, then dr, and dc fastest.
  size_t index = 1;
  for (int from = 1; from <= classes; ++from) {
    for (int to = 1; to <= classes; ++to) {
      for (int dr = -reach; dr <= reach; ++dr) {
        for (int dc = -reach; dc <= reach; ++dc) {
          // At the zero offset a cell would be paired with itself; the table leaves that row out,
          // and index must not advance for it.
          if (dr == 0 && dc == 0) continue;
          int64_t fromPairs = 0;
          // The denominator of p is the number of pairs at this offset that start in the from
          // class, whatever class they end in.
          for (int any = 1; any <= classes; ++any) fromPairs += at(from, any, dr, dc);
          std::string expected = std::to_string(from) + "," + std::to_string(to) + "," +
                                 std::to_string(dr) + "," + std::to_string(dc) + "," +
                                 std::to_string(at(from, to, dr, dc)) + "," +
                                 std::to_string(fromPairs) + ",";
          // The integer columns are compared as text up to and including the last comma, which
          // leaves p alone to be compared as a number. A mismatch stops the test, since one
          // missing row would shift all that follow.
          ASSERT_EQ(table[index].substr(0, expected.size()), expected) << index;
          const std::string p = table[index].substr(expected.size());
          // With no pair starting in the class the probability is undefined, and the table shows
          // an empty field, not 0 or nan.
          if (fromPairs == 0) {
            EXPECT_EQ(p, "");
          } else {
            // The comparison is exact, so the table has to write p with enough digits to read back
            // as the same double.
            EXPECT_EQ(std::stod(p), static_cast<double>(at(from, to, dr, dc)) / fromPairs);
          }
          ++index;
        }
      }
    }
  }
  const std::string figure = folder.read("out/lag-map.svg");
  // The figure has a panel for class 2 with itself but none from 1 to 2, although the table holds
  // all nine class pairs.
  EXPECT_NE(figure.find("id=\"lag-map-2-2\""), std::string::npos);
  EXPECT_EQ(figure.find("id=\"lag-map-1-2\""), std::string::npos);
  EXPECT_NE(folder.read("out/summary.json").find("\"lag-map.csv\",\n    \"lag-map.svg\""),
            std::string::npos);
}

TEST(VesculanCommand, DirectionsGiveOneBlockAndOneCurveEachBesideTheResultFiles) {
  ScratchFolder folder;
  folder.write("soil.txt", soilMap());
  const ProgramResult result =
      runVesculan(folder, {"transiograms", "soil.txt", "--directions", "0,90", "--max-lag", "5",
                           "--legacy-files", "--output", "out"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  // No --tolerance is given, so this also fixes the default of 22.5 degrees to either side of each
  // direction.
  EXPECT_NE(result.standardOutput.find("Directions:  0 +/- 22.5 degrees, 90 +/- 22.5 degrees\n"),
            std::string::npos);
  const std::vector<std::string> table = lines(folder.read("out/transiograms.csv"));
  // Two directions with 9 class pairs of 5 lags each: 90 rows below the heading.
  ASSERT_EQ(table.size(), 1u + 2 * 9 * 5);
  // rfind with position 0 matches at the start only, which makes it a test for a prefix. Direction
  // is the outermost order: its second block starts 9 * 5 = 45 rows later.
  EXPECT_EQ(table[1].rfind("0,22.5,1,1,1,", 0), 0u) << table[1];
  EXPECT_EQ(table[1 + 45].rfind("90,22.5,1,1,1,", 0), 0u) << table[46];
  const std::string summary = folder.read("out/summary.json");
  EXPECT_NE(summary.find("\"azimuth\": 90,\n      \"tolerance\": 22.5"), std::string::npos);
  // A tolerance of 180 is how the summary writes an omnidirectional run, so its absence shows that
  // the directions replace that count and are not added to it.
  EXPECT_EQ(summary.find("\"tolerance\": 180"), std::string::npos);
  const std::string figure = folder.read("out/transiograms.svg");
  // The last number in a curve's id counts the directions from 1, so this is the curve of the
  // second one, 90.
  EXPECT_NE(figure.find("id=\"curve-3-3-2\""), std::string::npos);
  // The result files stay omnidirectional and whole.
  ScratchFolder console;
  console.write("sampledata.txt", soilMap());
  ASSERT_EQ(runVesculanOmni(console.path(), "1\n").exitStatus, 0);
  EXPECT_EQ(folder.read("out/VesculanOmni_1.txt"), console.read("VesculanOmni_1.txt"));
}

// Runs both kinds of model on the same estimates, each into a folder named after it, and checks
// that fit.json carries the keys of its own kind and none of the other's.
TEST(VesculanCommand, AFittedModelGivesFitJsonAndCurvesOverTheEstimates) {
  ScratchFolder folder;
  folder.write("soil.txt", soilMap());
  for (const std::string model : {"markov", "spherical"}) {
    const ProgramResult result = runVesculan(
        folder, {"transiograms", "soil.txt", "--width", "2", "--max-lag", "20", "--fit", model,
                 "--output", model});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const std::string fit = folder.read(model + "/fit.json");
    // Position 0 means that the file begins with the model and the proportions; finding them
    // further down would not do.
    EXPECT_EQ(fit.find("{\n  \"model\": \"" + model + "\",\n  \"proportions\": ["), 0u) << fit;
    for (const char* key :
         {"\"fits\": [\n    {\n      \"direction\"", "\"objective\"", "\"error\""}) {
      EXPECT_NE(fit.find(key), std::string::npos) << key;
    }
    const bool markov = model == "markov";
    for (const char* key : {"\"rate_matrix\"", "\"mean_lengths\"", "\"embedded\""}) {
      // Comparing presence with the flag checks both ways in one line: the key must be there for
      // markov and must be missing for spherical.
      EXPECT_EQ(fit.find(key) != std::string::npos, markov) << key;
    }
    for (const char* key : {"\"ranges\"", "\"leaves_unit_interval\"", "\"at_bound\""}) {
      EXPECT_EQ(fit.find(key) != std::string::npos, !markov) << key;
    }
    const std::string figure = folder.read(model + "/transiograms.svg");
    EXPECT_NE(figure.find(markov ? "Markov chain model (fitted)" : "spherical models (fitted)"),
              std::string::npos);
    EXPECT_NE(figure.find("id=\"curve-2-3-1\""), std::string::npos) << "the fitted curve";
    EXPECT_NE(folder.read(model + "/summary.json").find("\"fit.json\""), std::string::npos);
    // A Markov chain gives the classes their mean lengths, in the summary and the table.
    EXPECT_EQ(folder.read(model + "/summary.json").find("\"mean_lengths\": {\n        \"omni\": ") !=
                  std::string::npos,
              markov);
    EXPECT_EQ(result.standardOutput.find("mean length omni") != std::string::npos, markov);
  }
  // An unknown model name is a mistake on the command line, so it ends with status 2, and the
  // message lists the four names accepted.
  const ProgramResult refused = runVesculan(folder, {"transiograms", "soil.txt", "--fit", "linear"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.standardError.find("--fit needs markov, exponential, spherical or gaussian"),
            std::string::npos);
}

// Status 1 stands for a map or a request that does not fit the map, status 2 for a command line
// that is wrong in itself.
TEST(VesculanCommand, RefusalsSayWhatIsWrongAndEndWithTheirStatus) {
  struct Case {
    std::string input;
    std::vector<std::string> arguments;
    int status;
    std::string error;
  };
  // Positions in messages are line and column counted from 1: in "1 2 3 2.5 1" the bad code starts
  // at column 7. The limits are tested one step beyond: 36 classes against 35, and 3002 cells in a
  // row, written 3002*1, giving 3001 lags against 3000.
  const Case cases[] = {
      {"5 2\n1 3\n1 2 3 2.5 1\n1 1 1 1 1\n",
       {"transiograms", "in.txt"},
       1,
       "vesculan: in.txt:3:7: '2.5' is not an integer class code\n"},
      {"5 2\n1 3\n1 2 3 2 1\n1,1, 7 1 1\n",
       {"transiograms", "in.txt"},
       1,
       "vesculan: in.txt:4:6: class code 7 is outside the file's class range 1..3; correct the "
       "code or the range, or mark no data with 0 or -9999\n"},
      {"5 x\n1 3\n",
       {"transiograms", "in.txt"},
       1,
       "vesculan: in.txt:1:3: 'x' is not an integer; a sample file begins with its columns and "
       "rows, then its first and last class code\n"},
      {"3 3\n1 2\n1 1 1\n2 2\n",
       {"transiograms", "in.txt"},
       1,
       "vesculan: in.txt: the file ends before all the cells its first line announces; check "
       "its columns and rows\n"},
      {"2 1\n1 2\n0 -9999\n",
       {"transiograms", "in.txt"},
       1,
       "vesculan: in.txt: no cell holds data (every one is 0 or -9999); there is nothing to "
       "count\n"},
      {"2 1\n1 3\n1 2\n",
       {"transiograms", "in.txt", "--classes", "1,4"},
       1,
       "vesculan: --classes names class 4, and the map's classes are 1..3\n"},
      {"2 1\n1 36\n1 2\n",
       {"transiograms", "in.txt", "--legacy-files"},
       1,
       "vesculan: --legacy-files takes at most 35 classes, and the map has 36; leave "
       "--legacy-files out\n"},
      {"3002 1\n1 1\n3002*1\n",
       {"transiograms", "in.txt", "--legacy-files"},
       1,
       "vesculan: --legacy-files takes at most 3000 lags, and the map at width 1 has 3001; give a "
       "larger --width or leave --legacy-files out\n"},
      {"",
       {"transiograms", "missing.txt"},
       1,
       "vesculan: cannot open 'missing.txt': no such file; check the name\n"},
      {"",
       {"transiograms"},
       2,
       "vesculan: transiograms needs the INPUT map: vesculan transiograms INPUT; see 'vesculan "
       "--help'\n"},
      {"",
       {"transiograms", "in.txt", "--colour"},
       2,
       "vesculan: unknown option '--colour'; see 'vesculan --help'\n"},
      {"",
       {"transiograms", "in.txt", "--width", "0"},
       2,
       "vesculan: --width needs a whole number from 1 to 100, not '0'; see 'vesculan --help'\n"},
      {"",
       {"transiograms", "in.txt", "--y-range", "log"},
       2,
       "vesculan: --y-range is 'unit' or 'column', not 'log'; see 'vesculan --help'\n"},
      {"",
       {"transiograms", "in.txt", "--tolerance", "10"},
       2,
       "vesculan: --tolerance needs --directions; see 'vesculan --help'\n"},
      {"",
       {"frobnicate"},
       2,
       "vesculan: unknown command 'frobnicate': the commands are transiograms and plot; see "
       "'vesculan --help'\n"},
      {"", {}, 2, "vesculan: a command is needed: transiograms or plot; see 'vesculan --help'\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    // An empty input means that no file is made. The cases that name in.txt without one show that
    // a wrong option is reported before the map is opened, as the message would otherwise be about
    // the missing file.
    if (!c.input.empty()) folder.write("in.txt", c.input);
    const ProgramResult result = runVesculan(folder, c.arguments);
    EXPECT_EQ(result.exitStatus, c.status) << c.error;
    // The whole of standard error is compared, so a refusal is exactly one line with no progress
    // or warning around it.
    EXPECT_EQ(result.standardError, c.error);
    EXPECT_EQ(result.standardOutput, "");
    // Nothing is created beside INPUT, and INPUT stays as it was.
    EXPECT_EQ(folder.entries().size(), c.input.empty() ? 0u : 1u) << c.error;
    if (!c.input.empty()) EXPECT_EQ(folder.read("in.txt"), c.input);
  }
}

// The output folder with the outputs of an earlier run, to see that a failed run keeps them.
class EarlierOutputs : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on without the earlier
  // outputs in place.
  void SetUp() override {
    folder_.write("soil.txt", soilMap());
    ASSERT_EQ(runVesculan(folder_, {"transiograms", "soil.txt", "--output", "out", "--max-lag", "4",
                                    "--legacy-files"})
                  .exitStatus,
              0);
    before_ = snapshot(folder_.path());
  }
  // The snapshot covers the folder around out as well, so staging left beside it counts as a
  // change just like an altered output.
  void expectUnchanged() const { EXPECT_EQ(snapshot(folder_.path()), before_); }

  ScratchFolder folder_;
  std::map<std::string, std::string> before_;
};

TEST_F(EarlierOutputs, AFolderInThePlaceOfAnOutputStopsTheRunBeforeAnythingChanges) {
  // The file has to go first, because a folder cannot be created while its name is taken.
  fs::remove(folder_ / "out/transiograms.svg");
  fs::create_directory(folder_ / "out/transiograms.svg");
  // The test has itself changed the folder since SetUp, so the state to compare with is taken
  // again.
  before_ = snapshot(folder_.path());
  // This run asks for other lags than the earlier one and no result files, so even a partly
  // finished replacement would show in the snapshot.
  const ProgramResult result =
      runVesculan(folder_, {"transiograms", "soil.txt", "--output", "out"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError,
            "vesculan: cannot replace 'out/transiograms.svg': it is a folder; move it away or "
            "choose another output folder with --output\n");
  expectUnchanged();
}

TEST_F(EarlierOutputs, AnOutputFolderTheUserMayNotWriteIsLeftAsItWas) {
  // Opens the way to the map for the other user: the parent folder allows everything and soil.txt
  // can be read, so that the refusal is about out itself.
  fs::permissions(folder_.path(), fs::perms::all);
  fs::permissions(folder_ / "soil.txt", fs::perms::owner_read | fs::perms::others_read,
                  fs::perm_options::add);
  // Root may normally write whatever a folder's permissions say, so the refusal can only be seen
  // when the program runs as another user.
  RunOptions unprivileged;
  unprivileged.asUnprivilegedUser = true;
  const ProgramResult result =
      runVesculan(folder_, {"transiograms", "soil.txt", "--output", "out"}, unprivileged);
  ASSERT_NE(result.exitStatus, 125) << "cannot drop privileges";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError,
            "vesculan: cannot write into the output folder 'out': Permission denied; choose "
            "another with --output\n");
  expectUnchanged();
}

TEST(VesculanCommand, AFullFileSystemLeavesTheOutputFolderAsItWas) {
  ScratchFolder mountPoint;
  // The mount is attempted only as root, because || stops at the first true operand. A refused
  // mount, as in a restricted container, skips the test too and does not fail it.
  if (::geteuid() != 0 ||
      ::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "needs root to mount a tmpfs";
  }
  // Unmounts on every way out, also when an ASSERT returns early. Declared after mountPoint, it is
  // destroyed before it, so the file system is gone when the scratch folder is cleaned up.
  // MNT_DETACH lets the unmount succeed even if something still uses the mount.
  struct Unmount {
    const ScratchFolder& folder;
    ~Unmount() { ::umount2(folder.path().c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  ScratchFolder inputs;
  inputs.write("soil.txt", soilMap());
  // The output lies outside the working directory of the run, so it is given by its full path,
  // which the error message then repeats.
  const std::string out = (mountPoint / "out").string();
  // Two lags keep the first outputs small enough for the 256 KiB of the file system.
  ASSERT_EQ(runVesculan(inputs, {"transiograms", "soil.txt", "--output", out, "--max-lag", "2"})
                .exitStatus,
            0);
  // Taken before the filler exists, so the filler must be removed again before the comparison at
  // the end.
  const auto before = snapshot(mountPoint.path());
  {
    std::string filler(4096, 'x');
    FILE* file = std::fopen((mountPoint / "filler").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Writes blocks of 4096 bytes until one is not taken in full, which happens when the file
    // system has no room left. The body is empty because the condition does the work.
    while (std::fwrite(filler.data(), 1, filler.size(), file) == filler.size()) {
    }
    std::fclose(file);
  }
  const ProgramResult result =
      runVesculan(inputs, {"transiograms", "soil.txt", "--output", out, "--legacy-files"});
  EXPECT_EQ(result.exitStatus, 1);
  // Only the beginning is fixed: the message names a file in the output folder, but which file
  // meets the full disk first is left open.
  EXPECT_EQ(result.standardError.rfind("vesculan: cannot write '" + out + "/", 0), 0u)
      << result.standardError;
  EXPECT_NE(result.standardError.find("No space left on device"), std::string::npos)
      << result.standardError;
  fs::remove(mountPoint / "filler");
  EXPECT_EQ(snapshot(mountPoint.path()), before);
}

TEST(VesculanCommand, HelpAndVersionGoToStandardOutput) {
  ScratchFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    std::string start;
  };
  // The folder is empty, so the case with soil.txt shows that --help wins before the map is looked
  // for. The version is checked only to its major number, so later minor versions pass.
  const Case cases[] = {
      {{"--help"}, "Usage: vesculan COMMAND [ARGUMENTS]\n"},
      {{"transiograms", "--help"}, "Usage: vesculan transiograms INPUT [OPTIONS]\n"},
      {{"transiograms", "soil.txt", "--help"}, "Usage: vesculan transiograms INPUT [OPTIONS]\n"},
      {{"plot", "--help"}, "Usage: vesculan plot DIR [OPTIONS]\n"},
      {{"--version"}, "vesculan 1."},
  };
  for (const Case& c : cases) {
    const ProgramResult result = runVesculan(folder, c.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput.rfind(c.start, 0), 0u) << result.standardOutput;
    EXPECT_EQ(result.standardError, "");
  }
  const std::string help = runVesculan(folder, {"transiograms", "--help"}).standardOutput;
  EXPECT_NE(help.find("beyond it pairs come from\n                       the map's edges only"),
            std::string::npos);
}

// Standard output on a full device: help, version and the run's summary are lost, so each
// run fails and says so on standard error.
TEST(VesculanCommand, StandardOutputThatRefusesItsTextIsAFailure) {
  ScratchFolder folder;
  folder.write("soil.txt", soilMap());
  for (const std::string arguments : {"--help", "--version", "transiograms soil.txt --width 2"}) {
    // bash takes the program as $0 and the arguments as $1. $1 is left unquoted on purpose so that
    // it splits into words, and exec makes the program's exit status that of the run. Every write
    // to /dev/full fails for want of space.
    const ProgramResult result = runProgram(
        "/bin/bash", {"-c", "exec \"$0\" $1 >/dev/full", VESCULAN_BINARY, arguments},
        folder.path(), "");
    EXPECT_EQ(result.exitStatus, 1) << arguments;
    EXPECT_EQ(result.standardError, "vesculan: cannot write to standard output\n") << arguments;
  }
  // Only the summary text was lost: the result files were already in place when the write to
  // standard output failed.
  EXPECT_TRUE(folder.exists("soil.txt.transiograms/transiograms.csv"));
}

TEST_F(EarlierOutputs, PlotDrawsTheFigureAgainFromTheTableAndTheSummary) {
  const std::string table = folder_.read("out/transiograms.csv");
  const std::string first = folder_.read("out/transiograms.svg");
  EXPECT_NE(first.find("id=\"panel-3-3\""), std::string::npos);
  // Without --output, plot writes over the figure inside the folder it reads, here with two of the
  // three classes.
  const ProgramResult result =
      runVesculan(folder_, {"plot", "out", "--classes", "1,2", "--y-range", "column"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  const std::string again = folder_.read("out/transiograms.svg");
  EXPECT_NE(again.find("id=\"panel-1-2\""), std::string::npos);
  EXPECT_EQ(again.find("id=\"panel-3-3\""), std::string::npos);
  EXPECT_NE(again.find("classes 1, 2 of 3"), std::string::npos);
  EXPECT_EQ(folder_.read("out/transiograms.csv"), table);
  // The same options give the figure of a new count.
  ASSERT_EQ(runVesculan(folder_, {"plot", "out", "--output", "again.svg"}).exitStatus, 0);
  // Byte for byte the figure of the original run, although a narrower one was drawn in between:
  // plot keeps nothing of its earlier options, and the figure may hold nothing that varies between
  // runs, such as a time.
  EXPECT_EQ(folder_.read("again.svg"), first);

  const ProgramResult missing = runVesculan(folder_, {"plot", "nowhere"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.standardError,
            "vesculan: cannot read 'nowhere/summary.json': No such file or directory; DIR is the "
            "output folder of vesculan transiograms\n");
  const ProgramResult unknownClass = runVesculan(folder_, {"plot", "out", "--classes", "4"});
  EXPECT_EQ(unknownClass.exitStatus, 1);
  EXPECT_EQ(unknownClass.standardError,
            "vesculan: --classes names class 4, and the results' classes are 1..3\n");
}

// A count long enough that the library reports on its way (it does every 200 ms). The tests
// have the progress line show from the first report on, and the count hold at that report
// where they interrupt it (the program's test settings, count_test_settings.hpp), so that
// what they see does not hang on the machine's speed.
class LongCount : public ::testing::Test {
 protected:
  // 1.44 million cells in 12 classes, to be counted on one thread, so that the count lasts beyond
  // the first report.
  void SetUp() override { folder_.write("wide.txt", randomGrid(1200, 1200, 12, 3)); }
  // The count's command line, run through env with the settings.
  static std::vector<std::string> command(bool holds, bool quiet = false) {
    // env reads the leading NAME=VALUE words as settings, then runs the next word as the program
    // with the rest as its arguments. The settings thus reach only the child and not the test
    // process.
    std::vector<std::string> line = {"VESCULAN_PROGRESS_DELAY_MS=0"};
    // Two minutes is longer than any single wait in the tests that interrupt the count, so it
    // cannot finish by itself before the interrupt arrives.
    if (holds) line.push_back("VESCULAN_COUNT_HOLD_MS=120000");
    line.push_back(VESCULAN_BINARY);
    line.insert(line.end(), {"transiograms", "wide.txt", "--threads", "1", "--output", "out"});
    if (quiet) line.push_back("--quiet");
    return line;
  }
  static constexpr const char* kEnv = "/usr/bin/env";
  static constexpr const char* kInterrupted =
      "vesculan: interrupted; the output folder was left as it was\n";
  ScratchFolder folder_;
};

TEST_F(LongCount, ShowsItsProgressOnATerminalAndNothingWithoutOne) {
  TerminalSettings settings;
  settings.standardErrorOnTerminal = true;
  // This count is not held: it has to show progress and then run to its regular end.
  PtySession session(kEnv, command(false), folder_.path(), settings);
  EXPECT_TRUE(session.waitForOutput("% done", std::chrono::seconds(60)));
  const PtyResult result = session.finish(std::chrono::seconds(120));
  EXPECT_EQ(result.exitStatus, 0);
  const std::string& shown = result.terminalOutput;
  EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
  // The line is erased before the summary.
  const size_t summary = shown.find("Grid:");
  ASSERT_NE(summary, std::string::npos);
  // The progress line is wiped with backspaces, so the last character before the summary is one of
  // them.
  EXPECT_EQ(shown[summary - 1], '\b');

  // Without a terminal, and on a terminal with --quiet, the same count held at its first
  // report shows nothing, and an interrupt stops it.
  std::vector<std::string> script = {
      "-c", "exec timeout --preserve-status -s INT 2.5 \"$0\" \"$@\"", kEnv};
  // These words become "$@" of the script, with env as $0. timeout sends SIGINT after 2.5 seconds,
  // and --preserve-status hands on the program's own exit status in place of timeout's 124.
  for (const std::string& argument : command(true)) script.push_back(argument);
  const ProgramResult piped = runProgram("/bin/bash", script, folder_.path(), "");
  // 130 is 128 plus 2, the number of SIGINT, the usual status for a program ended by Ctrl-C.
  EXPECT_EQ(piped.exitStatus, 130);
  EXPECT_EQ(piped.standardError, kInterrupted);
  PtySession quietSession(kEnv, command(true, true), folder_.path(), settings);
  // Waits the full 2.5 seconds in vain. The hold keeps the count alive meanwhile, so the silence
  // cannot come from a run that is already over.
  EXPECT_FALSE(quietSession.waitForOutput("% done", std::chrono::milliseconds(2500)));
  // Byte 3 is what Ctrl-C sends; the terminal turns it into SIGINT for the program in its
  // foreground.
  quietSession.send("\x03");
  const PtyResult quietResult = quietSession.finish(std::chrono::seconds(60));
  EXPECT_EQ(quietResult.exitStatus, 130);
  // Equality with the whole output proves that neither progress nor a summary reached the
  // terminal.
  EXPECT_EQ(quietResult.terminalOutput, kInterrupted);
}

TEST_F(LongCount, CtrlCStopsTheCountAndLeavesTheFolderAsItWas) {
  fs::create_directory(folder_ / "out");
  // A made-up file stands in for earlier results, so any replacement of the folder's content would
  // be noticed.
  folder_.write("out/summary.json", "an earlier run\n");
  const auto before = snapshot(folder_.path());
  TerminalSettings settings;
  settings.standardErrorOnTerminal = true;
  PtySession session(kEnv, command(true), folder_.path(), settings);
  // The interrupt must hit a count under way, so the test goes no further until progress has been
  // seen.
  ASSERT_TRUE(session.waitForOutput("% done", std::chrono::seconds(60)));
  const auto interrupted = std::chrono::steady_clock::now();
  session.send("\x03");
  const PtyResult result = session.finish(std::chrono::seconds(60));
  // Five seconds is far below the hold of 120, so the interrupt has to break the hold and not wait
  // it out.
  EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(5));
  EXPECT_EQ(result.exitStatus, 130);
  // Searched for and not compared whole, because progress text comes before it on this terminal.
  EXPECT_NE(result.terminalOutput.find(kInterrupted), std::string::npos);
  EXPECT_EQ(snapshot(folder_.path()), before);
}

}  // namespace
}  // namespace vesculan::testing

namespace vesculan::testing {
namespace {

// Follows one run with four directions, a fit and a cell size through fit.json, the summary, the
// console table and the figures, then draws from its folder with plot and at last replaces it by a
// plainer run.
TEST(VesculanCommand, EveryDirectionIsFittedAndDrawnWithTheClassTableInMapUnits) {
  ScratchFolder folder;
  folder.write("soil.txt", soilMap());
  const ProgramResult result = runVesculan(
      folder, {"transiograms", "soil.txt", "--directions", "0,45,90,135", "--fit", "markov",
               "--max-lag", "12", "--cell-size", "40", "--unit", "m", "--output", "a/b/out",
               "--quiet"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  // The missing parents of the output folder were made.
  EXPECT_TRUE(folder.exists("a/b/out/fit.json"));
  const std::string fit = folder.read("a/b/out/fit.json");
  // One proportion vector, then one fit per direction in the run's order.
  EXPECT_EQ(fit.find("{\n  \"model\": \"markov\",\n  \"proportions\": ["), 0u);
  size_t at = 0;
  for (const char* azimuth : {"0", "45", "90", "135"}) {
    // Each search starts where the last one ended, so the directions must appear in this order.
    // Once one is missing, at is npos and the later searches fail as well.
    at = fit.find(std::string("\"direction\": {\n        \"azimuth\": ") + azimuth + ",", at);
    EXPECT_NE(at, std::string::npos) << azimuth;
  }
  EXPECT_NE(fit.find("\"mean_lengths_in_units\""), std::string::npos);
  EXPECT_EQ(fit.find("\"proportions\"", fit.find("\"proportions\"") + 1), std::string::npos)
      << "proportions once only";

  const std::string summary = folder.read("a/b/out/summary.json");
  for (const char* key : {"\"mean_lengths\": {\n        \"0\": ", "\"mean_lengths_in_units\"",
                          "\"anisotropy\": {\n        \"longest\": {\n          \"direction\": "}) {
    EXPECT_NE(summary.find(key), std::string::npos) << key;
  }
  // The run has --quiet, and yet the summary is on standard output: the option does not silence
  // it.
  EXPECT_NE(result.standardOutput.find("Grid:        78 x 104 cells of 40 m (sample)\n"),
            std::string::npos);
  EXPECT_NE(result.standardOutput.find("\n\nclass  cells  proportion  mean length 0"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_NE(result.standardOutput.find(" m) at "), std::string::npos) << result.standardOutput;

  // Four directions and their four models in the combined figure; one direction and its own
  // model in each direction's figure.
  const std::string combined = folder.read("a/b/out/transiograms.svg");
  EXPECT_NE(combined.find("id=\"curve-1-2-4\""), std::string::npos);
  EXPECT_NE(combined.find("id=\"model-1-2-4\""), std::string::npos);
  for (const char* label : {"0", "45", "90", "135"}) {
    const std::string name = std::string("a/b/out/transiograms-") + label + ".svg";
    ASSERT_TRUE(folder.exists(name)) << name;
    const std::string own = folder.read(name);
    // A direction's own figure numbers its curves from 1 again, so 45, the second curve of the
    // combined figure, is curve 1 in its own file.
    EXPECT_NE(own.find("id=\"model-1-2-1\""), std::string::npos) << name;
    EXPECT_EQ(own.find("id=\"curve-1-2-2\""), std::string::npos) << name;
    EXPECT_EQ(own.find("id=\"model-1-2-2\""), std::string::npos) << name;
  }

  // plot draws the same figure again from the folder, fits included, and says where.
  const ProgramResult again =
      runVesculan(folder, {"plot", "a/b/out", "--output", "again.svg"});
  ASSERT_EQ(again.exitStatus, 0) << again.standardError;
  EXPECT_EQ(again.standardOutput, "Written to again.svg\n");
  EXPECT_EQ(folder.read("again.svg"), combined);
  const ProgramResult ranges =
      runVesculan(folder, {"plot", "a/b/out", "--classes", "1,2-3", "--output", "ranges.svg"});
  ASSERT_EQ(ranges.exitStatus, 0) << ranges.standardError;
  // A list may mix single classes and ranges: "1,2-3" selects 1, 2 and 3, so the panel of class 3
  // must be drawn.
  EXPECT_NE(folder.read("ranges.svg").find("id=\"panel-3-3\""), std::string::npos);

  // A later run of one direction leaves none of the earlier run's direction figures.
  ASSERT_EQ(runVesculan(folder, {"transiograms", "soil.txt", "--max-lag", "12", "--output",
                                 "a/b/out", "--quiet"})
                .exitStatus,
            0);
  // This run has neither directions nor a fit, so both kinds of file could only be left over from
  // the run before.
  EXPECT_FALSE(folder.exists("a/b/out/transiograms-45.svg"));
  EXPECT_FALSE(folder.exists("a/b/out/fit.json"));
}

// A fit that ends at a bound is still a result: the run succeeds with status 0, and the doubt is
// reported as a warning, which --quiet does not suppress.
TEST(VesculanCommand, SuspiciousBasicFitsAreNamedOnStandardError) {
  ScratchFolder folder;
  // Cells drawn apart: every transiogram is at its sill from the first lag.
  folder.write("noise.txt", randomGrid(40, 40, 3, 7));
  const ProgramResult result =
      runVesculan(folder, {"transiograms", "noise.txt", "--fit", "exponential", "--max-lag",
                           "10", "--quiet"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardError.rfind("vesculan: warning: the exponential fit (omnidirectional): "
                                       "the ranges of 1 -> 1, ",
                                       0),
            0u)
      << result.standardError;
  // All doubtful class pairs share one line, however many there are.
  EXPECT_EQ(lines(result.standardError).size(), 1u);
  const std::string fit = folder.read("noise.txt.transiograms/fit.json");
  // In fit.json the same finding is a list of from and to pairs, and 1 to 1 comes first as it does
  // in the warning.
  EXPECT_NE(fit.find("\"at_bound\": [\n        [\n          1,\n          1\n        ],"),
            std::string::npos)
      << fit;
}

TEST(VesculanCommand, AFolderInThePlaceOfADirectionsFigureLeavesTheOutputsAsTheyWere) {
  ScratchFolder folder;
  folder.write("soil.txt", soilMap());
  // Kept in a variable because the second run must be the same command, with only the state of the
  // folder changed.
  const std::vector<std::string> run = {"transiograms", "soil.txt", "--directions", "0,45,90",
                                        "--max-lag", "5", "--fit", "markov", "--output", "out",
                                        "--quiet"};
  ASSERT_EQ(runVesculan(folder, run).exitStatus, 0);
  // The name of this figure depends on --directions, so the check for folders in the way has to
  // cover names made from the options and not just the fixed ones.
  fs::remove(folder / "out/transiograms-90.svg");
  fs::create_directory(folder / "out/transiograms-90.svg");
  const auto before = snapshot(folder / "out");
  const ProgramResult again = runVesculan(folder, run);
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_NE(again.standardError.find("cannot replace 'out/transiograms-90.svg': it is a folder"),
            std::string::npos)
      << again.standardError;
  EXPECT_EQ(snapshot(folder / "out"), before);
}

TEST(VesculanCommand, NewOptionsAreCheckedAndTheLagWidthHasItsAlias) {
  ScratchFolder folder;
  folder.write("soil.txt", soilMap());
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string error;
  };
  // Only the first case depends on the map and ends with 1. Giving --width and --lag-width
  // together counts as giving --width twice, since the two are one option.
  const Case cases[] = {
      {{"transiograms", "soil.txt", "--max-lag", "500"},
       1,
       "vesculan: --max-lag 500 lies beyond lag 129, the lag of the farthest pair of valid "
       "cells at width 1; give --max-lag 129 or less\n"},
      {{"transiograms", "soil.txt", "--unit", "m"}, 2, "vesculan: --unit needs --cell-size; see 'vesculan --help'\n"},
      {{"transiograms", "soil.txt", "--cell-size", "0"},
       2,
       "vesculan: --cell-size needs the side of a cell in map units, a number above 0, not '0'; "
       "see 'vesculan --help'\n"},
      {{"transiograms", "soil.txt", "--width", "2", "--lag-width", "3"},
       2,
       "vesculan: --width given twice; see 'vesculan --help'\n"},
      {{"transiograms", "soil.txt", "--classes", "3-1"},
       2,
       "vesculan: --classes: the range \"3-1\" runs backwards; write it 1-3; see 'vesculan "
       "--help'\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = runVesculan(folder, c.arguments);
    EXPECT_EQ(result.exitStatus, c.status) << c.error;
    EXPECT_EQ(result.standardError, c.error);
  }
  // None of the cases names an output, so this default folder is where a refused run would have
  // left something.
  EXPECT_FALSE(folder.exists("soil.txt.transiograms"));
  // A refused run leaves no parent folder of its output behind.
  EXPECT_EQ(runVesculan(folder, {"transiograms", "soil.txt", "--max-lag", "500", "--output",
                                 "new/parents/out"})
                .exitStatus,
            1);
  // The limit on --max-lag is known only after the map is read, so the parent folders must not be
  // made before that check.
  EXPECT_FALSE(folder.exists("new"));
  for (const char* option : {"--width", "--lag-width"}) {
    // Gives the folders out--width and out--lag-width, one for each spelling.
    const std::string out = std::string("out") + option;
    ASSERT_EQ(runVesculan(folder, {"transiograms", "soil.txt", option, "3", "--output", out,
                                   "--quiet"})
                  .exitStatus,
              0);
    EXPECT_NE(folder.read(out + "/summary.json").find("\"width\": 3,"), std::string::npos);
  }
  // The tables are compared and not the summaries, which hold the run time and can differ between
  // equal runs.
  EXPECT_EQ(folder.read("out--width/transiograms.csv"), folder.read("out--lag-width/transiograms.csv"));
}

}  // namespace
}  // namespace vesculan::testing
