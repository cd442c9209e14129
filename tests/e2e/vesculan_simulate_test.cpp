// The command vesculan simulate end to end: the Jura map fitted and conditioned on itself,
// the conditioning of rasters, sample files and point tables, what it reports, and its
// refusal of conditioning data outside the mapped cells.

#include <gtest/gtest.h>
#ifdef VESCULAN_READS_RASTERS

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "vesculan/raster.hpp"

namespace vesculan::testing {
namespace {

namespace fs = std::filesystem;

// Runs the simulate command on flat maps and compares the GeoTIFFs and the report it produces with
// the conditioning it was given. bandsOf and sampleCells bring rasters and sample files to one
// form, a flat vector row by row with 0 for no data, so that one index means one cell in both;
// sampleFile goes the other way. The first test conditions every mapped cell, which fixes all
// outputs in advance. The others cover conditioning where the map has no data, the forms
// conditioning can take, and the report with and without -q. The whole is compiled only where
// rasters can be read.
const std::vector<std::string> kOutputs = {"frequencies.tif", "most-frequent.tif",
                                           "realizations.svg", "realizations.tif",
                                           "summary.json"};

// Two classes, one rate matrix for every direction, rates per cell width.
const char* const kTwoClassModel =
    R"({"model": "spatial_markov", "unit": "cell", "proportions": [0.6, 0.4],
        "rates": [[-0.1, 0.1], [0.15, -0.15]]})";

ProgramResult runVesculan(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(VESCULAN_BINARY, arguments, folder.path(), "");
}

// Every band of a raster: band by band, row by row, no data as 0.
std::vector<std::vector<double>> bandsOf(const fs::path& path, int bandCount) {
  std::vector<std::vector<double>> bands;
  // Bands are numbered from 1 but stored from 0, so realization r, or class k, is found at index r
  // - 1 or k - 1.
  for (int band = 1; band <= bandCount; ++band) {
    const RasterBand raster(path, band);
    const RasterCells cells = raster.read(raster.wholeRaster());
    // Starts at zero and takes over only the cells that have data, so the number a raster stores
    // for no data never enters a comparison.
    std::vector<double> values(cells.values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i)
      if (cells.hasData[i]) values[i] = cells.values[i];
    bands.push_back(std::move(values));
  }
  return bands;
}

// The cells of a sample file, -9999 (no data) as 0.
std::vector<int> sampleCells(const std::string& text, int& columns, int& rows) {
  std::istringstream stream(text);
  int first = 0, last = 0;
  // The header is four numbers: columns, rows, and the first and last class code. The size goes
  // back to the caller through the references, and the two codes are read only to get past them.
  stream >> columns >> rows >> first >> last;
  std::vector<int> cells(static_cast<size_t>(columns) * rows);
  for (int& cell : cells) {
    stream >> cell;
    // Turns any negative code into 0, not just -9999, to match what bandsOf gives for a cell
    // without data.
    if (cell < 0) cell = 0;
  }
  return cells;
}

