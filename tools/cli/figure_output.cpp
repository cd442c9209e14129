#include "figure_output.hpp"

#include "cli_failure.hpp"

namespace vesculan::cli {

void writeFigure(OutputStaging&, const Transiograms&, const LoadedMap&, const FigureOptions&) {}

void writeLagMap(OutputStaging&, const LoadedMap&, int, int) {
  throw CliFailure("lag maps are not available in this build; leave --lag-map out");
}

}  // namespace vesculan::cli
