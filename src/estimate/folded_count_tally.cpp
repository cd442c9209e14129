#include "estimate/folded_count_tally.hpp"

#include <cmath>

#include "model/failure_report.hpp"

namespace vesculan {
namespace {

constexpr double kRoundingTolerance = 0.25;

// The whole number nearest value, for |value| < 2^51, in round-to-nearest mode: adding
// 1.5 * 2^52 leaves no fraction bits.
inline double nearestWhole(double value) noexcept {
  constexpr double kShift = 6755399441055744.0;
  return (value + kShift) - kShift;
}

}  // namespace

void FoldedCountTally::reset(int32_t largestLag) {
  lagCounts.assign(static_cast<size_t>(largestLag) + 1, 0);
  total = 0;
  zeroOffsetCount = 0;
  exact = true;
}

void FoldedCountTally::add(const FoldedCountTally& other) {
  for (size_t lag = 0; lag < lagCounts.size() && lag < other.lagCounts.size(); ++lag) {
    lagCounts[lag] += other.lagCounts[lag];
  }
  total += other.total;
  zeroOffsetCount += other.zeroOffsetCount;
  exact = exact && other.exact;
}

void tallyFoldedValues(const double* values, int64_t rowStride, int32_t firstColumn,
                       int32_t columnSpan, int32_t rowSpan, double scale, double countBound,
                       const FoldedGridShape& shape, const OffsetLagTable& lags,
                       FoldedCountTally& tally) {
  const int32_t endColumn = firstColumn + columnSpan;
  const int32_t gridEndColumn = endColumn < shape.columnCount ? endColumn : shape.columnCount;
  const double upperBound = countBound + kRoundingTolerance;
  int64_t* lagCounts = tally.lagCounts.data();
  bool exact = true;
  int64_t total = 0;
  for (int32_t b = 0; b < rowSpan; ++b) {
    const double* row = values + static_cast<int64_t>(b) * rowStride;
    const double rowScale = b == 0 ? 0.5 * scale : scale;
    int32_t a = firstColumn;
    if (b < shape.rowCount) {
      const uint16_t* rowLags = lags.row(b);
      for (; a < gridEndColumn; ++a) {
        const double value = row[a] * (a == 0 ? 0.5 * rowScale : rowScale);
        if (!(value >= -kRoundingTolerance && value <= upperBound)) {
          exact = false;
          continue;
        }
        const double whole = nearestWhole(value);
        if (!(std::fabs(value - whole) <= kRoundingTolerance)) exact = false;
        const int64_t count = static_cast<int64_t>(whole);
        lagCounts[rowLags[a]] += count;
        total += count;
        if (a == 0 && b == 0) tally.zeroOffsetCount += count;
      }
    }
    for (; a < endColumn; ++a) {
      const double value = row[a] * rowScale;
      if (!(std::fabs(value) <= kRoundingTolerance)) exact = false;
    }
  }
  tally.total += total;
  tally.exact = tally.exact && exact;
}

void verifyFoldedTally(const FoldedCountTally& tally, int64_t firstClassCells,
                       int64_t secondClassCells, bool sameClass) {
  const bool totalsAgree = tally.total == firstClassCells * secondClassCells &&
                           tally.zeroOffsetCount == (sameClass ? firstClassCells : 0);
  if (!tally.exact || !totalsAgree) {
    throw makeFailureReport(Failure::countVerificationFailed, FailureOperation::none);
  }
}

}  // namespace vesculan
