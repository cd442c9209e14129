/*
 * Turns a result and its class descriptions into figure data, and figure data into an SVG
 * document. The classes to draw are checked against the result before figureOf sees them, and the
 * title comes from the input's name. Drawing is a separate step, which takes the finished data and
 * translates the command line's options into the renderer's.
 */
#include "transiogram_figure.hpp"

#include "cli_failure.hpp"
#include "streamed_input.hpp"

namespace vesculan::cli {

FigureData figureDataOfResult(const Transiograms& result,
                              const std::vector<ClassDescription>& classes,
                              const FigureOptions& figure, const std::string& title,
                              std::optional<double> cellSize,
                              const std::optional<std::string>& unit,
                              const std::vector<FigureFit>& fits) {
  const int classCount = result.classCount();
  for (const int code : figure.classes) {
    if (code < 1 || code > classCount) {
      throw CliFailure("--classes names class " + std::to_string(code) +
                       ", and the results' classes are 1.." + std::to_string(classCount));
    }
  }
  FigureContent content;
  content.title = title;
  content.classes = figure.classes;
  for (const ClassDescription& described : classes) {
    // A class without a name still adds an empty string, so that names and descriptions keep the
    // same positions.
    content.classNames.push_back(described.name.value_or(""));
  }
  content.cellSize = cellSize;
  content.unit = unit.value_or("");
  content.fits = fits;
  return figureOf(result, content);
}

std::string fileNameOf(const std::string& input) {
  const size_t slash = input.find_last_of('/');
  // "maps/a.txt" gives "a.txt"; a path that ends in a slash gives an empty name.
  return slash == std::string::npos ? input : input.substr(slash + 1);
}

std::string figureTitleFor(const std::string& input) {
  if (input == kStandardInputName) return "Transiograms of standard input";
  return "Transiograms of " + fileNameOf(input);
}

std::string drawTransiogramFigure(const FigureData& data, const FigureOptions& figure,
                                  std::optional<int> maxLag) {
  TransiogramFigureOptions options;
  options.maxLag = maxLag.value_or(0);
  options.range =
      figure.yRange == YRange::column ? ProbabilityRange::column : ProbabilityRange::unit;
  return renderTransiogramFigure(data, options);
}

}  // namespace vesculan::cli
