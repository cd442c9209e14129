// Results read back from an output folder give the counts they were written from.

#include "result_folder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli_failure.hpp"
#include "vesculan/tidy_csv.hpp"
#include "run_summary.hpp"
#include "support/program_run.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan::cli {
namespace {

// Draws run from -1 to classes and negative ones are raised to 0, so a cell without data is twice
// as likely as any one class: with 4 classes, 2 draws in 6. The fixed seed keeps the sequence the
// same from run to run.
Grid randomGrid(int columns, int rows, int classes, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> code(-1, classes);
  std::vector<int32_t> cells(static_cast<size_t>(columns) * rows);
  for (int32_t& cell : cells) cell = std::max(0, code(generator));  // some cells without data
  return Grid::fromCells(columns, rows, classes, cells);
}

// Gathers the bytes the writer passes to its callback into one string, used both to fill the
// folder and to compare two tables byte by byte.
std::string tidyOf(const Transiograms& result, std::optional<double> cellSize) {
  std::string table;
  writeTidyCsvTo(result, cellSize, [&](std::string_view bytes) { table += bytes; });
  return table;
}

// Writes the table and the summary, from which readResultFolder has to rebuild the results. facts
// holds pointers to map, result and spatial, so they must stay alive until the summary is
// formatted; here the caller owns them.
void writeFolder(const vesculan::testing::ScratchFolder& folder, const LoadedMap& map,
                 const Transiograms& result, const SpatialExtent* spatial = nullptr) {
  folder.write("transiograms.csv", tidyOf(result, map.cellSize));
  RunFacts facts;
  // The quotes must be escaped in the summary, so reading it back exercises that too.
  facts.input = "map \"one\".txt";
  facts.map = &map;
  facts.result = &result;
  facts.spatial = spatial;
  facts.files = {"transiograms.csv", "summary.json"};
  folder.write("summary.json", formatSummaryJson(facts));
}

// Goes once round: made-up counts become Transiograms, are written to a folder, read back and
// compared value by value. The counts do not come from the random grid, so gaps can be placed
// where they are wanted.
TEST(ResultFolder, GivesBackTheCountsOfEveryDirectionClassPairAndLag) {
  LoadedMap map{randomGrid(23, 17, 4, 11), {}, 30.0, std::string("metre"), "GTiff"};
  for (int code = 1; code <= 4; ++code) {
    // Codes 1 to 4 stand for the values 10 to 40. Only class 2 has a name, so both a present and
    // an absent name pass through the summary.
    map.classes.push_back({code, code * 10.0,
                           code == 2 ? std::optional<std::string>("sand \"fine\"") : std::nullopt});
  }
  // Counts of three directions, some lags and classes without pairs.
  TransiogramCounts counts;
  counts.classCount = 4;
  counts.lagCount = 6;
  counts.width = 2;
  counts.directions = {{0, 180}, {45, 22.5}, {90, 30}};
  std::mt19937 generator(5);
  std::uniform_int_distribution<int64_t> pairs(0, 50);
  // The nesting of these loops fixes the layout of pairs: direction outermost, then from, to and
  // lag, 3 x 4 x 4 x 6 = 288 entries. The index used for the totals below relies on it.
  for (int direction = 0; direction < 3; ++direction) {
    for (int from = 1; from <= 4; ++from) {
      for (int to = 1; to <= 4; ++to) {
        for (int lag = 1; lag <= 6; ++lag) {
          // Lag 4 has no pairs in any direction, and class 3 has none as the from class, so the
          // round trip also covers entries with nothing to divide by.
          counts.pairs.push_back(lag == 4 || from == 3 ? 0 : pairs(generator));
        }
      }
    }
  }
  for (int direction = 0; direction < 3; ++direction) {
    for (int lag = 1; lag <= 6; ++lag) {
      int64_t total = 0;
      for (int from = 0; from < 4; ++from) {
        // from and to count from 0 here but lag from 1. Direction 1, from 2, to 3, lag 5 gives ((1
        // * 4 + 2) * 4 + 3) * 6 + 4 = 166.
        for (int to = 0; to < 4; ++to)
          total += counts.pairs[((direction * 4 + from) * 4 + to) * 6 + lag - 1];
      }
      counts.lagPairs.push_back(total);
      // Stores the total times a chosen mean, so that dividing by the total gives the mean back:
      // for lag 2 in direction 1 it is 4.0 - 1.1 + 0.01 = 2.91. A lag without pairs gets a sum of
      // 0.
      counts.distanceSums.push_back(static_cast<double>(total) *
                                    (2.0 * lag - 1.1 + 0.01 * direction));
    }
  }
  counts.classCells = {100, 50, 0, 7};
  counts.validCells = 160;
  const Transiograms result = Transiograms::fromCounts(counts);
  vesculan::testing::ScratchFolder folder;
  writeFolder(folder, map, result);

  const StoredResults stored = readResultFolder(folder.path().string());
  const Transiograms& back = stored.result;
  // Wrong sizes stop the test, since the loops below ask for every class, lag and direction up to
  // them.
  ASSERT_EQ(back.classCount(), 4);
  ASSERT_EQ(back.lagCount(), 6);
  ASSERT_EQ(back.directionCount(), 3);
  EXPECT_EQ(back.width(), 2);
  EXPECT_EQ(back.direction(1).azimuth, 45);
  EXPECT_EQ(back.direction(2).tolerance, 30);
  EXPECT_EQ(back.direction(0).tolerance, 180);
  EXPECT_EQ(back.validCells(), result.validCells());
  for (int direction = 0; direction < 3; ++direction) {
    for (int lag = 1; lag <= 6; ++lag) {
      // NaN does not equal itself, so a lag without a mean distance needs a check of its own.
      if (std::isnan(result.meanDistance(lag, direction))) {
        EXPECT_TRUE(std::isnan(back.meanDistance(lag, direction)));
      } else {
        EXPECT_DOUBLE_EQ(back.meanDistance(lag, direction), result.meanDistance(lag, direction));
      }
      for (int from = 1; from <= 4; ++from) {
        for (int to = 1; to <= 4; ++to) {
          EXPECT_EQ(back.pairs(from, to, lag, direction), result.pairs(from, to, lag, direction));
          // Compared with ==, so the from class without pairs must give a number, not NaN, on both
          // sides.
          EXPECT_EQ(back.probability(from, to, lag, direction),
                    result.probability(from, to, lag, direction));
        }
      }
    }
  }
  for (int code = 1; code <= 4; ++code) {
    EXPECT_EQ(back.classCells(code), result.classCells(code));
    EXPECT_EQ(stored.classes[static_cast<size_t>(code - 1)].value, code * 10.0);
  }
  EXPECT_EQ(stored.classes[1].name, "sand \"fine\"");
  EXPECT_FALSE(stored.classes[0].name);
  EXPECT_EQ(stored.cellSize, 30.0);
  EXPECT_EQ(stored.unit, "metre");
}

// Points and voxels: the width, whole or not, and the distance unit come back from the
// summary, so that the table reads back to the same bytes.
TEST(ResultFolder, GivesBackTheWidthAndUnitOfPointsAndVoxels) {
  // One generator supplies the places, the codes and later the voxels, so reordering the draws
  // changes the data.
  std::mt19937 generator(9);
  std::uniform_real_distribution<double> place(0, 5);
  std::uniform_int_distribution<int> code(0, 3);
  std::vector<double> coordinates(3 * 40);
  for (double& value : coordinates) value = place(generator);
  std::vector<int32_t> codes(40);
  for (int32_t& value : codes) value = code(generator);
  // Estimates the same 40 points each time, so that the two point cases differ in width alone.
  const auto points = [&](double width) {
    PointEstimateOptions options;
    options.width = width;
    options.maxLag = 7;
    options.classCount = 3;
    options.directions = {verticalDirection(30), coneDirection(45, 10, 20)};
    return estimatePoints({3, coordinates, codes, {}}, options);
  };
  std::vector<int32_t> voxels(3 * 4 * 5);
  for (int32_t& value : voxels) value = code(generator);
  const auto cubes = [&](double width) {
    SpacedEstimateOptions options;
    options.width = width;
    options.maxLag = 4;
    options.spacing = {10, 10, 10};
    options.directions = {horizontalDirection(22.5)};
    return estimateSpaced(LayeredGrid::fromCells(3, 4, 5, 3, voxels), options);
  };
  struct Case {
    Transiograms result;
    std::optional<double> cellSize;
  };
  // Points and voxels each go once with a fractional width and once with a whole one. Only the
  // voxels have a cell size, 10, the same as their spacing.
  const Case cases[] = {{points(0.37), {}}, {points(2), {}}, {cubes(1.5), 10.0}, {cubes(2), 10.0}};
  for (const Case& c : cases) {
    // This one-cell grid is a placeholder with the right number of classes; the counts written
    // come from c.result.
    LoadedMap map{Grid::fromCells(1, 1, 3, std::vector<int32_t>{1}), {}, c.cellSize, {}, "csv"};
    for (int code = 1; code <= 3; ++code) map.classes.push_back({code, code, {}});
    SpatialExtent extent;
    extent.points = 40;
    extent.places = 40;
    vesculan::testing::ScratchFolder folder;
    writeFolder(folder, map, c.result, &extent);
    const StoredResults stored = readResultFolder(folder.path().string());
    EXPECT_EQ(stored.result.width(), c.result.width());
    EXPECT_EQ(stored.result.lagWidth(), c.result.lagWidth());
    EXPECT_EQ(stored.result.distanceUnit(), c.result.distanceUnit());
    EXPECT_EQ(stored.result.direction(0).kind, c.result.direction(0).kind);
    // Comparing the tables takes the place of a loop over their entries like the one in the test
    // above.
    EXPECT_EQ(tidyOf(stored.result, stored.cellSize), tidyOf(c.result, c.cellSize));
  }
}

TEST(ResultFolder, RefusesFilesItDidNotWrite) {
  LoadedMap map{randomGrid(5, 4, 2, 3), {{1, 1.0, {}}, {2, 2.0, {}}}, {}, {}, "sample"};
  const Transiograms result = estimate(map.grid, {.maxLag = 2});
  struct Case {
    std::string file, bytes, start;
  };
  const Case cases[] = {
      {"summary.json", "{\"classes\": [", "summary.json: not the JSON vesculan writes"},
      {"summary.json", "{}", "summary.json: no valid 'classes'"},
      {"transiograms.csv", "a,b\n", "transiograms.csv:1: not the table vesculan writes"},
      {"transiograms.csv", std::string(kTidyCsvHeader) + "omni,,1,3,1,1,1,,4,4,1\n",
       "transiograms.csv:2: not a line of the table"},
  };
  for (const Case& c : cases) {
    vesculan::testing::ScratchFolder folder;
    writeFolder(folder, map, result);
    folder.write(c.file, c.bytes);
    try {
      readResultFolder(folder.path().string());
      // Reached when the folder was accepted; without it such a case would pass unnoticed.
      ADD_FAILURE() << c.bytes;
    } catch (const CliFailure& failure) {
      const std::string message = failure.what();
      // rfind from position 0 can match only at the start, so this is a prefix test, and the
      // wording after the expected start is left open.
      EXPECT_EQ(message.rfind(folder.path().string() + "/" + c.start, 0), 0u) << message;
    }
  }
  // A folder with neither file must be refused as well.
  vesculan::testing::ScratchFolder empty;
  EXPECT_THROW(readResultFolder(empty.path().string()), CliFailure);
}

}  // namespace
}  // namespace vesculan::cli
