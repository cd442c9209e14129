/*
 * Turns a plot command into an SVG file on disk and a summary of what was drawn. Reading, checking
 * and rendering finish before the write starts, so a failure in them leaves an earlier figure as
 * it was.
 */
#include "plot/plot_run.hpp"

#include "plot/class_list.hpp"
#include "plot/plot_files.hpp"
#include "plot/result_file_parser.hpp"
#include "plot/svg_figure.hpp"

namespace vesculan::plot {

PlotSummary drawTransiogramFigure(const PlotCommand& command) {
  const TransiogramSet set = readResultFiles(command.folder);
  checkClassesPresent(command.classes, set.classCount());
  const std::string figure = renderSvgFigure(set, command.classes);
  PlotSummary summary;
  summary.figurePath = figurePath(command);
  writeFileReplacing(summary.figurePath, figure);
  summary.classCount = set.classCount();
  // An empty list stands for all classes, as it does in renderSvgFigure.
  summary.drawnClasses =
      command.classes.empty() ? set.classCount() : static_cast<int32_t>(command.classes.size());
  summary.lagCount = set.lagCount();
  return summary;
}

}  // namespace vesculan::plot
