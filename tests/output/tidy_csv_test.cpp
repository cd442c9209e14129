#include "vesculan/tidy_csv.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/transiograms_builder.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

std::string tidyCsvOf(const Transiograms& result, std::optional<double> cellSize) {
  std::string bytes;
  writeTidyCsvTo(result, cellSize, [&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

// One column of classes 1, 2, 1, width 1, cells of 30 m: every line worked out by hand.
TEST(TidyCsv, ListsEveryClassPairAndLagOfAHandWorkedColumn) {
  const std::vector<int32_t> cells = {1, 2, 1};
  const Transiograms result = estimate(Grid::fromCells(1, 3, 2, cells), {.width = 1});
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
  EXPECT_EQ(folder.read("transiograms.csv"), tidyCsvOf(result, std::nullopt));
  try {
    writeTidyCsv(result, folder / "missing" / "transiograms.csv");
    FAIL() << "written into a missing folder";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::openNotFound);
    EXPECT_EQ(error.operation(), ErrorOperation::open);
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"transiograms.csv"});
}

TEST(TidyCsv, HeaderIsTheColumnsInOrder) {
  std::string joined;
  for (const std::string_view name : kTidyCsvColumns) {
    joined += (joined.empty() ? "" : ",") + std::string(name);
  }
  EXPECT_EQ(joined + "\n", kTidyCsvHeader);
}

TEST(TidyCsv, ReadsBackTheCountsItWrote) {
  const std::vector<int32_t> cells = {1, 2, 1, 3, 2, 0, 1, 1, 2, 3, 2, 2, 1, 3, 3, 1, 2, 2};
  const Transiograms result =
      estimate(Grid::fromCells(6, 3, 3, cells),
               {.width = 1, .maxLag = 4, .directions = {{0, 180}, {90, 30}}});
  const TransiogramCounts read = readTidyCsv(tidyCsvOf(result, 2.0), 3);
  EXPECT_EQ(read.classCount, 3);
  EXPECT_EQ(read.lagCount, 4);
  ASSERT_EQ(read.directions.size(), 2u);
  EXPECT_EQ(read.directions[1].azimuth, 90);
  EXPECT_EQ(read.directions[1].tolerance, 30);
  EXPECT_EQ(read.pairs, std::vector<int64_t>(result.pairCounts().begin(), result.pairCounts().end()));
  EXPECT_EQ(read.lagPairs,
            std::vector<int64_t>(result.lagPairCounts().begin(), result.lagPairCounts().end()));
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
