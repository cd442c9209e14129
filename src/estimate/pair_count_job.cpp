/*
 * Sends a count to the plain loop or the correlation engine, whichever is estimated to take less
 * time. The plain estimate grows with the square of the counted cells, the engine's with the
 * transform size and the number of class pairs; a tie goes to the plain loop. As both counters owe
 * the same counts, the estimates decide only the running time and may be rough.
 */
#include "estimate/pair_count_job.hpp"

#include <cmath>

#include "estimate/direction_sectors.hpp"
#include "estimate/engine_pair_counter.hpp"
#include "estimate/pair_counter_choice.hpp"
#include "estimate/plain_pair_counter.hpp"
#include "estimate/transform_geometry.hpp"

namespace vesculan {
namespace {

// Rough costs in nanoseconds on a current x86-64 core (bench/): the plain loop bins each
// pair of counted cells (and tests it against each sector); the engine pays for its set-up,
// one forward transform per class (about four folded transforms) and one folded transform
// per class pair, an unfolded one costing about four folded ones.
constexpr double kPlainPairCost = 4.5;
constexpr double kPlainSectorCost = 2.0;
constexpr double kEngineSetUpCost = 25000.0;
constexpr double kEngineTransformPointCost = 2.0;

// Returns a double so that callers can square the count without integer overflow.
double countedCells(const Grid& grid) {
  double cells = 0.0;
  for (const int32_t code : grid.cells()) {
    if (code >= 1 && code <= grid.classCount()) cells += 1.0;
  }
  return cells;
}

double engineCost(const Grid& grid, int32_t maxColumnOffset, int32_t maxRowOffset,
                  bool unfolded) {
  const TransformGeometry g =
      makeTransformGeometry(grid.columns(), grid.rows(), maxColumnOffset, maxRowOffset);
  const double foldedPoints = static_cast<double>(g.spectrumColumns) * g.foldedRows;
  // Adding 1 keeps the logarithm finite even for 0 points.
  const double transformPoints = foldedPoints * std::log2(foldedPoints + 1.0);
  const double classes = static_cast<double>(grid.classCount());
  // Unordered class pairs plus one: 3 classes give 6 + 1 = 7, weighted to 28 when unfolded. With 4
  // * (3 + 1) = 16 for the forward transforms, the total is 23 or 44.
  const double inverses = (classes * (classes + 1.0) / 2.0 + 1.0) * (unfolded ? 4.0 : 1.0);
  const double transforms = 4.0 * (classes + 1.0) + inverses;
  return kEngineSetUpCost + transforms * transformPoints * kEngineTransformPointCost;
}

}  // namespace

void PairCountArrays::resize(int32_t classes, int32_t lags, int32_t directions) {
  classCount = classes;
  lagCount = lags;
  directionCount = directions;
  const size_t lagEntries = static_cast<size_t>(directions) * static_cast<size_t>(lags);
  pairs.assign(lagEntries * static_cast<size_t>(classes) * static_cast<size_t>(classes), 0);
  distanceSums.assign(lagEntries, 0.0);
  lagPairs.assign(lagEntries, 0);
}

void LagMapCountArrays::resize(int32_t classes, int32_t offset) {
  classCount = classes;
  maxOffset = offset;
  // side() reads maxOffset, so that must be set first; a maxOffset of 2 gives side 5 and 25
  // entries per class pair.
  const size_t sideLength = static_cast<size_t>(side());
  pairs.assign(static_cast<size_t>(classes) * classes * sideLength * sideLength, 0);
}

PairCounterKind choosePairCounter(const PairCountJob& job) {
  const Grid& grid = *job.grid;
  const DirectionSectors sectors(job.directions);
  // One direction short of a whole circle is enough to cost the job as unfolded, since folding
  // merges offsets that differ only in sign.
  const bool unfolded = !sectors.allWholeCircles();
  const double cells = countedCells(grid);
  // With 60 counted cells and one direction this is 3600 * 6.5 = 23400, already below the engine's
  // set-up cost.
  const double plain =
      cells * cells * (kPlainPairCost + kPlainSectorCost * sectors.directionCount());
  const int32_t columnOffset = largestOffsetWithin(job.lagCount, job.lagWidth, grid.columns());
  const int32_t rowOffset = largestOffsetWithin(job.lagCount, job.lagWidth, grid.rows());
  const double engine = engineCost(grid, columnOffset, rowOffset, unfolded);
  return plain <= engine ? PairCounterKind::plainLoop : PairCounterKind::correlationEngine;
}

PairCounterKind chooseLagMapCounter(const LagMapJob& job) {
  const Grid& grid = *job.grid;
  const double cells = countedCells(grid);
  const double plain = cells * cells * kPlainPairCost;
  // An offset past the last column or row joins no two cells, so a larger maxOffset does not raise
  // the engine's estimate.
  const int32_t columnOffset = std::min(job.maxOffset, grid.columns() - 1);
  const int32_t rowOffset = std::min(job.maxOffset, grid.rows() - 1);
  // A lag map keeps the signs of dc and dr apart, so it is costed as unfolded.
  const double engine = engineCost(grid, columnOffset, rowOffset, true);
  return plain <= engine ? PairCounterKind::plainLoop : PairCounterKind::correlationEngine;
}

std::vector<Direction> directionsOf(const PairCountJob& job) {
  if (job.directions.empty()) return {Direction{0.0, 180.0}};
  return job.directions;
}

PairCountArrays countPairs(const PairCountJob& job) {
  if (choosePairCounter(job) == PairCounterKind::plainLoop) return countPairsPlainly(job);
  return countPairsWithEngine(job);
}

LagMapCountArrays countLagMap(const LagMapJob& job) {
  if (chooseLagMapCounter(job) == PairCounterKind::plainLoop) return countLagMapPlainly(job);
  return countLagMapWithEngine(job);
}

}  // namespace vesculan
