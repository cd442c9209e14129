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
// The memory one direction's table may take: many classes of long mean lengths reach less
// far.
constexpr size_t kLargestTableBytes = size_t{64} << 20;

}  // namespace

LagTransitionTables::LagTransitionTables(const SpatialMarkovModel& model, double cellWidth,
                                         double cellHeight, int largestColumnLag, int largestRowLag)
    : classCount_(model.classCount()) {
  const size_t K = static_cast<size_t>(classCount_);
  const std::span<const double> p = model.proportions();
  proportions_.assign(p.begin(), p.end());
  for (int d = 0; d < kStepDirectionCount; ++d) {
    const CellStep cellStep = kCellSteps[d];
    // Cosines east and north; rows run south.
    const double eastward = cellStep.columns * cellWidth;
    const double northward = -cellStep.rows * cellHeight;
    const std::array<double, 2> cosines = {eastward, northward};
    const double step = std::hypot(eastward, northward);
    int largest = std::numeric_limits<int>::max();
    if (cellStep.columns != 0) largest = std::min(largest, largestColumnLag);
    if (cellStep.rows != 0) largest = std::min(largest, largestRowLag);
    largest = std::max(0, largest);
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
    reach_[d] = reach;
  }
}

}  // namespace vesculan
