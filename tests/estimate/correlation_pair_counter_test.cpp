/*
 * Checks the pair counts of the correlation engine, called directly or through the chooser,
 * against those of countPairs on small edge grids and on random patchy ones. The fixture holds one
 * grid and two sets of tables: a test fills the grid, counts into both sets and compares them, and
 * where it goes on to another grid it first zeroes the lags it used. One test runs a whole
 * estimation and compares it with the same steps done one by one. The last one caps the address
 * space of a child process and reads the outcome from its exit code.
 */
#include "estimate/correlation_pair_counter.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "estimate/lag_binning.hpp"
#include "estimate/pair_counting.hpp"
#include "estimate/reference_pair_counter.hpp"
#include "estimate/transiogram_estimation.hpp"
#include "estimate/transition_probabilities.hpp"
#include "model/failure_report.hpp"
#include "model/limits.hpp"

namespace vesculan {
namespace {

struct GridCase {
  int32_t columns = 1;
  int32_t rows = 1;
  int32_t classCount = 1;
  int32_t lagWidth = 1;
  std::string description;
};

// Patchy classes: each cell copies its left or upper neighbour often, so classes come in
// runs and blobs; some cells hold no data (0 or -9999), some codes lie above classCount.
void fillRandomGrid(std::mt19937& random, const GridCase& c, double noDataShare,
                    SampleGrid& grid) {
  grid.columnCount = c.columns;
  grid.rowCount = c.rows;
  grid.classCount = c.classCount;
  // With classCount 5 the codes run from 1 to 7, so 6 and 7 fill valid cells that belong to no
  // counted class. The min keeps codes within the class axes of the tables.
  const int32_t highestCode = std::min(kMaxClasses, c.classCount + 2);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  std::uniform_int_distribution<int32_t> code(1, highestCode);
  for (int32_t row = 1; row <= c.rows; ++row) {
    for (int32_t column = 1; column <= c.columns; ++column) {
      int32_t value = code(random);
      const double draw = share(random);
      // Rows are filled from the top and from left to right, so both neighbours already have their
      // value. In column 1 a draw below 0.35 fails the first test and falls through to the second:
      // 0.2 in column 1 of row 3 copies the cell above. Cell (1, 1) keeps its own code whatever
      // the draw.
      if (draw < 0.35 && column > 1) value = grid.cell(column - 1, row);
      else if (draw < 0.6 && row > 1) value = grid.cell(column, row - 1);
      // Comes after the copying, so a copied class can still be blanked. Later cells copy no-data
      // codes as well, so gaps form patches too and their share tends to end above noDataShare.
      if (share(random) < noDataShare) value = share(random) < 0.5 ? 0 : kNoDataCode;
      grid.cell(column, row) = value;
    }
  }
}

// Entries that the engine must leave alone are compared with zero, so both tables have to start a
// case zeroed. GoogleTest builds a new fixture for each test; within a test, clearTables restores
// the zeros between cases.
class CorrelationPairCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_ = std::make_unique<SampleGrid>();
    expected_ = std::make_unique<TransiogramTables>();
    actual_ = std::make_unique<TransiogramTables>();
  }

  // The lags a grid of this size can reach, plus one.
  static int32_t reachableLags(const GridCase& c) {
    // No two cells are farther apart than opposite corners, columns - 1 by rows - 1. The min keeps
    // the result within the kMaxLags entries that a class pair has.
    const double diagonal = cellDistance(c.columns - 1, c.rows - 1);
    return std::min(kMaxLags, lagIndex(diagonal, c.lagWidth) + 1);
  }

  void clearTables(const GridCase& c) {
    // Zeroes only the first lags of each class pair, which is enough while no count lands beyond
    // the grid's reach. A later, larger grid depends on this, as it reads entries that were never
    // cleared here. The loops cover all kMaxClasses codes, not just classCount, because the grids
    // also hold codes above it.
    const size_t bytes = static_cast<size_t>(reachableLags(c)) * sizeof(int64_t);
    for (int32_t from = 0; from < kMaxClasses; ++from) {
      for (int32_t to = 0; to < kMaxClasses; ++to) {
        std::memset(expected_->pairCounts[from][to], 0, bytes);
        std::memset(actual_->pairCounts[from][to], 0, bytes);
      }
    }
  }

