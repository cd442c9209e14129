/*
 * Holds the correlation engine to the plain pair loop, which is slow but simple enough to be the
 * reference. Random and degenerate grids are counted both ways, and a small grid with pairs
 * exactly on sector edges checks the direction rule in each counter. Further tests need no
 * reference: sectors that tile the circle must add up to the whole, and distance sums must not
 * depend on threads or budget. The rest covers how a count ends early or runs under constraint:
 * cancellation, a memory budget, enabled arithmetic traps and refused memory.
 */
#include "estimate/pair_count_job.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "estimate/count_failures.hpp"
#include "estimate/direction_sectors.hpp"
#include "estimate/engine_pair_counter.hpp"
#include "estimate/lag_binning.hpp"
#include "estimate/pair_counter_choice.hpp"
#include "estimate/plain_pair_counter.hpp"
#include "pair_count_test_support.hpp"
#include "platform/floating_point.hpp"
#include "run/arithmetic_traps.hpp"

namespace vesculan {
namespace {

using testing::expectSameCounts;
using testing::failureNumberOf;
using testing::makeRandomGrid;

// The diagonal over the width, rounded, which is 0 for a single cell or a very wide lag; callers
// that may meet such grids raise it to 1.
int32_t fullLagCount(int32_t columns, int32_t rows, int32_t width) {
  return computeLagCount(columns, rows, width);
}

// Sector sets of every kind the engine must get right, several in one call.
const std::vector<std::vector<Direction>> kDirectionSets = {
    {},
    {{0, 45}, {90, 45}, {180, 45}, {270, 45}},
    {{0, 180}, {45, 22.5}, {30, 22.5}, {100, 45}, {200, 90}, {315, 22.5}, {0, 90}},
    {{7.5, 22.5}, {135, 45}, {90, 180}},
};

TEST(PairCountEngine, EqualsThePlainLoopOnSeededRandomGrids) {
  // The fixed seed makes a failing case repeatable. The cases share one generator, so an added
  // draw changes the cases that follow it.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int32_t> side(1, 30);
  std::uniform_int_distribution<int32_t> longSide(1, 110);
  std::uniform_int_distribution<int32_t> classes(1, 35);
  std::uniform_int_distribution<int32_t> smallWidth(1, 4);
  std::uniform_int_distribution<int32_t> anyWidth(1, 100);
  std::uniform_int_distribution<int32_t> threads(1, 4);
  for (int32_t index = 0; index < 120; ++index) {
    int32_t columns = side(random);
    int32_t rows = side(random);
    // Two cases in six are a single row or a single column, where offsets exist along one axis
    // only.
    if (index % 6 == 0) {
      columns = longSide(random);
      rows = 1;
    } else if (index % 6 == 1) {
      columns = 1;
      rows = longSide(random);
    }
    const int32_t classCount = index % 5 == 0 ? 1 + index % 3 : classes(random);
    // The test for 7 comes first, so case 28 is nearly empty even though 28 is also a multiple of
    // 4.
    const double noDataShare = index % 7 == 0 ? 0.9 : (index % 4 == 0 ? 0.0 : 0.15);
    const Grid grid = makeRandomGrid(random, columns, rows, classCount, noDataShare);
    PairCountJob job;
    job.grid = &grid;
    job.lagWidth = index % 3 == 0 ? anyWidth(random) : smallWidth(random);
    // At least 1 because the next line divides by it: a 1 x 1 grid has 0 full lags, and index % 0
    // is undefined.
    const int32_t fullLags = std::max(1, fullLagCount(columns, rows, job.lagWidth));
    // Odd cases cut the lags short, so pairs beyond the last one must be dropped. The remainder
    // stays below the divisor, so the count never passes fullLags: with 3 full lags, case 5 takes
    // 1 + 5 % 3 = 3.
    job.lagCount = index % 2 == 0 ? fullLags : 1 + index % std::min(fullLags, 5);
    job.directions = kDirectionSets[static_cast<size_t>(index) % kDirectionSets.size()];
    job.threadCount = index % 3 == 0 ? threads(random) : 1;
    const std::string description =
        "case " + std::to_string(index) + ": " + std::to_string(columns) + " x " +
        std::to_string(rows) + ", " + std::to_string(classCount) + " classes, width " +
        std::to_string(job.lagWidth) + ", " + std::to_string(job.lagCount) + " lags, " +
        std::to_string(job.directions.size()) + " directions";
    expectSameCounts(countPairsWithEngine(job), countPairsPlainly(job), description);
    if (index % 4 == 0) {
      LagMapJob mapJob;
      mapJob.grid = &grid;
      // Runs from 0 to 20, so it takes in the empty offset range at cases 0 and 84 as well as
      // offsets longer than a small grid's side.
      mapJob.maxOffset = index % 21;
      mapJob.threadCount = job.threadCount;
      EXPECT_EQ(countLagMapWithEngine(mapJob).pairs, countLagMapPlainly(mapJob).pairs)
          << description << ", lag map of " << mapJob.maxOffset;
    }
    // EXPECT failures do not stop the loop; leaving here keeps the first failing case as the last
    // one reported.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(PairCountEngine, HandlesEdgeGrids) {
  struct Edge {
    const char* description;
    int32_t columns, rows, classCount, width;
    std::vector<int32_t> cells;
  };
  const Edge edges[] = {
      {"single cell", 1, 1, 1, 1, {1}},
      {"single valid cell among no data", 3, 2, 2, 1, {0, -9999, 0, 0, 2, 0}},
      {"neighbours of classes 1 and 2", 2, 1, 2, 1, {1, 2}},
      {"no valid cell", 2, 2, 3, 1, {0, 0, -9999, 0}},
      {"codes only above classCount", 2, 2, 2, 1, {3, 4, 5, 3}},
      {"one class everywhere, widest width", 7, 5, 1, 100, std::vector<int32_t>(35, 1)},
  };
  for (const Edge& edge : edges) {
    const Grid grid = Grid::fromCells(edge.columns, edge.rows, edge.classCount, edge.cells);
    PairCountJob job;
    job.grid = &grid;
    job.lagWidth = edge.width;
    // The single cell and the 7 x 5 grid at width 100 have 0 full lags and are counted with one.
    // In the latter even direct neighbours reach lag 1, as 1 / 100 + 0.99f is just over 1.
    job.lagCount = std::max(1, fullLagCount(edge.columns, edge.rows, edge.width));
    job.directions = kDirectionSets[1];
    expectSameCounts(countPairsWithEngine(job), countPairsPlainly(job), edge.description);
    job.directions.clear();
    expectSameCounts(countPairsWithEngine(job), countPairsPlainly(job), edge.description);
  }
}

// The workers take the next piece of work when free, so each run shares the offsets out
// differently; the distance sums must not show it, nor the thread count or the budget.
TEST(PairCountEngine, DistanceSumsAreTheSameBitForBitHoweverTheWorkIsShared) {
  std::mt19937 random(31);
  const Grid grid = makeRandomGrid(random, 240, 190, 9, 0.1);
  for (const std::vector<Direction>& directions : {kDirectionSets[0], kDirectionSets[2]}) {
    PairCountJob job;
    job.grid = &grid;
    job.lagWidth = 2;
    job.lagCount = 60;
    job.directions = directions;
    job.threadCount = 1;
    const std::vector<double> alone = countPairsWithEngine(job).distanceSums;
    // 8 threads run three times because the sharing of work can differ from run to run with the
    // same count.
    for (const int32_t threads : {2, 3, 8, 8, 8}) {
      job.threadCount = threads;
      EXPECT_EQ(countPairsWithEngine(job).distanceSums, alone)
          << threads << " threads, " << directions.size() << " directions";
    }
    // The thread count is still 8 here, so a tight budget and many threads act together.
    job.memoryBudgetBytes = 4 << 20;  // a few spectra at a time
    EXPECT_EQ(countPairsWithEngine(job).distanceSums, alone)
        << "4 MiB, " << directions.size() << " directions";
  }
}

// Offsets on multiples of 45 degrees fall into the sector that starts there.
TEST(DirectionSectors, DecidesEdgesOnMultiplesOf45DegreesExactly) {
  // Azimuths run clockwise from north, with dc to the east and dr to the south. A sector holds
  // [azimuth - tolerance, azimuth + tolerance), so the one around 0 wraps: [315, 360) and [0, 45).
  const std::vector<Direction> quarters = {{0, 45}, {90, 45}, {180, 45}, {270, 45}};
  const DirectionSectors sectors(quarters);
  struct Case {
    int64_t dc, dr;
    int32_t quarter;  // the one sector of the four that holds the offset
  };
  // The last four lie about 0.03 degrees off the diagonal: (1000, -999) is at 45.03 and goes east,
  // (999, -1000) is at 44.97 and goes north.
  const Case cases[] = {
      {1, -1, 1},  // north-east, 45: the east quarter [45, 135)
      {1, 1, 2},   // south-east, 135
      {0, 5, 2},   // south, 180
      {-3, 3, 3},  // south-west, 225
      {-2, -2, 0}, // north-west, 315
      {0, -5, 0},  // north, 0
      {5, 0, 1},   // east, 90
      {1000, -999, 1}, {999, -1000, 0}, {1000, -1001, 0}, {1001, -1000, 1},
  };
  for (const Case& c : cases) {
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      EXPECT_EQ(sectors.contains(quarter, c.dc, c.dr), quarter == c.quarter)
          << "(" << c.dc << ", " << c.dr << ") in quarter " << quarter;
    }
  }
  // The octants, from integer comparisons alone: edges start theirs.
  const int64_t octantCases[][3] = {{0, -1, 0}, {1, -1, 1}, {1, 0, 2},  {1, 1, 3},  {0, 1, 4},
                                    {-1, 1, 5}, {-1, 0, 6}, {-1, -1, 7}, {1, -2, 0}, {2, -1, 1},
                                    {2, 1, 2},  {1, 2, 3},  {-1, 2, 4}, {-2, 1, 5}, {-2, -1, 6},
                                    {-1, -2, 7}, {7, -7, 1}, {-40, 40, 5}};
  for (const auto& c : octantCases) {
    EXPECT_EQ(azimuthOctant(c[0], c[1]), c[2]) << "(" << c[0] << ", " << c[1] << ")";
    // Axes and diagonals are left out, since there a rounding error in the floating-point azimuth
    // could tip the quotient into the neighbouring octant.
    if (c[0] != 0 && c[1] != 0 && std::abs(c[0]) != std::abs(c[1])) {
      EXPECT_EQ(static_cast<int>(azimuthDegrees(c[0], c[1]) / 45.0), c[2]);
    }
  }
  // Eighths: 22.5-degree edges are decided by the azimuth, 45-degree ones exactly.
  const std::vector<Direction> eighths = {{22.5, 22.5}, {67.5, 22.5}};
  // The first sector is [0, 45) and the second [45, 90).
  const DirectionSectors halves(eighths);
  EXPECT_TRUE(halves.contains(1, 1, -1));   // 45 starts the second
  EXPECT_FALSE(halves.contains(0, 1, -1));
  EXPECT_TRUE(halves.contains(0, 0, -1));   // 0 starts the first
  EXPECT_TRUE(halves.contains(0, 2, -5));   // 21.8
  EXPECT_FALSE(halves.contains(0, 5, -2));  // 68.2
}

// A grid of one class with its cells along the diagonals and axes of a centre cell.
TEST(PairCountEngine, PutsPairsOnSectorEdgesIntoTheRightSector) {
  constexpr int32_t kSide = 11;
  std::vector<int32_t> cells(kSide * kSide, 0);
  auto put = [&](int32_t column, int32_t row, int32_t code) { cells[row * kSide + column] = code; };
  put(5, 5, 1);   // centre, class 1
  put(6, 6, 2);   // (1, 1) from the centre: 135
  put(5, 9, 2);   // (0, 4): 180
  put(2, 8, 2);   // (-3, 3): 225
  const Grid grid = Grid::fromCells(kSide, kSide, 2, cells);
  PairCountJob job;
  job.grid = &grid;
  job.lagWidth = 1;
  job.lagCount = 10;
  // The sectors are [45, 135), [135, 225) and [225, 315), so the pairs at 135 and 225 each lie on
  // an edge shared by two of them.
  job.directions = {{90, 45}, {180, 45}, {270, 45}};
  for (const PairCountArrays& arrays : {countPairsWithEngine(job), countPairsPlainly(job)}) {
    PairCountArrays copy = arrays;
    // floor(1.41 + 0.99) = 2 for the near diagonal; the far one gives floor(4.24 + 0.99) = 5, so
    // neither meets the pair at lag 4.
    const int32_t diagonal = lagIndex(std::sqrt(2.0), 1);
    const int32_t far = lagIndex(std::sqrt(18.0), 1);
    EXPECT_EQ(copy.pairCount(0, 1, 2, diagonal), 0);  // 135 is not in [45, 135)
    EXPECT_EQ(copy.pairCount(1, 1, 2, diagonal), 1);  // but in [135, 225)
    EXPECT_EQ(copy.pairCount(1, 1, 2, 4), 1);         // 180
    EXPECT_EQ(copy.pairCount(1, 1, 2, far), 0);       // 225 is not in [135, 225)
    EXPECT_EQ(copy.pairCount(2, 1, 2, far), 1);       // but in [225, 315)
    // Seen from the other cell the offset turns by 180 degrees: (-3, 3) at 225 becomes (3, -3) at
    // 45, where the first sector starts.
    EXPECT_EQ(copy.pairCount(0, 2, 1, far), 1);       // from 2 to 1: 45, in [45, 135)
  }
}

// Finds a sector by exact comparison, which works because the multiples of 22.5 and 45 used here
// have exact doubles. Returns -1 when there is none; the caller below uses the result as an index,
// so its set must contain each sector's opposite.
int32_t directionOf(const std::vector<Direction>& directions, double azimuth, double tolerance) {
  for (size_t index = 0; index < directions.size(); ++index) {
    if (directions[index].azimuth == azimuth && directions[index].tolerance == tolerance) {
      return static_cast<int32_t>(index);
    }
  }
  return -1;
}

TEST(PairCountEngine, SectorsThatTileTheCircleAddUpToTheOmnidirectionalCounts) {
  std::mt19937 random(99);
  const Grid grid = makeRandomGrid(random, 300, 200, 6, 0.1);
  PairCountJob job;
  job.grid = &grid;
  job.lagWidth = 3;
  job.lagCount = 60;
  // The order fixes the indices used below: 0 is the full circle, 1 to 4 the quarters, 5 to 12 the
  // eighths.
  job.directions.push_back({0, 180});
  for (int32_t quarter = 0; quarter < 4; ++quarter) job.directions.push_back({90.0 * quarter, 45});
  for (int32_t eighth = 0; eighth < 8; ++eighth) job.directions.push_back({45.0 * eighth, 22.5});
  // countPairs picks the counter itself, so without this check the sums below might be those of
  // the plain loop.
  ASSERT_EQ(choosePairCounter(job), PairCounterKind::correlationEngine);
  PairCountArrays arrays = countPairs(job);
  int64_t omniTotal = 0;
  for (int32_t from = 1; from <= 6; ++from) {
    for (int32_t to = 1; to <= 6; ++to) {
      for (int32_t lag = 1; lag <= job.lagCount; ++lag) {
        const int64_t omni = arrays.pairCount(0, from, to, lag);
        omniTotal += omni;
        int64_t quarters = 0;
        int64_t eighths = 0;
        for (int32_t d = 1; d <= 4; ++d) quarters += arrays.pairCount(d, from, to, lag);
        for (int32_t d = 5; d <= 12; ++d) eighths += arrays.pairCount(d, from, to, lag);
        ASSERT_EQ(quarters, omni) << from << " " << to << " " << lag;
        ASSERT_EQ(eighths, omni) << from << " " << to << " " << lag;
        for (int32_t d = 1; d <= 12; ++d) {
          const Direction& direction = job.directions[static_cast<size_t>(d)];
          // Turning a pair around swaps its classes and adds 180 degrees, so a sector's counts
          // must equal the opposite sector's with from and to exchanged: 270 + 180 = 450 wraps to
          // 90.
          const double opposite = std::fmod(direction.azimuth + 180.0, 360.0);
          const int32_t back = directionOf(job.directions, opposite, direction.tolerance);
          ASSERT_EQ(arrays.pairCount(d, from, to, lag), arrays.pairCount(back, to, from, lag));
        }
      }
    }
  }
  // Counts that were zero throughout would meet the equalities above.
  EXPECT_GT(omniTotal, 0);
  for (int32_t lag = 1; lag <= job.lagCount; ++lag) {
    int64_t quarterPairs = 0;
    double quarterDistances = 0.0;
    for (int32_t d = 1; d <= 4; ++d) {
      // This lagIndex is the arrays' own lookup of direction and lag, not the binning function of
      // the same name.
      quarterPairs += arrays.lagPairs[arrays.lagIndex(d, lag)];
      quarterDistances += arrays.distanceSums[arrays.lagIndex(d, lag)];
    }
    EXPECT_EQ(quarterPairs, arrays.lagPairs[arrays.lagIndex(0, lag)]);
    EXPECT_NEAR(quarterDistances, arrays.distanceSums[arrays.lagIndex(0, lag)],
                1e-9 * quarterDistances);
  }
}

TEST(PairCountEngine, ProgressOnTheCallingThreadAndCancellation) {
  std::mt19937 random(3);
  const Grid grid = makeRandomGrid(random, 1200, 1200, 24, 0.1);
  PairCountJob job;
  job.grid = &grid;
  job.lagWidth = 1;
  job.lagCount = fullLagCount(1200, 1200, 1);
  ASSERT_EQ(choosePairCounter(job), PairCounterKind::correlationEngine);
  const std::thread::id caller = std::this_thread::get_id();
  int32_t calls = 0;
  double lastShare = -1.0;
  std::chrono::steady_clock::time_point refused;
  // Called on the counting thread, as the first check demands, so the captured locals need no
  // lock. The second call returns false and starts the clock for the delay until the count gives
  // up.
  job.progress = [&](double share) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_GE(share, lastShare);
    EXPECT_LE(share, 1.0);
    lastShare = share;
    if (++calls < 2) return true;  // the first call, at 0, goes on
    refused = std::chrono::steady_clock::now();
    return false;
  };
  for (const bool directional : {false, true}) {
    calls = 0;
    lastShare = -1.0;
    if (directional) job.directions = kDirectionSets[1];
    try {
      countPairs(job);
      ADD_FAILURE() << "not cancelled";
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(failureNumberOf(failure), errorNumber(ErrorCode::cancelled)) << failure.what();
      // Generous: the workers stop at their next chunk, some milliseconds on.
      EXPECT_LT(std::chrono::steady_clock::now() - refused, std::chrono::seconds(5));
    }
    // Two calls and no more: after a refusal the callback must not be asked again.
    EXPECT_EQ(calls, 2);
  }
}

TEST(PairCountEngine, RefusesAJobBeyondItsBudgetNamingBothFigures) {
  std::mt19937 random(8);
  const Grid grid = makeRandomGrid(random, 60, 40, 5, 0.1);
  PairCountJob job;
  job.grid = &grid;
  job.lagWidth = 1;
  job.lagCount = fullLagCount(60, 40, 1);
  job.memoryBudgetBytes = 1000;
  size_t needed = 0;
  try {
    countPairsWithEngine(job);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& failure) {
    EXPECT_EQ(failureNumberOf(failure), errorNumber(ErrorCode::beyondBudget));
    const std::string text = failure.what();
    EXPECT_NE(text.find("1000 bytes"), std::string::npos) << text;
    // Fatal on a mismatch, because the rest of the test uses the parsed figure as its budget.
    ASSERT_EQ(std::sscanf(text.c_str(), "the pair count needs at least %zu bytes", &needed), 1)
        << text;
    EXPECT_GT(needed, 1000u);
  }
  // The figure named is enough: the fewest spectra, classes passing through in blocks.
  job.memoryBudgetBytes = needed;
  // A budget equal to the named figure is accepted, so the limit is inclusive, and the tight run
  // must still count correctly.
  expectSameCounts(countPairsWithEngine(job), countPairsPlainly(job), "at the named budget");
  job.directions = kDirectionSets[2];
  job.memoryBudgetBytes = 1000;
  EXPECT_THROW(countPairsWithEngine(job), std::runtime_error);
}

// Aborts, so a trapped fault anywhere in the engine ends the test program instead of passing
// unseen.
void failOnArithmeticFault(ArithmeticFault) noexcept { std::abort(); }

TEST(PairCountEngine, RunsUnderEnabledTrapsAndLeavesThemEnabled) {
  std::mt19937 random(11);
  const Grid grid = makeRandomGrid(random, 120, 90, 6, 0.2);
  PairCountJob job;
  job.grid = &grid;
  job.lagWidth = 2;
  job.lagCount = fullLagCount(120, 90, 2);
  job.threadCount = 3;
  enableArithmeticTraps(failOnArithmeticFault);
  ASSERT_TRUE(platform::arithmeticTrapsEnabled());
  countPairsWithEngine(job);
  EXPECT_TRUE(platform::arithmeticTrapsEnabled());
  // Also after a failure thrown from inside the engine on this thread.
  job.memoryBudgetBytes = 1000;
  EXPECT_THROW(countPairsWithEngine(job), std::runtime_error);
  EXPECT_TRUE(platform::arithmeticTrapsEnabled());
  // The traps outlast the test on this thread, so they are switched off before another test runs
  // in the same process.
  fedisableexcept(FE_ALL_EXCEPT);
}

#if !defined(__SANITIZE_ADDRESS__)
// Run in a child process whose address space is capped below what the engine needs.
void countUnderAddressSpaceCap() {
  std::vector<int32_t> cells(size_t{3000} * 3000);
  for (size_t index = 0; index < cells.size(); ++index) {
    // Blocks of 7 columns by 5 rows, with codes 1 to 35 repeating along both axes: column 14, row
    // 10 gives (2 + 2) % 35 + 1 = 5.
    cells[index] = 1 + static_cast<int32_t>((index % 3000 / 7 + index / 3000 / 5) % 35);
  }
  const Grid grid = Grid::fromCells(3000, 3000, 35, cells);
  long pages = 0;
  // The first field of statm is the process's total size in pages. It is read after the grid is
  // built, so the cap leaves 600 MiB beyond what is already mapped.
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                     (rlim_t{600} << 20);
  // Soft and hard limit are the same, so an ordinary process cannot raise the cap again; it has to
  // be set in a process that is about to end.
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  PairCountJob job;
  job.grid = &grid;
  job.lagWidth = 2;
  job.lagCount = computeLagCount(3000, 3000, 2);
  try {
    (void)countPairsWithEngine(job);
  } catch (const std::exception& failure) {
    // An exit status keeps only 8 bits, so 6700 cannot be passed on and 67 stands for it. 68 means
    // some other failure and 69 that the count succeeded under the cap.
    _exit(failureNumberOf(failure) == 6700 ? 67 : 68);
  }
  _exit(69);
}

TEST(PairCountEngineMemory, RefusedMemoryIsTheOutOfMemoryFailure) {
  // In this style the child starts the test program afresh instead of carrying on from a fork,
  // which matters once earlier tests have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(countUnderAddressSpaceCap(), ::testing::ExitedWithCode(67), "");
}
#endif

}  // namespace
}  // namespace vesculan
