/*
 * Refuses every plot request with a CliFailure, whatever its arguments.
 */
#include "plot_command.hpp"

#include "cli_failure.hpp"

namespace vesculan::cli {

void runPlotCommand(const PlotArguments&) {
  throw CliFailure("figures are not available in this build");
}

}  // namespace vesculan::cli
