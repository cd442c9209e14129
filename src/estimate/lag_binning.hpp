#pragma once
// How a distance becomes a lag number, and how many lags a run reports.

#include <cstdint>

#include "model/limits.hpp"

namespace vesculan {

// Lag number of distance d (cell widths) at width lagWidth: d / lagWidth + kLagBinOffset,
// truncated toward zero. lagWidth must not be 0.
int32_t lagIndex(double distance, int32_t lagWidth) noexcept;
// The same for a real width above 0 (in the distance's unit); a lag past the int32 range
// is given as INT32_MAX. Inline: the point counters call it once per pair.
inline int32_t lagIndex(double distance, double lagWidth) noexcept {
  const double quotient = distance / lagWidth;
  const double shifted = quotient + static_cast<double>(kLagBinOffset);
  if (!(shifted < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(shifted);
}
// Every distance of lags 1..lagCount lies below this one: (lagCount + 1 - offset) lagWidth.
double lagReach(int32_t lagCount, double lagWidth) noexcept;

// The distance between the centres of the first and the last cell of the grid, divided by
// the width and rounded to the nearest integer (halves away from zero). lagWidth must not
// be 0.
int32_t computeLagCount(int32_t columnCount, int32_t rowCount, int32_t lagWidth);

// The distance between two cell centres columnOffset columns and rowOffset rows apart.
double cellDistance(int64_t columnOffset, int64_t rowOffset) noexcept;

}  // namespace vesculan
