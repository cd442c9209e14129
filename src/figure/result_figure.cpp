// The figure model of the library's results, and the public face of the renderers.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "figure/lag_map_figure.hpp"
#include "figure/plot_files.hpp"
#include "figure/svg_figure.hpp"
#include "figure/transiogram_figure_data.hpp"
#include "model/failure_report.hpp"
#include "vesculan/figure.hpp"

namespace vesculan {
namespace {

std::string formatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string classSummaryOf(const std::vector<int>& drawn, int classCount) {
  std::string text = std::to_string(classCount) + (classCount == 1 ? " class" : " classes");
  if (static_cast<int>(drawn.size()) == classCount) return text;
  std::string list;
  for (const int code : drawn) list += (list.empty() ? "" : ", ") + std::to_string(code);
  return "classes " + list + " of " + text.substr(0, text.find(' '));
}

std::string defaultTitleOf(const Transiograms& result) {
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    if (result.direction(direction).tolerance != 180) return "Experimental transiograms";
  }
  return "Omnidirectional experimental transiograms";
}

// A fit's series of one panel, at the lags of the panel's first series.
FigureSeries fittedSeries(const FigureFit& fit, const FigureSeries& first, int from, int to) {
  FigureSeries fitted;
  fitted.direction = fit.name + " (fitted)";
  fitted.points.reserve(first.points.size());
  for (const SeriesPoint& point : first.points) {
    fitted.points.push_back(
        {point.lag, point.lagCentre, fit.probability(from, to, point.lagCentre)});
  }
  return fitted;
}

}  // namespace

std::string directionName(const Direction& direction) {
  if (direction.tolerance == 180) return "omnidirectional";
  const std::string tolerance = " \u00b1 " + formatNumber(direction.tolerance) + "\u00b0";
  switch (direction.kind) {
    case DirectionKind::vertical: return "vertical" + tolerance;
    case DirectionKind::horizontal: return "horizontal" + tolerance;
    case DirectionKind::cone:
      return "azimuth " + formatNumber(direction.azimuth) + "\u00b0 dip " +
             formatNumber(direction.dip) + "\u00b0" + tolerance;
    default: break;
  }
  return "azimuth " + formatNumber(direction.azimuth) + "\u00b0 \u00b1 " +
         formatNumber(direction.tolerance) + "\u00b0";
}

FigureFit figureFitOf(const MarkovChainModel& model) {
  auto kept = std::make_shared<MarkovChainModel>(model);
  return {"Markov chain model",
          [kept](int from, int to, double h) { return kept->probability(from, to, h); }};
}

FigureFit figureFitOf(const BasicModels& models) {
  auto kept = std::make_shared<BasicModels>(models);
  return {std::string(basicModelName(models.kind())) + " models",
          [kept](int from, int to, double h) { return kept->probability(from, to, h); }};
}

FigureData figureOf(const Transiograms& result, const FigureContent& content) {
  const int classCount = result.classCount();
  std::vector<int> drawn = content.classes;
  if (drawn.empty()) {
    for (int code = 1; code <= classCount; ++code) drawn.push_back(code);
  }
  for (const int code : drawn) {
    if (code < 1 || code > classCount) {
      throw makeError(Failure::argumentOutOfRange,
                      "no class " + std::to_string(code) + " to draw: the result's classes are 1.." +
                          std::to_string(classCount));
    }
  }
  FigureData data;
  data.title = content.title.empty() ? defaultTitleOf(result) : content.title;
  data.classSummary = classSummaryOf(drawn, classCount);
  data.lagWidth = result.width();
  data.cellSize = content.cellSize;
  data.unit = content.unit;
  for (const int code : drawn) {
    const size_t index = static_cast<size_t>(code - 1);
    data.classes.push_back({code, index < content.classNames.size() ? content.classNames[index] : "",
                            result.proportion(code)});
  }
  std::vector<std::string> names;
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    names.push_back(directionName(result.direction(direction)));
  }
  const int lags = result.lagCount();
  data.series.reserve(drawn.size() * drawn.size());
  for (const int from : drawn) {
    for (const int to : drawn) {
      std::vector<FigureSeries> panel;
      for (int direction = 0; direction < result.directionCount(); ++direction) {
        FigureSeries series;
        series.direction = names[static_cast<size_t>(direction)];
        series.points.reserve(static_cast<size_t>(lags) + 1);
        // Lag 0, the origin: every cell is of its own class.
        series.points.push_back({0, 0.0, from == to ? 1.0 : 0.0});
        for (int lag = 1; lag <= lags; ++lag) {
          series.points.push_back({lag, result.lagCentreDistance(lag),
                                   result.probability(from, to, lag, direction)});
        }
        panel.push_back(std::move(series));
      }
      for (const FigureFit& fit : content.fits) {
        panel.push_back(fittedSeries(fit, panel.front(), from, to));
      }
      data.series.push_back(std::move(panel));
    }
  }
  return data;
}

FigureData figureOf(const ResultFileSet& files, const std::vector<int32_t>& classes) {
  return plot::figureDataOf(files, classes);
}

std::string renderTransiogramFigure(const FigureData& data,
                                    const TransiogramFigureOptions& options) {
  return plot::renderSvgFigure(data, options);
}

std::string renderLagMapFigure(const LagMapData& data, const std::vector<ClassPair>& pairs) {
  return plot::drawLagMaps(data, pairs);
}

std::string lagMapColour(std::optional<double> probability) {
  return plot::colourOnScale(probability);
}

void writeFigureFile(const std::filesystem::path& path, std::string_view document) {
  plot::writeFileReplacing(path.string(), document);
}

}  // namespace vesculan
