#pragma once
// vesculan transiograms for point tables (CSV, GSLIB) and GSLIB grids of voxels: the table
// read, the points or voxels counted with distances and the width in map units, and the
// tidy table, the figure and the fit written as for maps.

#include <chrono>
#include <string>

#include "command_line.hpp"

namespace vesculan::cli {

// Writes the outputs a map's run writes where they apply (transiograms.csv, transiograms.svg,
// the directions' figures, fit.json, summary.json with the distance unit and the spacing),
// put in place together into folder; start: when the run began. Throws CliFailure (with
// file:line:column for a bad value) and Interrupted.
void runSpatialTransiograms(const TransiogramsArguments& arguments, const std::string& folder,
                            std::chrono::steady_clock::time_point start);

}  // namespace vesculan::cli
