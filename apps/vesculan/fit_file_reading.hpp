#pragma once
// The fitted models of an earlier run read back from its fit.json, as curves for the figure.

#include <string>
#include <vector>

#include "vesculan/figure.hpp"

namespace vesculan::cli {

// The curves of every direction's fit in folder/fit.json, in the run's order, each with its
// direction's index; none when the folder holds no fit.json. classCount: the results'
// classes. Throws CliFailure when fit.json is not as vesculan writes it.
std::vector<FigureFit> readFitCurves(const std::string& folder, int classCount);

}  // namespace vesculan::cli
