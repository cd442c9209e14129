#include "estimate/pair_counting.hpp"

#include <cmath>

#include "estimate/correlation_pair_counter.hpp"
#include "estimate/reference_pair_counter.hpp"
#include "estimate/transform_size.hpp"
#include "model/limits.hpp"

namespace vesculan {
namespace {

// Rough costs in nanoseconds, measured on a current x86-64 core (bench/): the reference
// visits every cell for each valid first cell and bins each pair of valid cells; the engine
// pays for its set-up, one forward transform per class (about four folded transforms) and
// one folded transform per class pair. The reference wins below about 100 cells.
constexpr double kReferenceVisitCost = 1.0;
constexpr double kReferencePairCost = 4.5;
constexpr double kEngineSetUpCost = 25000.0;
constexpr double kEngineTransformPointCost = 2.0;

double referenceCost(const SampleGrid& grid) {
  double validCells = 0.0;
  for (int32_t row = 1; row <= grid.rowCount; ++row) {
    const int32_t* cells = grid.rowCells(row);
    for (int32_t column = 0; column < grid.columnCount; ++column) {
      if (isValidCode(cells[column])) validCells += 1.0;
    }
  }
  const double cells = static_cast<double>(grid.columnCount) * grid.rowCount;
  return validCells * cells * kReferenceVisitCost + validCells * validCells * kReferencePairCost;
}

double engineCost(const SampleGrid& grid, int32_t classCount) {
  const double columns = smoothEvenLengthAtLeast(grid.columnCount) + 1.0;
  const double rows = smoothEvenLengthAtLeast(grid.rowCount) + 1.0;
  const double foldedPoints = columns * rows;
  const double transformPoints = foldedPoints * std::log2(foldedPoints + 1.0);
  const double classes = classCount < 1 ? 0.0 : static_cast<double>(classCount);
  const double transforms = 4.0 * classes + classes * (classes + 1.0) / 2.0;
  return kEngineSetUpCost + transforms * transformPoints * kEngineTransformPointCost;
}

}  // namespace

PairCounterChoice choosePairCounter(const SampleGrid& grid, int32_t classCount) {
  return referenceCost(grid) <= engineCost(grid, classCount) ? PairCounterChoice::reference
                                                               : PairCounterChoice::correlationEngine;
}

void countPairsChoosingEngine(const SampleGrid& grid, int32_t lagWidth, int32_t classCount,
                              TransiogramTables& tables,
                              const std::function<void(double shareDone)>& progress) {
  if (progress) progress(0.0);  // the work starts (and its clock) here
  if (choosePairCounter(grid, classCount) == PairCounterChoice::reference) {
    countPairs(grid, lagWidth, tables);
    if (progress) progress(1.0);
    return;
  }
  countPairsByCorrelation(grid, lagWidth, classCount, tables, progress);
}

}  // namespace vesculan
