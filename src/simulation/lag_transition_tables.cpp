// The lag tables: T_d(1) by the matrix exponential, the further lags by the semigroup
// property T_d(h + 1) = T_d(h) T_d(1).

#include "simulation/lag_transition_tables.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesculan {
namespace {

// Beyond this distance from the proportions a known cell is taken into account.
constexpr double kInformativeDistance = 1e-4;
// In a grid of several layers a cell weighs up to six known cells, which share much of what
// they tell (the nearest cells east and down of a cell are near each other): taken as
// independent they make the classes' runs too long along every axis. Each cell's evidence
// is tempered by this exponent (the tau model of data redundancy, one tau for all). On
// (40, 200, 200) cells of a model of east mean lengths 4 to 12 cells it gives back the
// transiograms within 0.04 over lags 1 to 10 for vertical mean lengths 0.5 to 0.67 times the
// east ones, within 0.053 for 1.4 times; untempered the runs were up to 0.08 too long. Maps
// (one layer, four known cells) take 1. Conditioning cells weigh in untempered: tempered,
// the cells beside boreholes followed them too little (T(1)[k, k] up to 0.08 low).
constexpr double kLayeredEvidenceExponent = 0.88;
// The memory one direction's table may take: many classes of long mean lengths reach less
// far.
constexpr size_t kLargestTableBytes = size_t{64} << 20;

}  // namespace

LagTransitionTables::LagTransitionTables(const SpatialMarkovModel& model,
                                         const TableReach& lags)
    : classCount_(model.classCount()) {
  const size_t K = static_cast<size_t>(classCount_);
  const std::span<const double> p = model.proportions();
  proportions_.assign(p.begin(), p.end());
  for (int d = 0; d < kStepDirectionCount; ++d) {
    const CellStep cellStep = kCellSteps[d];
    // Cosines east, north and down; rows run south.
    const double eastward = cellStep.columns * lags.cellWidth;
    const double northward = -cellStep.rows * lags.cellHeight;
    const double downward = cellStep.layers * lags.layerThickness;
    const std::array<double, 3> cosines = {eastward, northward, downward};
    // Each step is along one axis.
    const double step = std::abs(eastward) + std::abs(northward) + std::abs(downward);
    int largest = std::numeric_limits<int>::max();
    if (cellStep.columns != 0) largest = std::min(largest, lags.columnLags);
    if (cellStep.rows != 0) largest = std::min(largest, lags.rowLags);
    if (cellStep.layers != 0) largest = std::min(largest, lags.layerLags);
    largest = std::max(0, largest);
    if (largest == 0) continue;
    largest = static_cast<int>(std::min<size_t>(static_cast<size_t>(largest),
                                                kLargestTableBytes / (K * K * sizeof(float))));
    const std::vector<double> first = model.transitionProbabilities(cosines, step);
    std::vector<double> current = first;
    std::vector<double> next(K * K);
    std::vector<float>& table = tables_[d];
    int reach = 0;
    while (reach < largest) {
      table.insert(table.end(), current.begin(), current.end());
      ++reach;
      double distance = 0;
      for (size_t k = 0; k < K; ++k)
        for (size_t l = 0; l < K; ++l)
          distance = std::max(distance, std::abs(current[k * K + l] - p[l]));
      if (distance < kInformativeDistance) break;
      for (size_t k = 0; k < K; ++k)
        for (size_t l = 0; l < K; ++l) {
          double sum = 0;
          for (size_t m = 0; m < K; ++m) sum += current[k * K + m] * first[m * K + l];
          next[k * K + l] = sum;
        }
      std::swap(current, next);
    }
    // Entries are probabilities; rounding must not make them negative.
    for (float& entry : table) entry = std::max(entry, 0.0f);
    if (lags.layerLags > 0) {
      untempered_[d] = table;
      for (float& entry : table)
        entry = static_cast<float>(std::pow(static_cast<double>(entry), kLayeredEvidenceExponent));
    }
    reach_[d] = reach;
  }
}

}  // namespace vesculan
