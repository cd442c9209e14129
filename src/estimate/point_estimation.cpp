/*
 * Turns coded points into transiograms in one pass: the options are checked, the points are
 * filtered into a count job while the class totals are taken, the pairs are counted, and the
 * tallies move into the builder. The checks must come first, because the filtering loop indexes
 * coordinates and hole ids by point without testing their sizes. Bad input ends the call with an
 * exception before any pair is counted.
 */
#include <cmath>
#include <string>
#include <utility>

#include "estimate/offset_directions.hpp"
#include "estimate/point_pair_counter.hpp"
#include "model/failure_report.hpp"
#include "model/transiograms_builder.hpp"
#include "vesculan/grid.hpp"
#include "vesculan/points.hpp"

namespace vesculan {
namespace {

// The lags a count of points keeps at most.
constexpr int kLargestPointLagCount = 65535;

[[noreturn]] void refusePoints(const std::string& detail) {
  throw makeError(Failure::argumentOutOfRange, detail);
}

// Checks only what can be told without visiting the points; codes and coordinates are tested in
// estimatePoints. The dimensions come first because the expected number of coordinates depends on
// them.
void checkOptions(const PointSet& points, const PointEstimateOptions& options) {
  if (points.dimensions != 2 && points.dimensions != 3) {
    refusePoints("points of " + std::to_string(points.dimensions) +
                 " coordinates: they must have 2 or 3");
  }
  const size_t dims = static_cast<size_t>(points.dimensions);
  if (points.coordinates.size() != points.codes.size() * dims) {
    refusePoints(std::to_string(points.coordinates.size()) + " coordinates for " +
                 std::to_string(points.codes.size()) + " points of " + std::to_string(dims) +
                 " coordinates each");
  }
  if (!points.holes.empty() && points.holes.size() != points.codes.size()) {
    refusePoints(std::to_string(points.holes.size()) + " hole ids for " +
                 std::to_string(points.codes.size()) + " points");
  }
  // isfinite also refuses NaN and infinity, which would make the lag of a distance meaningless.
  if (!(std::isfinite(options.width) && options.width > 0)) {
    refusePoints("a width of " + std::to_string(options.width) + ": it must be above 0");
  }
  if (options.maxLag < 1 || options.maxLag > kLargestPointLagCount) {
    refusePoints("a maximum lag of " + std::to_string(options.maxLag) + ": it must be 1 to " +
                 std::to_string(kLargestPointLagCount));
  }
  if (options.classCount < 1 || options.classCount > kLargestClassCount) {
    refusePoints("a class count of " + std::to_string(options.classCount) +
                 ": it must be 1 to " + std::to_string(kLargestClassCount));
  }
  if (options.threads < 0) {
    refusePoints("a thread count of " + std::to_string(options.threads) +
                 ": it must be 0 (every core) or more");
  }
  // The pair counter keeps sets of directions in 64-bit masks, one bit per direction.
  if (options.directions.size() > 64) {
    refusePoints(std::to_string(options.directions.size()) + " directions: at most 64");
  }
  if (options.holePairs != HolePairs::all && points.holes.empty()) {
    refusePoints("pairs within or between holes need the points' hole ids");
  }
}

}  // namespace

Transiograms estimatePoints(const PointSet& points, const PointEstimateOptions& options) {
  checkOptions(points, options);
  const size_t dims = static_cast<size_t>(points.dimensions);
  PointCountJob job;
  job.dimensions = points.dimensions;
  job.classCount = options.classCount;
  job.lagWidth = options.width;
  job.lagCount = options.maxLag;
  job.directions = checkedSpatialDirections(options.directions, points.dimensions);
  job.holePairs = options.holePairs;
  job.threadCount = options.threads;
  job.progress = options.progress;
  TransiogramCounts counts;
  counts.classCells.assign(static_cast<size_t>(options.classCount), 0);
  for (size_t point = 0; point < points.codes.size(); ++point) {
    const int32_t code = points.codes[point];
    // Messages number points from 1, while the loop counts from 0.
    if (code < 0 && code != -9999) {
      refusePoints("point " + std::to_string(point + 1) + " has the code " +
                   std::to_string(code) + ": codes are 1 or more, 0 and -9999 no data");
    }
    // Skipped before the coordinates are looked at, so a point without data may have coordinates
    // that are not finite.
    if (!holdsData(code)) continue;
    for (size_t axis = 0; axis < dims; ++axis) {
      if (!std::isfinite(points.coordinates[point * dims + axis])) {
        refusePoints("point " + std::to_string(point + 1) +
                     " has a coordinate that is not a number");
      }
    }
    // Points above classCount count as valid but enter neither classCells nor the job. With
    // classCount 3, the codes 1, 5, 3 give validCells 3, classCells 1, 0, 1 and two points to
    // pair.
    ++counts.validCells;
    if (code > options.classCount) continue;
    ++counts.classCells[static_cast<size_t>(code - 1)];
    // Codes, coordinates and, when used, hole ids are appended together, so entry n of each
    // describes the same kept point; the job's indices are not those of the input.
    job.codes.push_back(code);
    for (size_t axis = 0; axis < dims; ++axis) {
      job.coordinates.push_back(points.coordinates[point * dims + axis]);
    }
    // For HolePairs::all the job's hole ids stay empty, even if the input has some.
    if (options.holePairs != HolePairs::all) job.holes.push_back(points.holes[point]);
  }
  // Tests the valid points, not the kept ones: if every code lies above classCount the call goes
  // on with an empty job, and all pair counts are 0.
  if (counts.validCells == 0) {
    throw makeError(Failure::gridOutOfRange, "the points hold no valid point");
  }
  PairCountArrays counted = countPointPairs(job);
  counts.classCount = options.classCount;
  counts.lagCount = options.maxLag;
  counts.realWidth = options.width;
  counts.distanceUnit = DistanceUnit::mapUnits;
  // The job's checked directions are stored, since the direction index of the tallies refers to
  // that list.
  counts.directions = job.directions;
  counts.pairs = std::move(counted.pairs);
  counts.distanceSums = std::move(counted.distanceSums);
  counts.lagPairs = std::move(counted.lagPairs);
  return TransiogramsBuilder::build(std::move(counts));
}

}  // namespace vesculan
