/*
 * Rounds scaled correlation values to whole counts and sums them per lag bin, checking each value
 * on the way. A failed check does not stop the work but clears a flag that stays cleared until the
 * next reset; verifyFoldedTally later turns it, or totals that disagree, into a failure. A tally
 * must be reset before lines are added, and tallies filled by different workers are merged with
 * add before they are read.
 */
#include "estimate/folded_count_tally.hpp"

#include <cmath>

#include "estimate/count_failures.hpp"

namespace vesculan {
namespace {

// A value of 6.9 counts as 7, while 6.6 also rounds to 7 but lies 0.4 away and is refused. The
// same margin widens both ends of the allowed range, so -0.1 passes as 0.
constexpr double kRoundingTolerance = 0.25;

// The whole number nearest value, for |value| < 2^51, in round-to-nearest mode: adding
// 1.5 * 2^52 leaves no fraction bits.
inline double nearestWhole(double value) noexcept {
  // Doubles between 2^52 and 2^53 are spaced 1 apart, so the addition itself rounds: 2.3 comes
  // back as 2. The two operations must stay in this order; reassociated arithmetic would return
  // the value unrounded.
  constexpr double kShift = 6755399441055744.0;
  return (value + kShift) - kShift;
}

}  // namespace

void FoldedCountTally::reset(int32_t outsideBin) {
  outsideBin_ = outsideBin;
  // One more element than outsideBin, since that bin is itself stored.
  for (std::vector<double>& sums : sums_) sums.assign(static_cast<size_t>(outsideBin) + 1, 0.0);
  distanceSums_.assign(static_cast<size_t>(outsideBin) + 1, ExactSum{});
  exact_ = 1;
}

void FoldedCountTally::addLinesWithDistances(const double* values, int64_t valueStride,
                                             const uint16_t* bins, int64_t binStride,
                                             int32_t lineCount, int32_t lineLength,
                                             double scale, double countBound,
                                             int32_t firstColumnOffset) {
  const double upperBound = countBound + kRoundingTolerance;
  int exact = 1;
  for (int32_t line = 0; line < lineCount; ++line) {
    const double* lineValues = values + line * valueStride;
    const uint16_t* lineBins = bins + line * binStride;
    const int64_t a = firstColumnOffset + line;
    for (int32_t b = 0; b < lineLength; ++b) {
      const double value = lineValues[b] * scale;
      const double whole = nearestWhole(value);
      // The comparisons are joined with & rather than &&, which keeps the loop free of branches.
      exact &= static_cast<int>(value >= -kRoundingTolerance) &
               static_cast<int>(value <= upperBound) &
               static_cast<int>(std::fabs(value - whole) <= kRoundingTolerance);
      const uint16_t bin = lineBins[b];
      // Using one copy is enough here, because binCount adds up all of them.
      sums_[0][bin] += whole;
      // The distance is in grid steps: a count of 2 at offset (3, 4) adds 2 * 5 = 10. Squares are
      // taken in 64 bits to avoid overflow.
      distanceSums_[bin].add(whole * std::sqrt(static_cast<double>(a * a + int64_t{b} * b)));
    }
  }
  exact_ &= exact;
}

void FoldedCountTally::addLines(const double* values, int64_t valueStride,
                                const uint16_t* bins, int64_t binStride, int32_t lineCount,
                                int32_t lineLength, double scale, double countBound) {
  constexpr int32_t kBlock = 8;
  const double upperBound = countBound + kRoundingTolerance;
  double* sums[kCopies];
  for (int32_t copy = 0; copy < kCopies; ++copy) sums[copy] = sums_[copy].data();
  int exact = 1;
  auto check = [&](double value) {
    const double whole = nearestWhole(value);
    // Every comparison is false for a NaN, so a NaN fails.
    exact &= static_cast<int>(value >= -kRoundingTolerance) &
             static_cast<int>(value <= upperBound) &
             static_cast<int>(std::fabs(value - whole) <= kRoundingTolerance);
    return whole;
  };
  for (int32_t line = 0; line < lineCount; ++line) {
    const double* lineValues = values + line * valueStride;
    const uint16_t* lineBins = bins + line * binStride;
    int32_t k = 0;
    int32_t copy = 0;
    for (; k + kBlock <= lineLength; k += kBlock) {
      // Rounding and checking first (a loop the compiler vectorises), then binning; a block
      // within one lag (the usual case away from the origin) takes one addition.
      double wholes[kBlock];
      int sameBin = 1;
      for (int32_t j = 0; j < kBlock; ++j) {
        wholes[j] = check(lineValues[k + j] * scale);
        sameBin &= static_cast<int>(lineBins[k + j] == lineBins[k]);
      }
      if (sameBin != 0) {
        double blockSum = 0.0;
        for (int32_t j = 0; j < kBlock; ++j) blockSum += wholes[j];
        sums[copy][lineBins[k]] += blockSum;
        // The next uniform block goes to another copy, so a run of blocks in one lag does not pile
        // onto a single sum.
        copy = (copy + 1) % kCopies;
      } else {
        for (int32_t j = 0; j < kBlock; ++j) sums[j % kCopies][lineBins[k + j]] += wholes[j];
      }
    }
    // Takes what is left after the blocks of 8: a line of 20 values has two blocks and 4 values
    // here.
    for (; k < lineLength; ++k) sums[k % kCopies][lineBins[k]] += check(lineValues[k] * scale);
  }
  exact_ &= exact;
}

void FoldedCountTally::add(const FoldedCountTally& other) {
  for (int32_t copy = 0; copy < kCopies; ++copy) {
    std::vector<double>& sums = sums_[copy];
    const std::vector<double>& otherSums = other.sums_[copy];
    for (size_t bin = 0; bin < sums.size() && bin < otherSums.size(); ++bin) {
      sums[bin] += otherSums[bin];
    }
  }
  for (size_t bin = 0; bin < distanceSums_.size() && bin < other.distanceSums_.size(); ++bin) {
    distanceSums_[bin].add(other.distanceSums_[bin]);
  }
  exact_ &= other.exact_;
}

int64_t FoldedCountTally::binCount(int32_t bin) const noexcept {
  double sum = 0.0;  // whole numbers below 2^53: exact
  for (const std::vector<double>& sums : sums_) sum += sums[static_cast<size_t>(bin)];
  return static_cast<int64_t>(sum);
}

// Bin 0 is included, so the pairs that are not stored still count towards the total that
// verifyFoldedTally checks.
int64_t FoldedCountTally::total() const noexcept {
  int64_t sum = 0;
  for (int32_t bin = 0; bin < outsideBin_; ++bin) sum += binCount(bin);
  return sum;
}

int64_t zeroOffsetCount(double foldedValue, double scale) noexcept {
  const double value = 0.25 * foldedValue * scale;
  // Written as a negated test so that a NaN also returns -1. The limit 1e15 stays below 2^51, the
  // range nearestWhole needs.
  if (!(value >= -kRoundingTolerance && value <= 1e15)) return -1;
  const double whole = nearestWhole(value);
  if (!(std::fabs(value - whole) <= kRoundingTolerance)) return -1;
  return static_cast<int64_t>(whole);
}

void verifyFoldedTally(const FoldedCountTally& tally, int64_t zeroOffset,
                       int64_t firstClassCells, int64_t secondClassCells, bool sameClass) {
  // Each ordered pair of cells has one offset and so lands in one bin: classes of 3 and 5 cells
  // must total 15. At offset (0, 0) a cell meets only itself, hence the class size for equal
  // classes and 0 for different ones.
  const bool totalsAgree = tally.total() == firstClassCells * secondClassCells &&
                           tally.outsideCount() == 0 &&
                           zeroOffset == (sameClass ? firstClassCells : 0);
  if (!tally.exact() || !totalsAgree) {
    failVerification();
  }
}

}  // namespace vesculan
