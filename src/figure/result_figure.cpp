// The figure model of the library's results, and the public face of the renderers.

#include <algorithm>
#include <cctype>
#include <cmath>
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

// "%g" keeps six significant digits and drops trailing zeros, so 22.5 prints as "22.5" and 90.0 as
// "90".
std::string formatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// With classes 1 and 3 drawn of 5, this gives "classes 1, 3 of 5"; with all five drawn, just "5
// classes". The total in the long form is cut from the front of the short one, up to its blank.
std::string classSummaryOf(const std::vector<int>& drawn, int classCount) {
  std::string text = std::to_string(classCount) + (classCount == 1 ? " class" : " classes");
  if (static_cast<int>(drawn.size()) == classCount) return text;
  std::string list;
  for (const int code : drawn) list += (list.empty() ? "" : ", ") + std::to_string(code);
  return "classes " + list + " of " + text.substr(0, text.find(' '));
}

// One direction with a tolerance other than 180 is enough to lose the word "Omnidirectional"; a
// tolerance of 180 takes in every direction.
std::string defaultTitleOf(const Transiograms& result) {
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    if (result.direction(direction).tolerance != 180) return "Experimental transiograms";
  }
  return "Omnidirectional experimental transiograms";
}

// The directions a figure draws: every one of the result, or the one the content names.
std::vector<int> drawnDirections(const Transiograms& result, const FigureContent& content) {
  std::vector<int> drawn;
  if (!content.direction) {
    for (int direction = 0; direction < result.directionCount(); ++direction) {
      drawn.push_back(direction);
    }
    return drawn;
  }
  // The comparison is made in size_t, before the index is narrowed to int, so a huge index is
  // refused instead of wrapping round to a valid direction.
  if (*content.direction >= static_cast<size_t>(result.directionCount())) {
    throw makeError(Failure::argumentOutOfRange,
                    "no direction " + std::to_string(*content.direction) +
                        " to draw: the result's directions are 0.." +
                        std::to_string(result.directionCount() - 1));
  }
  drawn.push_back(static_cast<int>(*content.direction));
  return drawn;
}

// A lag's estimate of one direction at the mean distance of its pairs (at its centre when
// it has none).
SeriesPoint estimatePoint(const Transiograms& result, int from, int to, int lag, int direction) {
  SeriesPoint point;
  point.lag = lag;
  const double mean = result.meanDistance(lag, direction);
  // The distance has to stay finite even for a lag without pairs, because figureOf takes the end
  // of the distance axis from the largest of these values.
  point.distance = std::isfinite(mean) ? mean : result.lagCentreDistance(lag);
  point.probability = result.probability(from, to, lag, direction);
  point.fromPairs = result.fromPairs(from, lag, direction);
  return point;
}

// A fit's curve in one panel: kModelCurvePoints values from 0 to axisEnd.
FigureModelCurve modelCurve(const FigureFit& fit, std::optional<size_t> series,
                            const std::string& name, int from, int to, double axisEnd) {
  FigureModelCurve curve;
  curve.name = name;
  curve.series = series;
  curve.points.reserve(kModelCurvePoints);
  // Rounding may put a probability a hair outside [0, 1]. A value of 1 + 1e-12 is not reported as
  // leaving the interval, while 1.001 is. A NaN fails both comparisons and so does not set the
  // flag either.
  constexpr double kSlack = 1e-9;
  for (size_t k = 0; k < kModelCurvePoints; ++k) {
    // Dividing by one less than the number of points puts the first at 0 and the last at axisEnd.
    const double h = axisEnd * static_cast<double>(k) / static_cast<double>(kModelCurvePoints - 1);
    const double p = fit.probability(from, to, h);
    if (p < -kSlack || p > 1 + kSlack) curve.leavesUnitInterval = true;
    curve.points.push_back({h, p});
  }
  return curve;
}

}  // namespace

// The panels lie row by row, as in the series: with 4 classes, row 1 and column 2 are at index 1 *
// 4 + 2 = 6. A figure without fits has no entries at all, so that case must be answered before
// indexing.
std::span<const FigureModelCurve> FigureData::modelsOf(size_t row, size_t column) const {
  if (models.empty()) return {};
  return models[row * classes.size() + column];
}

// The lookup ignores case, so "Metres" gives "m". A unit that is not in the table comes back
// exactly as it was written, with its capitals.
std::string unitSymbol(std::string_view unit) {
  struct Symbol {
    std::string_view name;
    std::string_view symbol;
  };
  static constexpr Symbol kSymbols[] = {
      {"metre", "m"},         {"metres", "m"},        {"meter", "m"},
      {"meters", "m"},        {"kilometre", "km"},    {"kilometres", "km"},
      {"kilometer", "km"},    {"kilometers", "km"},   {"centimetre", "cm"},
      {"centimeter", "cm"},   {"millimetre", "mm"},   {"millimeter", "mm"},
      {"foot", "ft"},         {"feet", "ft"},         {"us survey foot", "US ft"},
      {"foot_us", "US ft"},   {"mile", "mi"},         {"miles", "mi"},
      {"yard", "yd"},         {"yards", "yd"},        {"degree", "\u00b0"},
      {"degrees", "\u00b0"},
  };
  std::string lower(unit);
  // std::tolower is undefined for negative values, which a plain char can hold for bytes outside
  // ASCII, hence the cast to unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Symbol& known : kSymbols) {
    if (lower == known.name) return std::string(known.symbol);
  }
  return std::string(unit);
}

