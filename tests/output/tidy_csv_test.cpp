/*
 * Checks the CSV table of transiogram counts in both directions: counts become text that is
 * compared byte for byte, and text becomes counts again. The inputs are small hand-made grids,
 * hand-filled counts, or cells and points drawn from fixed seeds. tidyCsvOf gathers the text in
 * memory, so the tests need a scratch folder only where the replacement of a file is at stake. The
 * reader must be told the class count, and it reports a malformed table by throwing an Error that
 * carries the line at fault.
 */
#include "vesculan/tidy_csv.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/transiograms_builder.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

// The writer hands its text to a callback, so the pieces are appended in the order they arrive.
// Without a cell size the distance field stays empty.
std::string tidyCsvOf(const Transiograms& result, std::optional<double> cellSize) {
  std::string bytes;
  writeTidyCsvTo(result, cellSize, [&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

// One column of classes 1, 2, 1, width 1, cells of 30 m: every line worked out by hand.
TEST(TidyCsv, ListsEveryClassPairAndLagOfAHandWorkedColumn) {
  const std::vector<int32_t> cells = {1, 2, 1};
  const Transiograms result = estimate(Grid::fromCells(1, 3, 2, cells), {.width = 1});
  // Each pair is counted from both of its ends: at lag 1 the middle 2 is reached from either 1, so
  // 1 to 2 has 2 pairs, and p is 2 / 2 = 1. A p of 0 means that pairs start at the class but none
  // end at the other; an empty p means from_pairs is 0, as for class 2 at lag 2. The mean distance
  // belongs to the whole lag, so it is filled even where pairs is 0, and distance is that mean
  // times 30.
  EXPECT_EQ(tidyCsvOf(result, 30.0),
            "direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p\n"
            "omni,,1,1,1,1,1,30,0,2,0\n"
            "omni,,1,1,2,2,2,60,2,2,1\n"
            "omni,,1,2,1,1,1,30,2,2,1\n"
            "omni,,1,2,2,2,2,60,0,2,0\n"
            "omni,,2,1,1,1,1,30,2,2,1\n"
            "omni,,2,1,2,2,2,60,0,0,\n"
            "omni,,2,2,1,1,1,30,0,2,0\n"
            "omni,,2,2,2,2,2,60,0,0,\n");
}

// A direction's azimuth and tolerance, a lag without any pair, reals in their shortest form
// and no distance without a cell size.
TEST(TidyCsv, WritesDirectionsRealsAndEmptyFields) {
  TransiogramCounts counts;
  counts.classCount = 1;
  counts.lagCount = 2;
  counts.width = 3;
  counts.directions = {Direction{22.5, 11.25}};
  counts.pairs = {3, 0};
  // The mean is (1 + 2 + 1.41421...) / 3 = 1.47140..., written with as many digits as it takes to
  // read the same double back. With a width of 3, h is the middle of the lag: 2 for distances 1 to
  // 3, and 5 for 4 to 6.
  counts.distanceSums = {1.0 + 2.0 + std::sqrt(2.0), 0.0};
  counts.lagPairs = {3, 0};
  counts.classCells = {4};
  counts.validCells = 4;
  const Transiograms result = TransiogramsBuilder::build(std::move(counts));
  EXPECT_EQ(tidyCsvOf(result, std::nullopt),
            "direction,tolerance,from,to,lag,h,mean_distance,distance,pairs,from_pairs,p\n"
            "22.5,11.25,1,1,1,2,1.4714045207910316,,3,3,1\n"
            "22.5,11.25,1,1,2,5,,,0,0,\n");
}

}  // namespace
}  // namespace vesculan

#include "support/program_run.hpp"

namespace vesculan {
namespace {

TEST(TidyCsv, ReplacesTheFileOnlyWhenComplete) {
  testing::ScratchFolder folder;
  const std::vector<int32_t> cells = {1, 2, 1};
  const Transiograms result = estimate(Grid::fromCells(1, 3, 2, cells), {.width = 1});
  folder.write("transiograms.csv", "old");
  writeTidyCsv(result, folder / "transiograms.csv");
  // The path overload was given no cell size, so its file must equal the text made with
  // std::nullopt.
  EXPECT_EQ(folder.read("transiograms.csv"), tidyCsvOf(result, std::nullopt));
  try {
    writeTidyCsv(result, folder / "missing" / "transiograms.csv");
    FAIL() << "written into a missing folder";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::openNotFound);
    EXPECT_EQ(error.operation(), ErrorOperation::open);
  }
  // The failed write must leave neither a temporary file nor a newly made folder behind.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"transiograms.csv"});
}

TEST(TidyCsv, HeaderIsTheColumnsInOrder) {
  std::string joined;
  for (const std::string_view name : kTidyCsvColumns) {
    joined += (joined.empty() ? "" : ",") + std::string(name);
  }
  // The header constant ends with its newline, while the joined names have none.
  EXPECT_EQ(joined + "\n", kTidyCsvHeader);
}

TEST(TidyCsv, ReadsBackTheCountsItWrote) {
  const std::vector<int32_t> cells = {1, 2, 1, 3, 2, 0, 1, 1, 2, 3, 2, 2, 1, 3, 3, 1, 2, 2};
  const Transiograms result =
      estimate(Grid::fromCells(6, 3, 3, cells),
               {.width = 1, .maxLag = 4, .directions = {{0, 180}, {90, 30}}});
  // The cell size of 2 only fills the distance column. The counts read back stay in the unit of
  // mean_distance.
  const TransiogramCounts read = readTidyCsv(tidyCsvOf(result, 2.0), 3);
  EXPECT_EQ(read.classCount, 3);
  EXPECT_EQ(read.lagCount, 4);
  ASSERT_EQ(read.directions.size(), 2u);
  EXPECT_EQ(read.directions[1].azimuth, 90);
  EXPECT_EQ(read.directions[1].tolerance, 30);
  EXPECT_EQ(read.pairs, std::vector<int64_t>(result.pairCounts().begin(), result.pairCounts().end()));
  EXPECT_EQ(read.lagPairs,
            std::vector<int64_t>(result.lagPairCounts().begin(), result.lagPairCounts().end()));
  // The table holds the mean and the pairs, not the sum, so the sum is rebuilt by multiplying and
  // may differ in its last bits. The 1 + in the tolerance keeps it above zero for a lag whose sum
  // is 0.
  for (size_t index = 0; index < read.distanceSums.size(); ++index) {
    EXPECT_NEAR(read.distanceSums[index], result.distanceSums()[index],
                1e-12 * (1 + result.distanceSums()[index]));
  }
}

TEST(TidyCsv, RefusesATableItDidNotWriteAtTheLineAtFault) {
  const std::string header(kTidyCsvHeader);
  struct Case {
    std::string table;
    int64_t line;
  };
  const Case cases[] = {
      {"direction,from\n", 1},
      {header, 0},
      {header + "omni,,1,1,1,1,1,,0,2,0\n" + "omni,,1,4,1,1,1,,0,2,0\n", 3},  // class 4 of 3
      {header + "omni,,1,1,1,1\n", 2},
      {header + "north,,1,1,1,1,1,,0,2,0\n", 2},
  };
  for (const Case& c : cases) {
    try {
      readTidyCsv(c.table, 3);
      ADD_FAILURE() << c.table;
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::resultFileMalformed) << c.table;
      EXPECT_EQ(error.line(), c.line) << c.table;
    }
  }
}

}  // namespace
}  // namespace vesculan

