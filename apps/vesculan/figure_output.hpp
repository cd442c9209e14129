#pragma once
// The figures of a run: transiograms.svg, and with --lag-map lag-map.csv and lag-map.svg.

#include <string>
#include <vector>

#include "command_line.hpp"
#include "loaded_map.hpp"
#include "model_fit_output.hpp"
#include "output_staging.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

// Writes transiograms.svg into the staging folder, with the fitted curves given. Throws
// CliFailure.
void writeFigure(OutputStaging& staging, const Transiograms& result, const LoadedMap& map,
                 const std::string& input, const FigureOptions& figure,
                 const std::vector<FigureFit>& fits = {});

// The name of the figure of one direction: transiograms-LABEL.svg, LABEL as in the tidy
// table with the slash of a cone's AZIMUTH/DIP an underscore (transiograms-30_0.svg).
std::string directionFigureName(const Direction& direction);

// With three or more directions, one figure per direction beside the combined one,
// directionFigureName, each with the curves fitted to that
// direction (fits: none, or one per direction in order). Returns without writing for fewer
// directions. Throws CliFailure.
void writeDirectionFigures(OutputStaging& staging, const Transiograms& result,
                           const LoadedMap& map, const std::string& input,
                           const FigureOptions& figure, const std::vector<FigureFit>& fits);

// Refuses, before anything is counted, a --lag-map that the library would refuse (beyond
// the memory budget, say). Throws CliFailure.
void checkLagMap(const LoadedMap& map, const TransiogramsArguments& arguments);

// Counts the lag map of the offsets up to --lag-map in each direction and writes
// lag-map.csv and lag-map.svg (the auto-transiograms' heatmaps, or every pair of the classes
// --classes names). Throws CliFailure (Interrupted after Ctrl-C).
void writeLagMap(OutputStaging& staging, const LoadedMap& map,
                 const TransiogramsArguments& arguments);

}  // namespace vesculan::cli