// A tolerance of 180 decides the name before the kind is looked at. Otherwise the kind chooses the
// wording: a cone reads "azimuth 45° dip 30° ± 10°", a kind without a case of its own "azimuth 45°
// ± 10°".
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

// The returned function may be called long after the argument is gone, so it holds its own copy of
// the model. Copies of the fit share that one copy through the pointer. No direction is set, which
// lets the fit be drawn beside any series.
FigureFit figureFitOf(const MarkovChainModel& model) {
  auto kept = std::make_shared<MarkovChainModel>(model);
  return {"Markov chain model",
          [kept](int from, int to, double h) { return kept->probability(from, to, h); },
          std::nullopt};
}

// Keeps the models alive in the same way as the overload above; the name shown in the legend
// starts with that of their kind.
FigureFit figureFitOf(const BasicModels& models) {
  auto kept = std::make_shared<BasicModels>(models);
  return {std::string(basicModelName(models.kind())) + " models",
          [kept](int from, int to, double h) { return kept->probability(from, to, h); },
          std::nullopt};
}

// Turns a result into a self-contained figure: it settles the classes and directions, selects the
// fits that belong to them, collects the estimates panel by panel, and last samples the fits over
// the distance range those estimates span. Panels are stored row by row in the order of the drawn
// classes, with the from-class as the row. A class or direction outside the result throws.
FigureData figureOf(const Transiograms& result, const FigureContent& content) {
  const int classCount = result.classCount();
  std::vector<int> drawn = content.classes;
  if (drawn.empty()) {
    for (int code = 1; code <= classCount; ++code) drawn.push_back(code);
  }
  // Codes run from 1 to classCount. They are checked before the result is asked for a proportion
  // or a probability of such a class.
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
  if (result.distanceUnit() == DistanceUnit::mapUnits) data.lagWidthInUnits = result.lagWidth();
  data.cellSize = content.cellSize;
  data.unit = content.unit;
  for (const int code : drawn) {
    const size_t index = static_cast<size_t>(code - 1);
    // Names are indexed from 0 and codes from 1. A class beyond the end of the names gets an empty
    // one, for which the SVG renderer shows the code.
    data.classes.push_back({code, index < content.classNames.size() ? content.classNames[index] : "",
                            result.proportion(code)});
  }
  data.atMeanDistances = true;
  const std::vector<int> directions = drawnDirections(result, content);
  std::vector<std::string> names;
  for (const int direction : directions) {
    names.push_back(directionName(result.direction(direction)));
  }

  // The fits drawn: those of a drawn direction or of none, each in its direction's series.
  struct DrawnFit {
    // Points into content.fits, which outlives this call; only the sampled curves go into the
    // returned data.
    const FigureFit* fit;
    std::optional<size_t> series;
    std::string name;
  };
  std::vector<DrawnFit> fits;
  for (const FigureFit& fit : content.fits) {
    if (!fit.direction) {
      fits.push_back({&fit, std::nullopt, fit.name + " (fitted)"});
      continue;
    }
    const auto found =
        std::find(directions.begin(), directions.end(), static_cast<int>(*fit.direction));
    // A fit of a direction that is not drawn is left out without an error. The series index is the
    // position among the drawn directions: if only direction 2 is drawn, its fit belongs to series
    // 0.
    if (found == directions.end()) continue;
    const auto series = static_cast<size_t>(found - directions.begin());
    fits.push_back({&fit, series, fit.name + " (fitted), " + names[series]});
  }

  const int lags = result.lagCount();
  // Grows over every panel and direction in the loops below. The fits are sampled only after those
  // loops, since a curve sampled earlier could stop short of a later panel's largest distance.
  double axisEnd = 0;
  data.series.reserve(drawn.size() * drawn.size());
  for (const int from : drawn) {
    for (const int to : drawn) {
      std::vector<FigureSeries> panel;
      for (size_t index = 0; index < directions.size(); ++index) {
        FigureSeries series;
        series.direction = names[index];
        series.points.reserve(static_cast<size_t>(lags) + 1);
        // Lag 0, the origin: every cell is of its own class.
        series.points.push_back({0, 0.0, from == to ? 1.0 : 0.0, std::nullopt});
        for (int lag = 1; lag <= lags; ++lag) {
          series.points.push_back(estimatePoint(result, from, to, lag, directions[index]));
          axisEnd = std::max(axisEnd, series.points.back().distance);
        }
        panel.push_back(std::move(series));
      }
      data.series.push_back(std::move(panel));
    }
  }
  // When no fit is left, models stays empty instead of holding empty panels, which is how modelsOf
  // and the renderer recognise a figure without fits.
  if (!fits.empty()) {
    data.models.reserve(drawn.size() * drawn.size());
    for (const int from : drawn) {
      for (const int to : drawn) {
        std::vector<FigureModelCurve> panel;
        for (const DrawnFit& fit : fits) {
          panel.push_back(modelCurve(*fit.fit, fit.series, fit.name, from, to, axisEnd));
        }
        data.models.push_back(std::move(panel));
      }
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

FigureLook figureLookOf(const FigureData& data, const TransiogramFigureOptions& options) {
  return plot::lookOfFigure(data, options);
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