#include <functional>
#include <random>

#include "vesculan/layered_grid.hpp"
#include "vesculan/points.hpp"

namespace vesculan {
namespace {

// Both ends of the distribution are included, so three classes give codes 0 to 3. A fixed seed
// repeats the codes from run to run, but another standard library may draw different ones, so no
// test should expect particular values.
std::vector<int32_t> randomCodes(size_t count, int classes, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> code(0, classes);  // 0: no data
  std::vector<int32_t> codes(count);
  for (int32_t& value : codes) value = code(generator);
  return codes;
}

// Gives count times dimensions values in one flat vector, each from 0 up to but not including 7:
// 60 places in 3-D take 180 values.
std::vector<double> randomCoordinates(size_t count, int dimensions, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> place(0, 7);
  std::vector<double> coordinates(count * static_cast<size_t>(dimensions));
  for (double& value : coordinates) value = place(generator);
  return coordinates;
}

// Every table the writer writes reads back into counts that write the same bytes again,
// given what the table does not hold (the width, its unit, the class cells).
TEST(TidyCsv, ReadsBackEveryTableItWritesToTheSameBytes) {
  struct Case {
    const char* what;
    // The lambdas capture the vectors by reference and run only in the loop below, so the vectors
    // must be declared before the cases and outlive them.
    std::function<Transiograms()> count;
    std::optional<double> cellSize;
  };
  const std::vector<int32_t> flat = randomCodes(9 * 7, 3, 1);
  const std::vector<int32_t> voxels = randomCodes(3 * 6 * 5, 3, 2);
  const std::vector<double> points2 = randomCoordinates(60, 2, 3);
  const std::vector<double> points3 = randomCoordinates(60, 3, 4);
  const std::vector<int32_t> pointCodes = randomCodes(60, 3, 5);
  const Case cases[] = {
      {"2-D sectors",
       [&] {
         return estimate(Grid::fromCells(9, 7, 3, flat),
                         {.width = 2, .maxLag = 3, .directions = {{0, 180}, {45, 22.5}, {90, 30}}});
       },
       25.0},
      {"3-D cones, cubic cells",
       [&] {
         SpacedEstimateOptions options;
         options.width = 1;
         options.maxLag = 5;
         options.directions = {Direction{}, coneDirection(30, 0, 22.5),
                               coneDirection(90, -45, 30)};
         return estimateSpaced(LayeredGrid::fromCells(3, 6, 5, 3, voxels), options);
       },
       10.0},
      {"vertical and horizontal, voxels in map units",
       [&] {
         SpacedEstimateOptions options;
         options.width = 0.75;
         options.maxLag = 8;
         options.spacing = {0.5, 2, 2};
         options.directions = {verticalDirection(22.5), horizontalDirection(10)};
         return estimateSpaced(LayeredGrid::fromCells(3, 6, 5, 3, voxels), options);
       },
       std::nullopt},
      {"2-D points, a real width",
       [&] {
         PointEstimateOptions options;
         options.width = 0.37;
         options.maxLag = 12;
         options.classCount = 3;
         options.directions = {{0, 180}, {60, 22.5}};
         return estimatePoints({2, points2, pointCodes, {}}, options);
       },
       std::nullopt},
      {"3-D points, a whole width",
       [&] {
         PointEstimateOptions options;
         options.width = 1;
         options.maxLag = 6;
         options.classCount = 3;
         options.directions = {verticalDirection(45), coneDirection(0, 30, 40)};
         return estimatePoints({3, points3, pointCodes, {}}, options);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    const Transiograms result = c.count();
    const std::string table = tidyCsvOf(result, c.cellSize);
    TransiogramCounts counts = readTidyCsv(table, result.classCount());
    // Stops here on a mismatch, since the loop below indexes the directions read by the number
    // written.
    ASSERT_EQ(counts.directions.size(), static_cast<size_t>(result.directionCount())) << c.what;
    for (int direction = 0; direction < result.directionCount(); ++direction) {
      const Direction written = result.direction(direction);
      const Direction read = counts.directions[static_cast<size_t>(direction)];
      EXPECT_EQ(read.tolerance, written.tolerance) << c.what;
      // An omni row has no angles and an empty tolerance field, so at tolerance 180 there is
      // nothing more to compare.
      if (written.tolerance == 180) continue;
      EXPECT_EQ(read.kind, written.kind) << c.what;
      EXPECT_EQ(read.azimuth, written.azimuth) << c.what;
      EXPECT_EQ(read.dip, written.dip) << c.what;
    }
    counts.width = result.width();
    // Only one of the two widths is set: a whole width leaves realWidth at 0, and otherwise
    // width() is not above 0 and lagWidth() supplies the value.
    counts.realWidth = result.width() > 0 ? 0 : result.lagWidth();
    counts.distanceUnit = result.distanceUnit();
    counts.classCells.assign(result.classCellCounts().begin(), result.classCellCounts().end());
    counts.validCells = result.validCells();
    const Transiograms back = Transiograms::fromCounts(std::move(counts));
    // Stricter than comparing sums within a tolerance: the mean worked out from the rebuilt sum
    // must print the same digits again.
    EXPECT_EQ(tidyCsvOf(back, c.cellSize), table) << c.what;
  }
}

TEST(TidyCsv, RefusesDirectionLabelsItDoesNotWrite) {
  const std::string header(kTidyCsvHeader);
  // Apart from the direction fields, each row is well formed for one class, so the label or its
  // tolerance alone causes the refusal. "omni,180" is refused although 180 is the tolerance it
  // means, because the writer leaves that field empty.
  for (const std::string line : {"up,10,1,1,1,1,1,,0,2,0\n", "vertical,,1,1,1,1,1,,0,2,0\n",
                                 "30/,10,1,1,1,1,1,,0,2,0\n", "omni,180,1,1,1,1,1,,0,2,0\n",
                                 "30/0/1,10,1,1,1,1,1,,0,2,0\n"}) {
    try {
      readTidyCsv(header + line, 1);
      ADD_FAILURE() << line;
    } catch (const Error& error) {
      EXPECT_EQ(error.line(), 2) << line;
    }
  }
}

}  // namespace
}  // namespace vesculan
