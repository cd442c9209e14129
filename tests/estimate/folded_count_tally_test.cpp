#include "estimate/folded_count_tally.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/lag_binning.hpp"
#include "estimate/offset_lag_table.hpp"
#include "model/failure_report.hpp"

namespace vesculan {
namespace {

// A folded array of a 3 x 2 grid (offsets a 0..3, b 0..2, the last column and row beyond
// the grid) for a class with itself: cells at (1,1), (2,1) and (1,2). Ordered pairs by
// (|dc|, |dr|): (1,0): 2, (0,1): 2, (1,1): 2; offset (0,0) holds the 3 cells. Values are
// stored as the fold delivers them: twice where a = 0 or b = 0, four times at (0,0).
struct TinyFold {
  static constexpr int32_t kColumns = 4;
  static constexpr int32_t kRows = 3;
  std::vector<double> values = std::vector<double>(kColumns * kRows, 0.0);
  OffsetLagTable lags{3, 2, 1, 100, 2 * (kColumns - 1), 2 * (kRows - 1), kColumns, kRows};

  TinyFold() {
    at(0, 0) = 4 * 3;
    at(1, 0) = 2 * 2;
    at(0, 1) = 2 * 2;
    at(1, 1) = 2;
  }
  // Column after column, as the engine hands a chunk to the tally.
  double& at(int32_t a, int32_t b) { return values[static_cast<size_t>(a * kRows + b)]; }

  // The engine halves row 0 and column 0 before tallying.
  FoldedCountTally tally() {
    std::vector<double> halved = values;
    for (int32_t a = 0; a < kColumns; ++a) halved[static_cast<size_t>(a * kRows)] *= 0.5;
    for (int32_t b = 0; b < kRows; ++b) halved[static_cast<size_t>(b)] *= 0.5;
    FoldedCountTally tally;
    tally.reset(lags.outsideBin());
    tally.addLines(halved.data(), kRows, lags.chunk(0), kRows, kColumns, kRows, 1.0, 12.0);
    return tally;
  }
};

TEST(FoldedCountTally, BinsExactValuesByLag) {
  TinyFold fold;
  EXPECT_EQ(fold.lags.largestLag(), 3);  // offset (2, 1): sqrt(5)
  EXPECT_EQ(fold.lags.bin(0, 0), 0);
  EXPECT_EQ(fold.lags.bin(1, 0), 1);
  EXPECT_EQ(fold.lags.bin(1, 1), lagIndex(std::sqrt(2.0), 1));
  EXPECT_EQ(fold.lags.bin(3, 0), fold.lags.outsideBin());
  EXPECT_EQ(fold.lags.bin(0, 2), fold.lags.outsideBin());
  // Rounding noise well within the tolerance changes nothing.
  fold.at(1, 1) += 1e-9;
  fold.at(2, 1) -= 1e-9;
  const FoldedCountTally tally = fold.tally();
  EXPECT_TRUE(tally.exact());
  EXPECT_EQ(tally.binCount(1), 4);  // (1,0) and (0,1)
  EXPECT_EQ(tally.binCount(2), 2);  // (1,1)
  EXPECT_EQ(tally.total(), 9);       // 3 x 3, offset (0,0) included
  EXPECT_EQ(zeroOffsetCount(fold.at(0, 0), 1.0), 3);
  EXPECT_NO_THROW(verifyFoldedTally(tally, 3, 3, 3, true));
}

void expectVerificationFailure(const FoldedCountTally& tally, int64_t zeroOffset,
                               int64_t firstCells, int64_t secondCells, bool sameClass) {
  try {
    verifyFoldedTally(tally, zeroOffset, firstCells, secondCells, sameClass);
    ADD_FAILURE() << "no failure";
  } catch (const Error& report) {
    EXPECT_EQ(report.code(), failureCode(Failure::countVerificationFailed));
    EXPECT_EQ(report.operation(), ErrorOperation::none);
  }
}

TEST(FoldedCountTally, RefusesInexactOrInconsistentValues) {
  {
    TinyFold fold;
    fold.at(1, 1) += 0.4;  // 2.4: 0.4 from the nearest whole number
    expectVerificationFailure(fold.tally(), 3, 3, 3, true);
  }
  {
    TinyFold fold;
    fold.at(3, 1) = 1.0;  // beyond the grid
    expectVerificationFailure(fold.tally(), 3, 3, 3, true);
  }
  {
    TinyFold fold;
    fold.at(1, 1) = -2.0;  // a negative count
    fold.at(2, 1) = 4.0;   // keeps the total
    expectVerificationFailure(fold.tally(), 3, 3, 3, true);
  }
  {
    TinyFold fold;
    fold.at(1, 1) = std::nan("");
    expectVerificationFailure(fold.tally(), 3, 3, 3, true);
  }
  {
    TinyFold fold;
    fold.at(1, 1) = 50.0;  // above the bound no count can pass
    expectVerificationFailure(fold.tally(), 3, 3, 3, true);
  }
  TinyFold fold;
  const FoldedCountTally tally = fold.tally();
  expectVerificationFailure(tally, 3, 3, 4, true);   // total is not 3 x 4
  expectVerificationFailure(tally, 2, 3, 3, true);   // offset (0,0) is not the cell count
  expectVerificationFailure(tally, 3, 3, 3, false);  // two classes share no cell
  EXPECT_EQ(zeroOffsetCount(4 * 3 + 1.2, 1.0), -1);
}

}  // namespace
}  // namespace vesculan
