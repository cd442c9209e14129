#include "plot_run.hpp"

#include <algorithm>

#include "figure/class_list.hpp"
#include "figure/plot_files.hpp"
#include "output/result_file_parser.hpp"
#include "figure/svg_figure.hpp"
#include "figure/transiogram_figure_data.hpp"

namespace vesculan::plot {

PlotSummary drawTransiogramFigure(const PlotCommand& command) {
  const TransiogramSet set = readResultFiles(command.folder);
  checkClassesPresent(command.classes, set.classCount());
  FigureOptions options;
  options.maxLag = command.maxLag;
  options.range = command.range;
  const std::string figure = renderSvgFigure(figureDataOf(set, command.classes), options);
  PlotSummary summary;
  summary.figurePath = figurePath(command);
  writeFileReplacing(summary.figurePath, figure);
  summary.classCount = set.classCount();
  summary.drawnClasses =
      command.classes.empty() ? set.classCount() : static_cast<int32_t>(command.classes.size());
  summary.lagCount =
      command.maxLag > 0 ? std::min(command.maxLag, set.lagCount()) : set.lagCount();
  return summary;
}

}  // namespace vesculan::plot
