#include "plot_run.hpp"

#include <algorithm>

#include "vesculan/figure.hpp"
#include "vesculan/result_files.hpp"

namespace vesculan::plot {

PlotSummary drawTransiogramFigure(const PlotCommand& command) {
  const ResultFileSet set = readResultFiles(command.folder);
  TransiogramFigureOptions options;
  options.maxLag = command.maxLag;
  options.range = command.range;
  const std::string figure = renderTransiogramFigure(figureOf(set, command.classes), options);
  PlotSummary summary;
  summary.figurePath = figurePath(command);
  writeFigureFile(summary.figurePath, figure);
  summary.classCount = set.classCount();
  summary.drawnClasses =
      command.classes.empty() ? set.classCount() : static_cast<int32_t>(command.classes.size());
  summary.lagCount =
      command.maxLag > 0 ? std::min(command.maxLag, set.lagCount()) : set.lagCount();
  return summary;
}

}  // namespace vesculan::plot
