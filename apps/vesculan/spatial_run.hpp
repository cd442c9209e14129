#pragma once
// vesculan transiograms for point tables (CSV, GSLIB) and GSLIB grids of voxels: the table
// read, the points or voxels counted with distances and the width in map units, and the
// tidy table, the figure and the fit written as for maps.

#include "command_line.hpp"

namespace vesculan::cli {

// Throws CliFailure (with file:line:column for a bad value) and Interrupted.
void runSpatialTransiograms(const TransiogramsArguments& arguments);

}  // namespace vesculan::cli
