#pragma once
// Experimental transiograms of scattered points and boreholes: the same counts as for a
// grid, over the pairs of points, with distances and the lag width in map units.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "vesculan/transiograms.hpp"

namespace vesculan {

// Which pairs of points a count of boreholes takes.
enum class HolePairs {
  all,      // every pair
  within,   // pairs of points of one hole (the vertical transiograms of logs)
  between,  // pairs of points of different holes (the lateral transiograms)
};

// Points given by reference: dimensions coordinates per point, x (east), y (north) and, in
// 3-D, z (up), in map units; one code per point, 0 and -9999 marking no data; optionally one
// hole id per point.
struct PointSet {
  int dimensions = 2;                   // 2 or 3
  std::span<const double> coordinates;  // point by point: x, y[, z]
  std::span<const int32_t> codes;
  std::span<const int64_t> holes;       // empty, or one id per point
};

struct PointEstimateOptions {
  double width = 1;  // the lag width in map units, above 0
  int maxLag = 0;    // report lags 1..maxLag; required
  // Empty: one direction holding every pair. 2-D points take sectors (as grids do), 3-D
  // points cones, verticalDirection, horizontalDirection and tolerance 180.
  std::vector<Direction> directions;
  int classCount = 0;  // 1..kLargestClassCount; codes above it are valid but not reported
  HolePairs holePairs = HolePairs::all;
  int threads = 0;  // 0: every core the process may use
  std::function<bool(double doneShare)> progress;  // as EstimateOptions::progress
};

// The transiograms of the points: ordered pairs of distinct valid points whose distance d
// (sqrt(dx^2 + dy^2 + dz^2) in double precision) falls into lag L = floor(d / width +
// 0.99f), 1 <= L <= maxLag; coinciding points are in no lag. The result is in map units
// (DistanceUnit::mapUnits), its counts and distance sums the same for any thread count.
// Throws Error 6609 for options out of range, unequal array sizes, a valid point with a
// coordinate that is not a number, a negative code other than -9999, or hole pairs other
// than all without hole ids; a cancelled count with Error 6607.
Transiograms estimatePoints(const PointSet& points, const PointEstimateOptions& options);

}  // namespace vesculan
