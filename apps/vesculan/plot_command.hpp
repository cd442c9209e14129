#pragma once
// vesculan plot: the figure of earlier results drawn again from transiograms.csv and
// summary.json, without counting again.

#include "command_line.hpp"

namespace vesculan::cli {

// Throws CliFailure.
void runPlotCommand(const PlotArguments& arguments);

}  // namespace vesculan::cli