std::string sampleFile(int columns, int rows, const std::vector<int>& cells) {
  // The header always announces classes 1 to 2, so the cells passed in may hold only 0, 1 and 2.
  std::string text = std::to_string(columns) + " " + std::to_string(rows) + "\n1 2\n";
  for (size_t i = 0; i < cells.size(); ++i) {
    text += cells[i] == 0 ? "-9999" : std::to_string(cells[i]);
    // Ends a line after each full row: with 6 columns, after cells 5, 11, 17 and so on.
    text += (i + 1) % columns == 0 ? "\n" : " ";
  }
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // Blank lines are kept as empty entries; the report's table is found by index and has such a
  // line above it.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A reversible model of five classes: each leaves at rate c (1 - p_j) for the others, in
// proportion to theirs, c twice as large north as east.
std::string fiveClassModel() {
  // These must stay equal to the proportions written in the JSON text below, since the matrices
  // are built from them. The rates are then reversible: p_j times the rate from j to k is c p_j
  // p_k, the same in both directions.
  const std::vector<double> p = {0.2, 0.3, 0.25, 0.1, 0.15};
  // Writes one matrix as JSON, each row summing to zero. For c = 0.2 the first row is -0.2 x 0.8 =
  // -0.16, then 0.06, 0.05, 0.02 and 0.03. The six decimals of to_string hold all these values in
  // full.
  auto matrix = [&](double c) {
    std::string text = "[";
    for (size_t j = 0; j < p.size(); ++j) {
      text += j ? ", [" : "[";
      for (size_t k = 0; k < p.size(); ++k)
        text += (k ? ", " : "") + std::to_string(j == k ? -c * (1 - p[j]) : c * p[k]);
      text += "]";
    }
    return text + "]";
  };
  return R"({"model": "spatial_markov", "unit": "cell", "proportions": [0.2, 0.3, 0.25, 0.1, )"
         R"(0.15], "rates": {"east": )" +
         matrix(0.2) + R"(, "north": )" + matrix(0.4) + "}}";
}

TEST(VesculanSimulate, TheJuraMapConditionedOnItselfKeepsEveryMappedCell) {
  // Thirty rows across the middle of the Jura rock map, mapped and unmapped cells.
  const std::vector<std::string> rowsOfMap =
      linesOf(readFileBytes(std::string(VESCULAN_SOURCE_DIR) + "/examples/jura_rock.txt"));
  ASSERT_EQ(rowsOfMap.size(), 2u + 117);
  // The cut needs a header of its own, as the number of rows is now 30.
  std::string map = "97 30\n1 5\n";
  for (int row = 40; row < 70; ++row) map += rowsOfMap[2 + row] + "\n";
  ScratchFolder folder;
  folder.write("jura_rock.txt", map);
  folder.write("model.json", fiveClassModel());
  constexpr int kRealizations = 2;
  // One file is both the map and its conditioning, so no mapped cell is left to draw. Each
  // realization must then equal the map whatever the seed, and the checks below can be exact.
  const ProgramResult result = runVesculan(
      folder, {"simulate", "--model", "model.json", "--like", "jura_rock.txt", "--conditioning",
               "jura_rock.txt", "--realizations", std::to_string(kRealizations), "--seed", "3",
               "--output", "sim", "--quiet"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");

  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder / "sim"))
    written.push_back(entry.path().filename());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, kOutputs);

  int columns = 0, rows = 0;
  const std::vector<int> cells = sampleCells(map, columns, rows);
  constexpr int K = 5;
  const auto realizations = bandsOf(folder / "sim" / "realizations.tif", kRealizations);
  // Entry 0 counts the cells without data, and entries 1 to 5 the classes.
  std::vector<int64_t> classCells(K + 1, 0);
  for (size_t i = 0; i < cells.size(); ++i) {
    ++classCells[cells[i]];
    for (int r = 0; r < kRealizations; ++r)
      ASSERT_EQ(realizations[r][i], cells[i]) << "realization " << r + 1 << ", cell " << i;
  }
  const int64_t mapped = static_cast<int64_t>(cells.size()) - classCells[0];
  // Makes sure the chosen rows hold both kinds of cell. Without unmapped cells the test would not
  // show that they stay empty, and without mapped ones the shares below would divide by zero.
  ASSERT_GT(classCells[0], 0);
  ASSERT_GT(mapped, 0);
  const auto frequencies = bandsOf(folder / "sim" / "frequencies.tif", K);
  const auto mostFrequent = bandsOf(folder / "sim" / "most-frequent.tif", 1)[0];
  // Both realizations agree everywhere, so a frequency is exactly 1 for the cell's own class and 0
  // for the rest. An unmapped cell has 0 in every band and in the most frequent class, because
  // bandsOf reads no data as 0.
  for (size_t i = 0; i < cells.size(); ++i) {
    for (int k = 1; k <= K; ++k)
      ASSERT_EQ(frequencies[k - 1][i], cells[i] == k ? 1.0 : 0.0)
          << "class " << k << ", cell " << i;
    ASSERT_EQ(mostFrequent[i], cells[i]) << "cell " << i;
  }

  // The report: the grid, the conditioning, the files; the drawn proportions are the map's.
  const std::vector<std::string> lines = linesOf(result.standardOutput);
  // 7 + 5 + 1 = 13 lines. The table's heading is lines[6], so class k stands on lines[6 + k].
  ASSERT_EQ(lines.size(), 7u + K + 1) << result.standardOutput;
  EXPECT_EQ(lines[0],
            "Grid:          97 x 30 cells (sample), " + std::to_string(mapped) + " mapped");
  EXPECT_EQ(lines[1], "Classes:       5");
  EXPECT_EQ(lines[2], "Conditioning:  " + std::to_string(mapped) + " cells of jura_rock.txt");
  EXPECT_EQ(lines[3], "Realizations:  2, seed 3");
  EXPECT_EQ(lines[4], "Written to sim: realizations.tif frequencies.tif most-frequent.tif "
                      "realizations.svg summary.json");
  EXPECT_EQ(lines[5], "");
  // The proportion column repeats the model's values, while the drawn column must give the map's
  // own shares. Reading the two apart shows that the report does not mix them up.
  const char* const modelProportions[] = {"0.2000", "0.3000", "0.2500", "0.1000", "0.1500"};
  for (int k = 1; k <= K; ++k) {
    std::istringstream row(lines[6 + k]);
    std::string code, proportion, drawn;
    row >> code >> proportion >> drawn;
    EXPECT_EQ(code, std::to_string(k));
    EXPECT_EQ(proportion, modelProportions[k - 1]);
    char share[16];
    std::snprintf(share, sizeof share, "%.4f", static_cast<double>(classCells[k]) / mapped);
    EXPECT_EQ(drawn, share) << lines[6 + k];
  }
}

