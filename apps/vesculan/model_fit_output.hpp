#pragma once
// --fit: a model fitted to the first direction of the results, written as fit.json, and its
// curves for the figure.

#include <optional>
#include <string>

#include "loaded_map.hpp"
#include "output_staging.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

// The models --fit names.
inline constexpr const char* kFitModels[] = {"markov", "exponential", "spherical", "gaussian"};

// Fits model to direction 0 of result, writes fit.json into the staging folder and returns
// the curves to draw. Throws CliFailure when the model cannot be fitted.
FigureFit writeModelFit(OutputStaging& staging, const Transiograms& result,
                           const std::string& model, const LoadedMap& map);

}  // namespace vesculan::cli