  // The console program's counts through the engine equal the reference's for every class pair 1..classCount and every
  // lag 1..kMaxLags, and it leaves every other entry alone. (Compared lag row by lag row:
  // the tables are large and the test also runs unoptimised under the sanitizers.)
  void expectEngineMatchesReference(const GridCase& c) {
    countPairs(*grid_, c.lagWidth, *expected_);
    countPairsByCorrelation(*grid_, c.lagWidth, c.classCount, *actual_);
    // Has kMaxLags entries, and lags is never larger, so the memcmp below stays inside it.
    static const int64_t zeros[kMaxLags] = {};
    const TransiogramTables& expected = *expected_;
    const TransiogramTables& actual = *actual_;
    int32_t mismatches = 0;
    for (int32_t from = 1; from <= kMaxClasses; ++from) {
      for (int32_t to = 1; to <= kMaxClasses; ++to) {
        // With classCount 2, the pairs (1, 1), (1, 2), (2, 1) and (2, 2) are compared with the
        // reference over every lag. A pair such as (2, 3) must still be zero, and there the check
        // stops at the reachable lags.
        const bool reported = from <= c.classCount && to <= c.classCount;
        const int32_t lags = reported ? kMaxLags : reachableLags(c);
        const int64_t* want = reported ? expected.pairCounts[from - 1][to - 1] : zeros;
        const int64_t* got = actual.pairCounts[from - 1][to - 1];
        if (std::memcmp(want, got, static_cast<size_t>(lags) * sizeof(int64_t)) == 0) continue;
        for (int32_t lag = 1; lag <= lags; ++lag) {
          // The increment runs only for a differing lag, so each mismatch is counted once while no
          // more than three are printed per case. The total is checked after the loops.
          if (got[lag - 1] != want[lag - 1] && ++mismatches <= 3) {
            ADD_FAILURE() << c.description << ": pairCount(" << from << ", " << to << ", "
                          << lag << ") = " << got[lag - 1] << ", expected " << want[lag - 1];
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << c.description;
    clearTables(c);
  }

  std::unique_ptr<SampleGrid> grid_;
  std::unique_ptr<TransiogramTables> expected_;
  std::unique_ptr<TransiogramTables> actual_;
};

TEST_F(CorrelationPairCounterTest, HandlesEdgeGrids) {
  struct Edge {
    const char* description;
    int32_t columns, rows, classCount, width;
    std::vector<int32_t> cells;  // row-major
  };
  // The grids without a valid cell or with codes only above classCount have no pair to report, so
  // the engine must leave zeros. In the last grid the farthest cells are sqrt(6^2 + 4^2) = 7.2
  // apart, far less than one lag width of 100.
  const Edge edges[] = {
      {"single cell", 1, 1, 1, 1, {1}},
      {"single valid cell among no data", 3, 2, 2, 1, {0, -9999, 0, 0, 2, 0}},
      {"neighbours of classes 1 and 2", 2, 1, 2, 1, {1, 2}},
      {"column 1, 2, 1", 1, 3, 2, 1, {1, 2, 1}},
      {"no valid cell", 2, 2, 3, 1, {0, 0, -9999, 0}},
      {"codes only above classCount", 2, 2, 2, 1, {3, 4, 5, 3}},
      {"one class everywhere, widest width", 7, 5, 1, 100, std::vector<int32_t>(35, 1)},
  };
  for (const Edge& edge : edges) {
    grid_->columnCount = edge.columns;
    grid_->rowCount = edge.rows;
    for (int32_t row = 1; row <= edge.rows; ++row) {
      for (int32_t column = 1; column <= edge.columns; ++column) {
        // Cell (2, 2) of the 3 x 2 grid is entry (2 - 1) * 3 + 2 - 1 = 4, the only valid one
        // there. Each list must hold columns * rows codes.
        grid_->cell(column, row) = edge.cells[static_cast<size_t>((row - 1) * edge.columns + column - 1)];
      }
    }
    GridCase c;
    c.columns = edge.columns;
    c.rows = edge.rows;
    c.classCount = edge.classCount;
    c.lagWidth = edge.width;
    c.description = edge.description;
    expectEngineMatchesReference(c);
  }
}

TEST_F(CorrelationPairCounterTest, ChooserPicksByCostAndCountsAlike) {
  // One generator serves all cases in turn, so adding or moving a case changes the grids of those
  // after it.
  std::mt19937 random(7);
  struct Case {
    int32_t columns, rows, classCount, width;
    PairCounterChoice choice;
  };
  // Grids of 6 and 40 cells go to the reference, those of 200 and 3000 cells to the engine. A
  // change to the cost estimate may move this boundary and call for other expectations here.
  const Case cases[] = {
      {3, 2, 2, 1, PairCounterChoice::reference},
      {8, 5, 3, 1, PairCounterChoice::reference},
      {20, 10, 5, 2, PairCounterChoice::correlationEngine},
      {60, 50, 5, 2, PairCounterChoice::correlationEngine},
  };
  for (const Case& entry : cases) {
    GridCase c;
    c.columns = entry.columns;
    c.rows = entry.rows;
    c.classCount = entry.classCount;
    c.lagWidth = entry.width;
    fillRandomGrid(random, c, 0.1, *grid_);
    EXPECT_EQ(choosePairCounter(*grid_, c.classCount), entry.choice)
        << entry.columns << " x " << entry.rows;
    countPairs(*grid_, c.lagWidth, *expected_);
    // Starts below any share, so a first report of 0 passes. It would still be -1 if the callback
    // never ran, so the check for 1.0 after the count also proves that progress was reported to
    // the end.
    double lastShare = -1.0;
    countPairsChoosingEngine(*grid_, c.lagWidth, c.classCount, *actual_,
                             [&](double share) {
                               EXPECT_GE(share, lastShare);
                               lastShare = share;
                             });
    EXPECT_EQ(lastShare, 1.0);
    for (int32_t from = 1; from <= c.classCount; ++from) {
      for (int32_t to = 1; to <= c.classCount; ++to) {
        for (int32_t lag = 1; lag <= reachableLags(c); ++lag) {
          ASSERT_EQ(actual_->pairCount(from, to, lag), expected_->pairCount(from, to, lag));
        }
      }
    }
    clearTables(c);
  }
}

TEST_F(CorrelationPairCounterTest, WholeEstimationWithTheEngineEqualsThePlainOne) {
  std::mt19937 random(5);
  GridCase c;
  c.columns = 70;
  c.rows = 45;
  c.classCount = 12;
  c.lagWidth = 3;
  fillRandomGrid(random, c, 0.1, *grid_);  // codes 13 and 14 occur too
  // If the plain counter were chosen for this grid, the comparison below would say little about
  // the engine.
  ASSERT_EQ(choosePairCounter(*grid_, c.classCount), PairCounterChoice::correlationEngine);
  const int32_t lagCount = prepareLagCount(*grid_, c.lagWidth);
  estimateTransiogramTables(*grid_, c.lagWidth, lagCount, *actual_);
  // The estimation's steps by hand, with countPairs as the counter. The tables are cleared before
  // counting, and the probabilities are computed only once the counts are there.
  clearTransiogramTables(c.classCount, lagCount, *expected_);
  countPairs(*grid_, c.lagWidth, *expected_);
  computeTransitionProbabilities(c.classCount, lagCount, *expected_);
  fillLagZeroTable(c.classCount, *expected_);
  computeClassProportions(*grid_, c.classCount, *expected_);
  for (int32_t from = 1; from <= kMaxClasses; ++from) {
    for (int32_t to = 1; to <= kMaxClasses; ++to) {
      // Goes one lag past lagCount, where both sides have to agree as well. Equality is exact
      // because both start from whole-number counts and equal counts put through the same
      // arithmetic give equal results.
      for (int32_t lag = 1; lag <= lagCount + 1; ++lag) {
        ASSERT_EQ(actual_->transitionProbability(from, to, lag),
                  expected_->transitionProbability(from, to, lag));
      }
      ASSERT_EQ(actual_->lagZeroTable(from, to), expected_->lagZeroTable(from, to));
    }
    ASSERT_EQ(actual_->classProportion(from), expected_->classProportion(from));
  }
  EXPECT_EQ(actual_->validCellCount, expected_->validCellCount);
  expected_ = std::make_unique<TransiogramTables>();
  actual_ = std::make_unique<TransiogramTables>();
}

#if !defined(__SANITIZE_ADDRESS__)
// Run in a child process whose address space is capped below what the engine needs.
void countUnderAddressSpaceCap() {
  auto grid = std::make_unique<SampleGrid>();
  auto tables = std::make_unique<TransiogramTables>();
  grid->columnCount = kMaxGridSide;
  grid->rowCount = kMaxGridSide;
  for (int32_t row = 1; row <= kMaxGridSide; ++row) {
    for (int32_t column = 1; column <= kMaxGridSide; ++column) {
      // Integer division makes blocks 7 columns wide and 5 rows high: column 14, row 10 gives 1 +
      // (2 + 2) = 5. Every cell is valid, and the codes stay within 1 to kMaxClasses.
      grid->cell(column, row) = 1 + (column / 7 + row / 5) % kMaxClasses;
    }
  }
  // The first field of statm is the virtual size of the process in pages. If it can't be read,
  // pages stays 0 and the cap is 600 MiB in all.
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  // Measured after the grid and the tables have been allocated and filled, so the 600 MiB on top
  // are what remains for counting.
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                     (rlim_t{600} << 20);
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  try {
    countPairsByCorrelation(*grid, 2, kMaxClasses, *tables);
  } catch (const FailureReport& report) {
    // Exit code 67 means the expected failure, 68 another reported failure, and 69 below that the
    // count finished in spite of the cap. _exit ends the child without running destructors or exit
    // handlers.
    _exit(report.number == failureNumber(Failure::outOfMemory) ? 67 : 68);
  }
  _exit(69);
}

TEST(CorrelationPairCounterMemory, RefusedMemoryIsTheOutOfMemoryFailure) {
  // This style runs the test binary anew to reach the statement instead of going on in a forked
  // copy, so threads from earlier tests can't leave the child with locks held.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(countUnderAddressSpaceCap(), ::testing::ExitedWithCode(67), "");
}
#endif

}  // namespace
}  // namespace vesculan
