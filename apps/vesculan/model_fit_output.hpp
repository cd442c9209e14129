#pragma once
// --fit: a model fitted to every direction of the results, written as fit.json, and the
// curves of each for the figures.

#include <string>
#include <vector>

#include "loaded_map.hpp"
#include "output_staging.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/models.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

// The models --fit names.
inline constexpr const char* kFitModels[] = {"markov", "exponential", "spherical", "gaussian"};

struct ModelFits {
  std::vector<FigureFit> curves;         // one per direction, in the run's order
  std::vector<MarkovChainModel> chains;  // the Markov chains, when the model is markov
};

// Fits model to each direction of result, writes fit.json into the staging folder, warns of
// each basic fit whose closing entries leave [0, 1] or whose ranges stopped at a bound of
// their search, and returns the fits. Throws CliFailure when the model cannot be fitted.
ModelFits writeModelFits(OutputStaging& staging, const Transiograms& result,
                         const std::string& model, const LoadedMap& map);

}  // namespace vesculan::cli
