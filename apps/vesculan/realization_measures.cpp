/*
 * Measures one realization by estimating its transiograms and fitting a Markov chain in each
 * direction. Layered codes are measured in three directions and flat ones in two; from there both
 * share the same steps for proportions and mean lengths.
 */
#include "realization_measures.hpp"

#include <algorithm>
#include <cmath>

#include "vesculan/error.hpp"
#include "vesculan/grid.hpp"
#include "vesculan/layered_grid.hpp"
#include "vesculan/models.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {
namespace {

// The largest lag of the transiograms measured on each realization.
constexpr int kLargestMeasuredLag = 64;

}  // namespace

RealizationMeasures measureRealization(std::span<const int32_t> codes, const SimulationShape& shape,
                                       bool layered, int classCount,
                                       const std::array<double, 3>& units, int threads) {
  RealizationMeasures measured;
  std::optional<Transiograms> result;
  if (layered) {
    const LayeredGrid grid =
        LayeredGrid::fromCells(shape.layers, shape.rows, shape.columns, classCount, codes);
    // With no valid cell there is nothing to estimate, so the result goes back before anything is
    // added to it.
    if (grid.validCellCount() == 0) return measured;
    SpacedEstimateOptions options;
    options.maxLag = std::min(kLargestMeasuredLag, defaultMaxLag(shape.columns, shape.rows, 1));
    // The order matters: the position of a direction here also selects its entry in units and in
    // measured.lengths.
    options.directions = {coneDirection(90, 0, 1), coneDirection(0, 0, 1), verticalDirection(1)};
    options.threads = threads;
    result.emplace(estimateSpaced(grid, options));
  } else {
    const Grid grid = Grid::fromCells(shape.columns, shape.rows, classCount, codes);
    if (grid.validCellCount() == 0) return measured;
    EstimateOptions options;
    options.maxLag = std::min(kLargestMeasuredLag, defaultMaxLag(grid, 1));
    options.directions = {{90, 1}, {0, 1}};
    options.threads = threads;
    result.emplace(estimate(grid, options));
  }
  for (int k = 1; k <= classCount; ++k) measured.proportions.push_back(result->proportion(k));
  for (int direction = 0; direction < result->directionCount(); ++direction) {
    auto& lengths = measured.lengths[static_cast<size_t>(direction)];
    // Each direction has its own try, so a chain that cannot be fitted blanks only that
    // direction's lengths.
    try {
      FitOptions fit;
      fit.direction = direction;
      const MarkovChainModel chain = fitMarkovChain(*result, fit);
      for (int k = 1; k <= classCount; ++k) {
        // The fitted length is scaled by the direction's unit: 4 with a unit of 25 gives 100. One
        // that is not finite becomes nullopt, so index k - 1 still belongs to class k.
        const double length = chain.meanLength(k) * units[static_cast<size_t>(direction)];
        lengths.push_back(std::isfinite(length) ? std::optional<double>(length) : std::nullopt);
      }
    } catch (const Error&) {
      // assign replaces any lengths already added, leaving one empty entry per class.
      lengths.assign(classCount, std::nullopt);
    }
  }
  return measured;
}

}  // namespace vesculan::cli
