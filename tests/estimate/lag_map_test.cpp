// The library's lag map on a hand-worked grid, its table and its refusals.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

// One column of classes 1, 2, 1 from north to south.
Grid column121() {
  const std::vector<int32_t> cells = {1, 2, 1};
  return Grid::fromCells(1, 3, 2, cells);
}

TEST(LagMap, CountsEveryOffsetOfAHandWorkedColumn) {
  const LagMap map = estimateLagMap(column121(), {.maxOffset = 2});
  ASSERT_EQ(map.maxOffset(), 2);
  EXPECT_EQ(map.pairs(1, 2, 0, 1), 1);   // north cell to the one south of it
  EXPECT_EQ(map.pairs(1, 2, 0, -1), 1);  // south cell to the one north of it
  EXPECT_EQ(map.pairs(2, 1, 0, 1), 1);
  EXPECT_EQ(map.pairs(2, 1, 0, -1), 1);
  EXPECT_EQ(map.pairs(1, 1, 0, 2), 1);
  EXPECT_EQ(map.pairs(1, 1, 0, -2), 1);
  EXPECT_EQ(map.pairs(1, 1, 0, 0), 0) << "offset (0, 0) holds no pair";
  EXPECT_EQ(map.pairs(1, 1, 1, 0), 0);
  EXPECT_EQ(map.fromPairs(1, 0, 1), 1);
  EXPECT_EQ(map.probability(1, 2, 0, 1), 1.0);
  EXPECT_FALSE(map.probability(2, 1, 0, 2).has_value());
  EXPECT_THROW((void)map.pairs(1, 1, 3, 0), Error);

  testing::ScratchFolder folder;
  writeLagMapCsv(map, folder / "lag-map.csv");
  std::istringstream lines(folder.read("lag-map.csv"));
  std::vector<std::string> table;
  for (std::string line; std::getline(lines, line);) table.push_back(line);
  ASSERT_EQ(table.size(), 1u + 2 * 2 * 24);
  EXPECT_EQ(table[0], "from,to,dr,dc,pairs,from_pairs,p");
  EXPECT_EQ(table[1], "1,1,-2,-2,0,0,");
  // From 1 to 1: dr -2 (5 lines), dr -1 (5), dr 0 before (0, 0) (2): dc 0 at dr -2 is line 3.
  EXPECT_EQ(table[3], "1,1,-2,0,1,1,1");
  EXPECT_EQ(table[8], "1,1,-1,0,0,1,0");
  // From 1 to 2 starts at line 25; dr 1, dc 0 is its 18th line (after dr -2..0, less (0, 0)).
  EXPECT_EQ(table[25 + 16], "1,2,1,0,1,1,1");
}

TEST(LagMap, RefusesWhatItCannotMap) {
  const std::vector<int32_t> empty = {0, 0};
  for (const auto& [grid, options] :
       {std::pair{column121(), LagMapOptions{.maxOffset = 0}},
        std::pair{column121(), LagMapOptions{.maxOffset = 2, .threads = -1}},
        std::pair{Grid::fromCells(2, 1, 1, empty), LagMapOptions{.maxOffset = 1}}}) {
    EXPECT_THROW((void)estimateLagMap(grid, options), Error);
  }
}

// The counts of a lag map take (K^2 + K) (2M + 1)^2 64-bit integers: a map beyond its budget
// is refused with that figure before any of it is allocated, one within it is counted.
TEST(LagMap, RefusesAMapBeyondItsMemoryBudgetBeforeAllocatingIt) {
  std::vector<int32_t> manyClasses(16 * 16);
  for (size_t cell = 0; cell < manyClasses.size(); ++cell) {
    manyClasses[cell] = static_cast<int32_t>(1 + cell % 255);
  }
  struct Case {
    Grid grid;
    int maxOffset;
    std::size_t budget;
    std::string refusal;  // empty: counted
  };
  const Case cases[] = {
      {Grid::fromCells(16, 16, 255, manyClasses), 30, std::size_t{1} << 20,
       "the lag map of 255 classes and offsets up to 30 needs at least 1943255040 bytes "
       "(1.81 GiB), beyond its memory budget of 1048576 bytes (0.00 GiB)"},
      {Grid::fromCells(16, 16, 255, manyClasses), 100, std::size_t{16} << 30,
       "the lag map of 255 classes and offsets up to 100 needs at least 21099018240 bytes "
       "(19.65 GiB), beyond its memory budget of 17179869184 bytes (16.00 GiB)"},
      {column121(), 2, 1199,
       "the lag map of 2 classes and offsets up to 2 needs at least 1200 bytes (0.00 GiB), "
       "beyond its memory budget of 1199 bytes (0.00 GiB)"},
      {column121(), 2, 1200, ""},
  };
  for (const Case& c : cases) {
    const LagMapOptions options{.maxOffset = c.maxOffset, .memoryBudgetBytes = c.budget};
    if (c.refusal.empty()) {
      EXPECT_NO_THROW(checkLagMapJob(c.grid, options));
      EXPECT_EQ(estimateLagMap(c.grid, options).pairs(1, 2, 0, 1), 1);
      continue;
    }
    try {
      checkLagMapJob(c.grid, options);
      ADD_FAILURE() << c.refusal << ": passed the check";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.refusal);
    }
    try {
      (void)estimateLagMap(c.grid, options);
      ADD_FAILURE() << c.refusal << ": counted";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::beyondBudget);
      EXPECT_EQ(std::string(error.what()), c.refusal);
    }
  }
}

TEST(LagMap, IsMadeAgainFromItsCounts) {
  const LagMap map = estimateLagMap(column121(), {.maxOffset = 2});
  const std::vector<int64_t> counts(map.pairCounts().begin(), map.pairCounts().end());
  const LagMap again = LagMap::fromCounts(map.classCount(), map.maxOffset(), counts);
  ASSERT_EQ(again.classCount(), 2);
  ASSERT_EQ(again.maxOffset(), 2);
  EXPECT_EQ(std::vector<int64_t>(again.pairCounts().begin(), again.pairCounts().end()), counts);
  for (int from = 1; from <= 2; ++from) {
    for (int dr = -2; dr <= 2; ++dr) {
      for (int dc = -2; dc <= 2; ++dc) {
        EXPECT_EQ(again.fromPairs(from, dc, dr), map.fromPairs(from, dc, dr));
        EXPECT_EQ(again.probability(from, 2, dc, dr), map.probability(from, 2, dc, dr));
      }
    }
  }
}

TEST(LagMap, RefusesCountsThatMakeNoMap) {
  struct Case {
    int classCount;
    int maxOffset;
    std::vector<int64_t> counts;
  };
  std::vector<int64_t> negative(9, 0);
  negative[4] = -1;
  std::vector<int64_t> overflowing(2 * 2 * 9, 0);
  overflowing[0] = INT64_MAX;
  overflowing[9] = 1;  // the same offset of the same from-class, towards class 2
  const Case cases[] = {
      {0, 1, {}},
      {kLargestClassCount + 1, 1, {}},
      {1, 0, {0}},
      {1, 1, std::vector<int64_t>(8, 0)},
      {2, 1, std::vector<int64_t>(9, 0)},
      {1, 1, negative},
      {2, 1, overflowing},
  };
  for (const Case& c : cases) {
    EXPECT_THROW((void)LagMap::fromCounts(c.classCount, c.maxOffset, c.counts), Error)
        << c.classCount << " classes, offset " << c.maxOffset << ", " << c.counts.size();
  }
}

}  // namespace
}  // namespace vesculan
