#pragma once
// The figures of a run: transiograms.svg, and with --lag-map lag-map.csv and lag-map.svg.

#include <string>

#include "command_line.hpp"
#include "loaded_map.hpp"
#include "output_staging.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

// Writes transiograms.svg into the staging folder. Throws CliFailure.
void writeFigure(OutputStaging& staging, const Transiograms& result, const LoadedMap& map,
                 const std::string& input, const FigureOptions& figure);

// Throws CliFailure when this build cannot count lag maps (checked before any work).
void checkLagMapsAvailable();

// Counts the lag map of offsets up to maxOffset and writes lag-map.csv and lag-map.svg.
// Throws CliFailure.
void writeLagMap(OutputStaging& staging, const LoadedMap& map, int maxOffset, int threads);

}  // namespace vesculan::cli
