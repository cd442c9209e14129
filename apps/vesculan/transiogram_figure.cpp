#include "transiogram_figure.hpp"

#include <cstdio>

#include "cli_failure.hpp"
#include "figure/svg_figure.hpp"

namespace vesculan::cli {
namespace {

std::string formatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string directionName(const Direction& direction) {
  if (direction.tolerance == 180) return "omnidirectional";
  return "azimuth " + formatNumber(direction.azimuth) + "\u00b0 \u00b1 " +
         formatNumber(direction.tolerance) + "\u00b0";
}

std::string classSummaryOf(const std::vector<int>& drawn, int classCount) {
  std::string text = std::to_string(classCount) + (classCount == 1 ? " class" : " classes");
  if (static_cast<int>(drawn.size()) == classCount) return text;
  std::string list;
  for (const int code : drawn) list += (list.empty() ? "" : ", ") + std::to_string(code);
  return "classes " + list + " of " + text.substr(0, text.find(' '));
}

}  // namespace

plot::FigureData figureDataOfResult(const Transiograms& result,
                                    const std::vector<ClassDescription>& classes,
                                    const FigureOptions& figure, const std::string& title,
                                    std::optional<double> cellSize,
                                    const std::optional<std::string>& unit) {
  const int classCount = result.classCount();
  std::vector<int> drawn = figure.classes;
  if (drawn.empty()) {
    for (int code = 1; code <= classCount; ++code) drawn.push_back(code);
  }
  for (const int code : drawn) {
    if (code < 1 || code > classCount) {
      throw CliFailure("--classes names class " + std::to_string(code) +
                       ", and the results' classes are 1.." + std::to_string(classCount));
    }
  }
  plot::FigureData data;
  data.title = title;
  data.classSummary = classSummaryOf(drawn, classCount);
  data.lagWidth = result.width();
  data.cellSize = cellSize;
  data.unit = unit.value_or("");
  for (const int code : drawn) {
    const ClassDescription* described = code <= static_cast<int>(classes.size())
                                            ? &classes[static_cast<size_t>(code - 1)]
                                            : nullptr;
    data.classes.push_back(
        {code, described && described->name ? *described->name : "", result.proportion(code)});
  }
  for (const int from : drawn) {
    for (const int to : drawn) {
      std::vector<plot::FigureSeries> panel;
      for (int direction = 0; direction < result.directionCount(); ++direction) {
        plot::FigureSeries series;
        series.direction = directionName(result.direction(direction));
        // Lag 0: every cell is of its own class.
        series.points.push_back({0, 0.0, from == to ? 1.0 : 0.0});
        for (int lag = 1; lag <= result.lagCount(); ++lag) {
          series.points.push_back({lag, static_cast<double>(result.lagCentre(lag)),
                                   result.probability(from, to, lag, direction)});
        }
        panel.push_back(std::move(series));
      }
      data.series.push_back(std::move(panel));
    }
  }
  return data;
}

std::string fileNameOf(const std::string& input) {
  const size_t slash = input.find_last_of('/');
  return slash == std::string::npos ? input : input.substr(slash + 1);
}

std::string figureTitleFor(const std::string& input) {
  return "Transiograms of " + fileNameOf(input);
}

std::string renderTransiogramFigure(const plot::FigureData& data, const FigureOptions& figure,
                                    std::optional<int> maxLag) {
  plot::FigureOptions options;
  options.maxLag = maxLag.value_or(0);
  options.range = figure.yRange == YRange::column ? plot::ProbabilityRange::column
                                                  : plot::ProbabilityRange::unit;
  return plot::renderSvgFigure(data, options);
}

}  // namespace vesculan::cli
