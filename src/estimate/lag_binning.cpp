/*
 * Turns cell offsets into distances and distances into lag numbers; lagReach inverts the binning,
 * so a caller can bound its offsets before binning any of them.
 */
#include "estimate/lag_binning.hpp"

#include <cmath>
#include <cstdint>

#include "model/limits.hpp"

namespace vesculan {

int32_t lagIndex(double distance, int32_t lagWidth) noexcept {
  return lagIndex(distance, static_cast<double>(lagWidth));
}

double lagReach(int32_t lagCount, double lagWidth) noexcept {
  return (static_cast<double>(lagCount) + 1.0 - static_cast<double>(kLagBinOffset)) * lagWidth;
}

double cellDistance(int64_t columnOffset, int64_t rowOffset) noexcept {
  // Squared in 64 bits: offsets of 50,000 columns and rows sum to 5,000,000,000, past the int32
  // range.
  const int64_t squareSum = columnOffset * columnOffset + rowOffset * rowOffset;
  return std::sqrt(static_cast<double>(squareSum));
}

int32_t computeLagCount(int32_t columnCount, int32_t rowCount, int32_t lagWidth) {
  const double diagonal =
      cellDistance(static_cast<int64_t>(columnCount) - 1, static_cast<int64_t>(rowCount) - 1);
  const double quotient = diagonal / static_cast<double>(lagWidth);
  // The cast truncates, so half is added away from zero first: 2.5 becomes 3.
  const double rounded = quotient >= 0.0 ? quotient + 0.5 : quotient - 0.5;
  return static_cast<int32_t>(rounded);
}

}  // namespace vesculan
