/*
 * Estimates transiograms for layered and flat grids whose cells may be spaced differently along
 * each axis. Both entry points check the options, put the grid's shape and cells into a count job
 * and pass it on with a flag telling whether the spacing is equal along the axes. The shared step
 * completes the job, tallies the cells of each class, picks a counter by their number and moves
 * the resulting arrays into the builder.
 */
#include <cmath>
#include <string>
#include <utility>

#include "estimate/layered_count_job.hpp"
#include "estimate/offset_directions.hpp"
#include "model/failure_report.hpp"
#include "model/transiograms_builder.hpp"
#include "vesculan/layered_grid.hpp"

namespace vesculan {
namespace {

// The lags a spaced count keeps at most.
constexpr int kLargestSpacedLagCount = 65535;
// Up to this many counted cells the plain loop is the cheaper counter.
constexpr int64_t kPlainCountedCells = 600;

[[noreturn]] void refuseOption(const std::string& detail) {
  throw makeError(Failure::argumentOutOfRange, detail);
}

void checkOptions(const SpacedEstimateOptions& options) {
  // Testing for a good value and negating it refuses NaN and infinity too; width <= 0 alone would
  // let both through.
  if (!(std::isfinite(options.width) && options.width > 0)) {
    refuseOption("a width of " + std::to_string(options.width) + ": it must be above 0");
  }
  if (options.maxLag < 1 || options.maxLag > kLargestSpacedLagCount) {
    refuseOption("a maximum lag of " + std::to_string(options.maxLag) + ": it must be 1 to " +
                 std::to_string(kLargestSpacedLagCount));
  }
  for (const double step : {options.spacing.layer, options.spacing.row, options.spacing.column}) {
    if (!(std::isfinite(step) && step > 0)) {
      refuseOption("a spacing of " + std::to_string(step) + ": each must be above 0");
    }
  }
  if (options.threads < 0) {
    refuseOption("a thread count of " + std::to_string(options.threads) +
                 ": it must be 0 (every core) or more");
  }
  if (options.directions.size() > static_cast<size_t>(kLargestLayeredDirectionCount)) {
    refuseOption(std::to_string(options.directions.size()) + " directions: at most " +
                 std::to_string(kLargestLayeredDirectionCount));
  }
}

Transiograms countSpaced(LayeredCountJob& job, const SpacedEstimateOptions& options,
                         bool uniform, int64_t validCells) {
  if (validCells == 0) throw makeError(Failure::gridOutOfRange, "the grid holds no valid cell");
  const GridSpacing& spacing = options.spacing;
  // With equal spacing the steps become 1 and the width counts cells: spacings of 30 and 30 with a
  // width of 2 give lags two cells wide. Otherwise steps and width share the map's unit: with rows
  // 30 and columns 20 apart, a width of 60 spans two rows or three columns.
  job.step = uniform ? std::array<double, 3>{1, 1, 1}
                     : std::array<double, 3>{spacing.layer, spacing.row, spacing.column};
  job.lagWidth = options.width;
  job.lagCount = options.maxLag;
  job.directions = checkedSpatialDirections(options.directions, job.dimensions);
  job.threadCount = options.threads;
  job.memoryBudgetBytes = options.memoryBudgetBytes;
  job.progress = options.progress;
  TransiogramCounts counts;
  counts.classCount = job.classCount;
  counts.classCells.assign(static_cast<size_t>(job.classCount), 0);
  int64_t counted = 0;
  // Codes outside 1..classCount are skipped. Code c is tallied at index c - 1, and the total
  // decides below which counter runs.
  for (const int32_t code : job.cells) {
    if (code >= 1 && code <= job.classCount) {
      ++counts.classCells[static_cast<size_t>(code - 1)];
      ++counted;
    }
  }
  PairCountArrays pairs =
      counted <= kPlainCountedCells ? countLayeredPairsPlainly(job) : countLayeredPairs(job);
  counts.lagCount = job.lagCount;
  counts.realWidth = job.lagWidth;
  counts.distanceUnit = uniform ? DistanceUnit::cells : DistanceUnit::mapUnits;
  counts.directions = job.directions;
  counts.pairs = std::move(pairs.pairs);
  counts.distanceSums = std::move(pairs.distanceSums);
  counts.lagPairs = std::move(pairs.lagPairs);
  counts.validCells = validCells;
  return TransiogramsBuilder::build(std::move(counts));
}

}  // namespace

Transiograms estimateSpaced(const LayeredGrid& grid, const SpacedEstimateOptions& options) {
  checkOptions(options);
  LayeredCountJob job;
  job.layers = grid.layers();
  job.rows = grid.rows();
  job.columns = grid.columns();
  job.cells = grid.cells();
  job.classCount = grid.classCount();
  job.dimensions = 3;
  const GridSpacing& s = options.spacing;
  // The spacings are compared exactly, so a difference in the last bit already selects map units.
  return countSpaced(job, options, s.layer == s.row && s.row == s.column, grid.validCellCount());
}

Transiograms estimateSpaced(const Grid& grid, const SpacedEstimateOptions& options) {
  checkOptions(options);
  LayeredCountJob job;
  job.rows = grid.rows();
  job.columns = grid.columns();
  job.cells = grid.cells();
  job.classCount = grid.classCount();
  job.dimensions = 2;
  const GridSpacing& s = options.spacing;
  // A flat grid has no use for the layer spacing, so a copy sets it to 1. This comes after
  // checkOptions: a layer spacing of 0 is still refused.
  SpacedEstimateOptions planar = options;
  planar.spacing.layer = 1;
  return countSpaced(job, planar, s.row == s.column, grid.validCellCount());
}

}  // namespace vesculan
