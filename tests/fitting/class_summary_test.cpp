// The class summary of a hand-worked map, with Markov chains of known mean lengths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

// Rows 1 1 2 2 2 3 and 1 1 1 2 3 3: five cells of class 1, four of 2, three of 3.
Transiograms handWorked(std::vector<Direction> directions) {
  // Twelve cells, row after row, so the expected proportions are 5/12, 4/12 and 3/12.
  const std::vector<int32_t> cells = {1, 1, 2, 2, 2, 3, 1, 1, 1, 2, 3, 3};
  EstimateOptions options;
  options.maxLag = 2;
  options.directions = std::move(directions);
  return estimate(Grid::fromCells(6, 2, 3, cells), options);
}

// A chain of three classes with these mean lengths, leaving each class evenly for the others.
MarkovChainModel chainOf(const std::vector<double>& meanLengths) {
  // Filled row by row. A mean length of 2 gives -0.5 on the diagonal and 0.25 towards each other
  // class, so every row sums to zero and the mean length is minus the reciprocal of the diagonal.
  std::vector<double> rates;
  for (size_t from = 0; from < 3; ++from)
    for (size_t to = 0; to < 3; ++to)
      rates.push_back(from == to ? -1.0 / meanLengths[from] : 0.5 / meanLengths[from]);
  return MarkovChainModel(3, rates, std::vector<double>(9, 0.0));
}

// Two names for three classes: the missing one must come back empty and print as blanks, not be
// refused. Without fits there are no mean lengths, and hence no longest or shortest direction.
TEST(ClassSummary, CountsEveryClassWithoutFits) {
  const ClassSummary summary = classSummaryOf(handWorked({}), {"sand", "clay"});
  ASSERT_EQ(summary.rows.size(), 3u);
  const std::vector<int64_t> cells = {5, 4, 3};
  for (int code = 1; code <= 3; ++code) {
    const ClassSummaryRow& row = summary.rows[code - 1];
    EXPECT_EQ(row.code, code);
    EXPECT_EQ(row.cells, cells[code - 1]);
    EXPECT_DOUBLE_EQ(row.proportion, cells[code - 1] / 12.0);
    EXPECT_TRUE(row.meanLengths.empty());
    EXPECT_FALSE(row.longest);
  }
  EXPECT_EQ(summary.rows[2].name, "");
  // One named class is enough for the name column to appear, as wide as its longest entry; the
  // second table below, with no names at all, drops it.
  EXPECT_EQ(formatClassSummary(summary),
            "class  name  cells  proportion\n"
            "    1  sand      5      0.4167\n"
            "    2  clay      4      0.3333\n"
            "    3            3      0.2500\n");
  // Without a name, no name column.
  EXPECT_EQ(formatClassSummary(classSummaryOf(handWorked({}))),
            "class  cells  proportion\n"
            "    1      5      0.4167\n"
            "    2      4      0.3333\n"
            "    3      3      0.2500\n");
}

TEST(ClassSummary, GivesTheMeanLengthsPerDirectionAndTheAnisotropy) {
  // The fits follow the order of the directions, 90 first and then 0, so {2, 4, 1} belongs to 90
  // and {3, 1, 1} to 0. The order is deliberately not ascending, so a summary that sorted its
  // directions would fail.
  const Transiograms result = handWorked({{90, 22.5}, {0, 22.5}});
  const std::vector<MarkovChainModel> fits = {chainOf({2, 4, 1}), chainOf({3, 1, 1})};
  const ClassSummary summary = classSummaryOf(result, {"sand", "clay", "silt"}, fits, 40.0, "m");
  EXPECT_EQ(summary.directions, (std::vector<std::string>{"90", "0"}));
  struct Expected {
    double east, north;
    std::string longest, shortest;
  };
  // Class 3 lasts as long either way: the first direction is both.
  const std::vector<Expected> expected = {{2, 3, "0", "90"}, {4, 1, "90", "0"}, {1, 1, "90", "90"}};
  for (int code = 1; code <= 3; ++code) {
    const ClassSummaryRow& row = summary.rows[code - 1];
    const Expected& want = expected[code - 1];
    ASSERT_EQ(row.meanLengths.size(), 2u);
    EXPECT_EQ(row.meanLengths[0].direction, "90");
    EXPECT_NEAR(row.meanLengths[0].cells, want.east, 1e-12);
    EXPECT_NEAR(row.meanLengths[1].cells, want.north, 1e-12);
    // Both are empty when there are no fits, so they must be confirmed before being dereferenced
    // below.
    ASSERT_TRUE(row.longest && row.shortest);
    EXPECT_EQ(row.longest->direction, want.longest) << "class " << code;
    EXPECT_EQ(row.shortest->direction, want.shortest) << "class " << code;
  }
  // Lengths in cells are multiplied by the cell size of 40: class 1 lasts 2 cells or 80 m at 90,
  // and 3 cells or 120 m at 0. Columns are padded to their widest entry, so a longer text in one
  // row shifts the whole table.
  EXPECT_EQ(
      formatClassSummary(summary),
      "class  name  cells  proportion  mean length 90  mean length 0  longest          shortest\n"
      "    1  sand      5      0.4167        2 (80 m)      3 (120 m)  3 (120 m) at 0   2 (80 m) at "
      "90\n"
      "    2  clay      4      0.3333       4 (160 m)       1 (40 m)  4 (160 m) at 90  1 (40 m) at "
      "0\n"
      "    3  silt      3      0.2500        1 (40 m)       1 (40 m)  1 (40 m) at 90   1 (40 m) at "
      "90\n");
}

TEST(ClassSummary, RefusesFitsThatAreNotOnePerDirection) {
  const Transiograms result = handWorked({{90, 22.5}, {0, 22.5}});
  // Two mismatches against a result with two directions and three classes: a single fit, then two
  // fits, the right number, whose models have one class each.
  for (const std::vector<MarkovChainModel>& fits :
       {std::vector<MarkovChainModel>{chainOf({2, 4, 1})},
        std::vector<MarkovChainModel>{MarkovChainModel(1, {0.0}, {0.0}),
                                      MarkovChainModel(1, {0.0}, {0.0})}}) {
    try {
      (void)classSummaryOf(result, {}, fits);
      ADD_FAILURE() << "summarised";
    } catch (const Error& error) {
      // The code is checked rather than the wording, so the message can change freely.
      EXPECT_EQ(error.code(), ErrorCode::argumentOutOfRange);
    }
  }
}

}  // namespace
}  // namespace vesculan
