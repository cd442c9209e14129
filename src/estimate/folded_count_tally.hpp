#pragma once
// Turning folded correlation values into exact pair counts per lag, with the checks that
// prove the rounding exact.
//
// A folded value belongs to one offset (a, b) = (|column offset|, |row offset|): scaled, it
// is the number of ordered pairs of cells (class x at the first, class y at the second)
// whose offsets are (+-a, +-b). The transforms deliver it close to a whole number; it is
// accepted only when it lies within 0.25 of a whole number from 0 to a bound that no true
// count passes. Offsets beyond the grid must come out 0.

#include <array>
#include <cstdint>
#include <vector>

#include "estimate/exact_sum.hpp"
#include "estimate/offset_lag_table.hpp"

namespace vesculan {

class FoldedCountTally {
 public:
  // Empty, for bins 0..outsideBin.
  void reset(int32_t outsideBin);

  // Adds lineCount lines of lineLength values, lines valueStride doubles apart, binned by
  // bins laid out alike (lines binStride apart). Each value is multiplied by scale first.
  void addLines(const double* values, int64_t valueStride, const uint16_t* bins,
                int64_t binStride, int32_t lineCount, int32_t lineLength, double scale,
                double countBound);

  // As addLines, and also sums every whole count times the distance of its offset per bin:
  // line i holds column offset firstColumnOffset + i, value b of a line row offset b.
  void addLinesWithDistances(const double* values, int64_t valueStride, const uint16_t* bins,
                             int64_t binStride, int32_t lineCount, int32_t lineLength,
                             double scale, double countBound, int32_t firstColumnOffset);

  // Adds another tally's sums (of the same bins).
  void add(const FoldedCountTally& other);

  // Every value added so far passed its check.
  bool exact() const noexcept { return exact_ != 0; }
  // The pairs of a bin; bin 0 holds the pairs that are not stored.
  int64_t binCount(int32_t bin) const noexcept;
  // The distances of a bin's pairs, summed (by addLinesWithDistances).
  double distanceSum(int32_t bin) const noexcept {
    return distanceSums_[static_cast<size_t>(bin)].value();
  }
  // The pairs of every bin but the outside one.
  int64_t total() const noexcept;
  // The count of the outside bin (0 when the values beyond the grid were 0).
  int64_t outsideCount() const noexcept { return binCount(outsideBin_); }

 private:
  // Several copies of the sums, taken in turn, so that neighbouring offsets, which mostly
  // share a lag, do not wait on each other's additions.
  static constexpr int32_t kCopies = 4;
  std::array<std::vector<double>, kCopies> sums_;
  std::vector<ExactSum> distanceSums_;  // the same however the lines were shared out
  int32_t outsideBin_ = 0;
  int exact_ = 1;
};

// The count at offset (0, 0) from its folded value (summed four times by the fold), or -1
// when that value is not within 0.25 of a whole number.
int64_t zeroOffsetCount(double foldedValue, double scale) noexcept;

// Throws the count-verification failure unless every value was exact, the values beyond the
// grid were 0, the total equals firstClassCells * secondClassCells and offset (0, 0) held
// firstClassCells for a class with itself and 0 for two classes.
void verifyFoldedTally(const FoldedCountTally& tally, int64_t zeroOffset,
                       int64_t firstClassCells, int64_t secondClassCells, bool sameClass);

}  // namespace vesculan
