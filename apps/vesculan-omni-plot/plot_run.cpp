/*
 * Carries a PlotCommand through one run: the result files are read, the chosen classes are drawn
 * into a string, and that string is written to the figure's path. Reading and drawing are finished
 * before anything is written, so a failure in either leaves the output untouched.
 */
#include "plot_run.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "vesculan/figure.hpp"
#include "vesculan/files.hpp"
#include "vesculan/result_files.hpp"

namespace vesculan::plot {
namespace {

// The figure never takes the place of a result file it is drawn from.
void refuseAnInputAsFigure(const std::string& figure, const std::string& folder) {
  // Every possible result file is tried, even one that this run's number of classes did not
  // require.
  for (int number = 1; number <= kResultFileCount; ++number) {
    const std::filesystem::path input =
        folder.empty() ? std::filesystem::path(resultFileName(number))
                       : std::filesystem::path(folder) / resultFileName(number);
    if (isSameFile(figure, input)) {
      throw std::runtime_error(figure + ": is the result file " + input.string() +
                               " the figure is drawn from; choose another file with --output");
    }
  }
}

}  // namespace

PlotSummary drawTransiogramFigure(const PlotCommand& command) {
  const ResultFileSet set = readResultFiles(command.folder);
  TransiogramFigureOptions options;
  options.maxLag = command.maxLag;
  options.range = command.range;
  const std::string figure = renderTransiogramFigure(figureOf(set, command.classes), options);
  PlotSummary summary;
  summary.figurePath = figurePath(command);
  // This must stand before the write, which would otherwise replace an input with the figure.
  refuseAnInputAsFigure(summary.figurePath, command.folder);
  writeFigureFile(summary.figurePath, figure);
  summary.classCount = set.classCount();
  summary.drawnClasses =
      command.classes.empty() ? set.classCount() : static_cast<int32_t>(command.classes.size());
  // The count is cut to the lags present: a maxLag of 50 with 20 lags in the files gives 20.
  summary.lagCount =
      command.maxLag > 0 ? std::min(command.maxLag, set.lagCount()) : set.lagCount();
  return summary;
}

}  // namespace vesculan::plot