// A map of 6 x 4 cells whose first column holds no data, and the model file.
void writeSmallMap(const ScratchFolder& folder) {
  // Cells 0, 6, 12 and 18 form the first column, which leaves 20 of the 24 cells mapped.
  std::vector<int> cells(24, 1);
  for (int row = 0; row < 4; ++row) cells[static_cast<size_t>(row) * 6] = 0;
  folder.write("map.txt", sampleFile(6, 4, cells));
  folder.write("model.json", kTwoClassModel);
}

TEST(VesculanSimulate, ConditioningOutsideTheMappedCellsIsRefusedNamingTheFirstAndTheCount) {
  struct Case {
    std::string name;
    std::string file;
    std::string contents;  // empty: a GeoTIFF of the known cells below
    std::string said;
  };
  // An index is 6 x (row - 1) + (column - 1), so 12 is row 3 and 18 is row 4. The refusal must
  // count these two, leave out the mapped cell 2, and name cell 12 as the first in row order.
  std::vector<int> known(24, 0);
  known[2] = 2;   // mapped
  known[12] = 1;  // column 1, row 3: no data in the map
  known[18] = 2;  // column 1, row 4
  const std::vector<Case> cases = {
      {"sample file", "known.txt", sampleFile(6, 4, known),
       "the conditioning 'known.txt' has 2 cells of a known class where the map 'map.txt' has "
       "no data, the first of class 1 at column 1, row 3"},
      {"raster", "known.tif", "",
       "the conditioning 'known.tif' has 2 cells of a known class where the map 'map.txt' has "
       "no data, the first of class 1 at column 1, row 3"},
      {"point table", "points.csv", "x,y,class\n2.5,0.5,2\n0.5,3.2,2\n",
       "the conditioning 'points.csv' has 1 cell of a known class where the map 'map.txt' has "
       "no data, the first of class 2 at column 1, row 4 (line 3)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchFolder folder;
    writeSmallMap(folder);
    if (test.contents.empty()) {
      const std::vector<int32_t> codes(known.begin(), known.end());
      writeGeoTiff(folder / test.file, 6, 4, 1, codes, {}, 0);
    } else {
      folder.write(test.file, test.contents);
    }
    const ProgramResult result =
        runVesculan(folder, {"simulate", "--model", "model.json", "--like", "map.txt",
                             "--conditioning", test.file, "--output", "sim"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find(test.said), std::string::npos) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    // A refused run must not leave an output folder behind, not even an empty one.
    EXPECT_FALSE(folder.exists("sim"));
  }
}

TEST(VesculanSimulate, RasterSampleAndPointConditioningKeepTheirCells) {
  // A georeferenced map: cells of 10 map units, the top-left corner at (1000, 2000).
  ScratchFolder folder;
  folder.write("model.json", kTwoClassModel);
  // The six numbers give x = 1000 + 10 x column and y = 2000 - 10 x row, counted from 0 at the
  // corner, so y falls as the rows go down. The point (1015, 1995) is 1.5 cells across and 0.5
  // down, which is cell 1 of the flat vector.
  const RasterGeoreference place{std::array<double, 6>{1000, 10, 0, 2000, 0, -10}, ""};
  std::vector<int32_t> map(24, 1);
  map[0] = 0;
  writeGeoTiff(folder / "map.tif", 6, 4, 1, map, place, 0);
  std::vector<int32_t> known(24, 0);
  known[1] = 2, known[10] = 1, known[23] = 2;
  writeGeoTiff(folder / "known.tif", 6, 4, 1, known, place, 0);
  // A sample file holds only its size, class codes and cells, no map coordinates, so its cells can
  // match the map's only by position.
  folder.write("known.txt", sampleFile(6, 4, std::vector<int>(known.begin(), known.end())));
  // Map coordinates: (1015, 1995) lies in column 2, row 1; (1041, 1971) in column 5, row 3;
  // (1059.9, 1960.1) in column 6, row 4.
  folder.write("points.csv", "id,class,x,y\na,2,1015,1995\nb,1,1041,1971\nc,2,1059.9,1960.1\n");
  for (const std::string file : {"known.tif", "known.txt", "points.csv"}) {
    SCOPED_TRACE(file);
    const ProgramResult result =
        runVesculan(folder, {"simulate", "--model", "model.json", "--like", "map.tif",
                             "--conditioning", file, "--realizations", "4", "--output", "sim"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    // The newline after the name belongs to the expected text: the line has to end there.
    EXPECT_NE(result.standardOutput.find("Conditioning:  3 cells of " + file + "\n"),
              std::string::npos)
        << result.standardOutput;
    const auto realizations = bandsOf(folder / "sim" / "realizations.tif", 4);
    for (const auto& realization : realizations)
      for (size_t i = 0; i < known.size(); ++i) {
        // Cell 0 is unmapped and must stay empty. A known cell must keep its class in all four
        // realizations, while an open one may hold either class, as it is drawn at random.
        if (i == 0) EXPECT_EQ(realization[i], 0);
        else if (known[i] != 0) EXPECT_EQ(realization[i], known[i]) << "cell " << i;
        else EXPECT_TRUE(realization[i] == 1 || realization[i] == 2) << "cell " << i;
      }
  }
}

TEST(VesculanSimulate, ReportsTheSameWithAndWithoutQuiet) {
  ScratchFolder folder;
  writeSmallMap(folder);
  // Both runs write to the same folder name, because the report repeats that name and two names
  // would make the texts differ.
  const ProgramResult loud = runVesculan(
      folder, {"simulate", "--model", "model.json", "--shape", "8,5", "--output", "a"});
  const ProgramResult quiet = runVesculan(
      folder, {"simulate", "--model", "model.json", "--shape", "8,5", "--output", "a", "-q"});
  ASSERT_EQ(loud.exitStatus, 0) << loud.standardError;
  ASSERT_EQ(quiet.exitStatus, 0) << quiet.standardError;
  EXPECT_EQ(loud.standardOutput, quiet.standardOutput);
  const std::vector<std::string> lines = linesOf(quiet.standardOutput);
  ASSERT_GE(lines.size(), 7u) << quiet.standardOutput;
  EXPECT_EQ(lines[0], "Grid:          8 x 5 cells, 40 mapped");
  EXPECT_EQ(lines[2], "Conditioning:  none");
  // Neither option is given here, so this line also fixes the defaults of one realization and seed
  // 0.
  EXPECT_EQ(lines[3], "Realizations:  1, seed 0");
  EXPECT_EQ(lines[6],
            "class  proportion   drawn  mean length east  drawn  mean length north  drawn");
}

}  // namespace
}  // namespace vesculan::testing
#endif  // VESCULAN_READS_RASTERS
