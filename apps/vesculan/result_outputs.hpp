#pragma once
// The outputs every run of transiograms writes of its result, maps and points alike.

#include "command_line.hpp"
#include "loaded_map.hpp"
#include "model_fit_output.hpp"
#include "output_staging.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

// Stages transiograms.csv, fit.json with --fit, transiograms.svg and the figures of the
// single directions, in that order, and returns the fits. Throws CliFailure (Interrupted
// after Ctrl-C).
ModelFits writeResultOutputs(OutputStaging& staging, const Transiograms& result,
                             const LoadedMap& map, const TransiogramsArguments& arguments);

}  // namespace vesculan::cli
