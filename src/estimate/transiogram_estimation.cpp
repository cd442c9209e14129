/*
 * Turns the caller's options into a checked pair count job and the job's counts into Transiograms.
 * Options pass through checkedCountJob, which refuses bad values with an error, brings azimuths
 * into one range and only then compares the directions. countTransiograms does the counting and
 * checks nothing itself, so a job built by hand must already satisfy the same rules.
 */
#include "estimate/transiogram_estimation.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "estimate/lag_binning.hpp"
#include "model/failure_report.hpp"
#include "model/transiograms_builder.hpp"

namespace vesculan {
namespace {

[[noreturn]] void refuseArgument(std::string detail) {
  throw makeError(Failure::argumentOutOfRange, std::move(detail));
}

Direction checkedDirection(const Direction& direction) {
  if (!std::isfinite(direction.azimuth)) refuseArgument("a direction's azimuth must be a number");
  const bool wholeCircle = direction.tolerance == 180;
  // The test is written as a negated range, so a NaN tolerance fails every comparison and is
  // refused too.
  if (!wholeCircle && !(direction.tolerance > 0 && direction.tolerance <= 90)) {
    refuseArgument("a direction's tolerance of " + std::to_string(direction.tolerance) +
                   " degrees: it must be above 0 and at most 90, or 180 for the whole circle");
  }
  Direction normalised = direction;
  normalised.azimuth = std::fmod(direction.azimuth, 360.0);
  // fmod keeps the sign of its first argument: -450 becomes -90 and then 270.
  if (normalised.azimuth < 0) normalised.azimuth += 360.0;
  // A tiny negative azimuth such as -1e-20 rounds to exactly 360 when 360 is added, which would
  // leave the range [0, 360).
  if (normalised.azimuth >= 360.0) normalised.azimuth = 0.0;
  return normalised;
}

// An angle in degrees in its shortest form ("0", "22.5").
std::string degreesText(double degrees) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, degrees);
  // to_chars writes no terminating zero, so the end pointer alone gives the length.
  return std::string(text, written.ptr);
}

// A direction given twice (equal once its azimuth is brought into [0, 360)) would only be the
// same transiograms twice: refused, naming the two.
void refuseRepeatedDirections(const std::vector<Direction>& directions) {
  for (size_t later = 1; later < directions.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      const Direction& first = directions[earlier];
      const Direction& second = directions[later];
      // Exact comparison is enough because both azimuths are already normalised: 370 and 10 both
      // arrive as 10.
      if (first.azimuth != second.azimuth || first.tolerance != second.tolerance) continue;
      refuseArgument(
          "directions " + std::to_string(earlier + 1) + " and " + std::to_string(later + 1) +
          " are the same " +
          (first.tolerance == 180 ? std::string("whole circle") : std::string("sector")) +
          " (azimuth " + degreesText(first.azimuth) + ", tolerance " +
          degreesText(first.tolerance) + " degrees); give each direction once");
    }
  }
}

}  // namespace

Transiograms countTransiograms(const PairCountJob& job) {
  const Grid& grid = *job.grid;
  PairCountArrays counted = countPairs(job);
  TransiogramCounts counts;
  counts.classCount = grid.classCount();
  counts.lagCount = job.lagCount;
  counts.width = job.lagWidth;
  counts.directions = directionsOf(job);
  counts.pairs = std::move(counted.pairs);
  counts.distanceSums = std::move(counted.distanceSums);
  counts.lagPairs = std::move(counted.lagPairs);
  counts.classCells.assign(static_cast<size_t>(grid.classCount()), 0);
  for (const int32_t code : grid.cells()) {
    // Codes start at 1 and the array at 0; a code outside 1..classCount belongs to no class and is
    // passed over.
    if (code >= 1 && code <= grid.classCount()) ++counts.classCells[static_cast<size_t>(code - 1)];
  }
  counts.validCells = grid.validCellCount();
  // This lag count covers the whole grid whatever job.lagCount is. The guard keeps a width of zero
  // or less out of computeLagCount.
  if (job.lagWidth > 0) counts.mapLagCount = computeLagCount(grid.columns(), grid.rows(), job.lagWidth);
  return TransiogramsBuilder::build(std::move(counts));
}

void checkLags(int width, std::optional<int> maxLag) {
  if (width < kSmallestLagWidth || width > kLargestLagWidth) {
    refuseArgument("a width of " + std::to_string(width) + ": it must be 1 to 100");
  }
  if (maxLag && *maxLag < 1) {
    refuseArgument("a maximum lag of " + std::to_string(*maxLag) + ": it must be 1 or more");
  }
}

PairCountJob checkedCountJob(const Grid& grid, const EstimateOptions& options) {
  // Runs first because computeLagCount below takes the width.
  checkLags(options.width, options.maxLag);
  if (options.threads < 0) {
    refuseArgument("a thread count of " + std::to_string(options.threads) +
                   ": it must be 0 (every core) or more");
  }
  PairCountJob job;
  // The job holds only a pointer, so the grid must outlive it.
  job.grid = &grid;
  job.lagWidth = options.width;
  job.lagCount = options.maxLag ? *options.maxLag
                                : computeLagCount(grid.columns(), grid.rows(), options.width);
  for (const Direction& direction : options.directions) {
    job.directions.push_back(checkedDirection(direction));
  }
  refuseRepeatedDirections(job.directions);
  job.threadCount = options.threads;
  job.memoryBudgetBytes = options.memoryBudgetBytes;
  job.progress = options.progress;
  return job;
}

Transiograms estimate(const Grid& grid, const EstimateOptions& options) {
  const PairCountJob job = checkedCountJob(grid, options);
  // Tested after the options, so a bad option is reported before an empty grid.
  if (grid.validCellCount() == 0) {
    throw makeError(Failure::gridOutOfRange, "the grid holds no valid cell");
  }
  return countTransiograms(job);
}

}  // namespace vesculan
