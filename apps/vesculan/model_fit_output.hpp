#pragma once
// --fit: a model fitted to the first direction of the results, written as fit.json, and its
// curves for the figure.

#include <functional>
#include <optional>
#include <string>

#include "loaded_map.hpp"
#include "output_staging.hpp"
#include "figure/figure_data.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

// The models --fit names.
inline constexpr const char* kFitModels[] = {"markov", "exponential", "spherical", "gaussian"};

// A fitted model's probability from one class to another at a lag distance in cell widths.
struct FittedCurves {
  std::string name;  // the legend's name of the curves
  std::function<double(int from, int to, double h)> probability;
};

// Fits model to direction 0 of result, writes fit.json into the staging folder and returns
// the curves to draw. Throws CliFailure when the model cannot be fitted.
FittedCurves writeModelFit(OutputStaging& staging, const Transiograms& result,
                           const std::string& model, const LoadedMap& map);

// Adds the fitted curves to every panel of the figure, at the lags its series show.
void addFittedCurves(plot::FigureData& figure, const FittedCurves& curves);

}  // namespace vesculan::cli
