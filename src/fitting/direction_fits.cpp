// The fits of every direction of a result.

#include <vector>

#include "vesculan/models.hpp"

namespace vesculan {

// The fits come back in direction order, so fits[i] belongs to direction i, as classSummaryOf
// expects. A direction set in options is overwritten in the local copy. With a single direction
// the caller's fixProportions stands.
std::vector<MarkovChainModel> fitMarkovChainEachDirection(const Transiograms& result,
                                                          const FitOptions& options) {
  FitOptions each = options;
  // One model of the map: every direction's chain keeps the observed proportions.
  if (result.directionCount() > 1) each.fixProportions = true;
  std::vector<MarkovChainModel> fits;
  fits.reserve(static_cast<size_t>(result.directionCount()));
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    each.direction = direction;
    fits.push_back(fitMarkovChain(result, each));
  }
  return fits;
}

// Takes over kind and all options but the direction for each fit. fixProportions is left alone
// here, because the basic models use the class proportions as given and fit only the ranges.
std::vector<BasicModels> fitBasicModelsEachDirection(const Transiograms& result,
                                                     BasicModelKind kind,
                                                     const FitOptions& options) {
  FitOptions each = options;
  std::vector<BasicModels> fits;
  fits.reserve(static_cast<size_t>(result.directionCount()));
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    each.direction = direction;
    fits.push_back(fitBasicModels(result, kind, each));
  }
  return fits;
}

}  // namespace vesculan
