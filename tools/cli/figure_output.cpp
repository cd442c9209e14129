#include "figure_output.hpp"

#include "cli_failure.hpp"
#include "plot/plot_error.hpp"
#include "transiogram_figure.hpp"

namespace vesculan::cli {

void writeFigure(OutputStaging& staging, const Transiograms& result, const LoadedMap& map,
                 const std::string& input, const FigureOptions& figure) {
  std::string document;
  try {
    document =
        renderTransiogramFigure(figureDataOfResult(result, map.classes, figure,
                                                   figureTitleFor(input), map.cellSize, map.unit),
                                figure);
  } catch (const plot::PlotError& error) {
    throw CliFailure(std::string("cannot draw the figure: ") + error.what());
  }
  staging.writeOutput("transiograms.svg", document);
}

void checkLagMapsAvailable() {
  throw CliFailure("lag maps are not available in this build; leave --lag-map out");
}

void writeLagMap(OutputStaging&, const LoadedMap&, int, int) { checkLagMapsAvailable(); }

}  // namespace vesculan::cli
