#include "figure/svg_figure.hpp"

#include <algorithm>
#include <string_view>

#include "figure/plot_error.hpp"
#include "figure/svg_elements.hpp"
#include "figure/xml_text.hpp"

namespace vesculan::plot {

namespace {

constexpr const char* kFrameColour = "#a3abb4";
constexpr const char* kAutoFill = "#e6eef9";
constexpr const char* kAutoFrameColour = "#2f5a9a";
constexpr const char* kGridColour = "#e3e7ec";
constexpr const char* kProportionColour = "#c8561b";

// The looks of the series, told apart by colour and by dash pattern alike (so a print in
// grey keeps them apart); the proportion line's orange is not among them.
struct SeriesLook {
  const char* colour;
  double dashes[4];  // dash and gap lengths in units of the curve width; none for solid
  int dashCount;
};
constexpr SeriesLook kSeriesLooks[] = {
    {"#1f4f9e", {}, 0},
    {"#2a8c4a", {6, 2.5}, 2},
    {"#8e3fb0", {2, 2}, 2},
    {"#b5122f", {8, 2.5, 2, 2.5}, 4},
    {"#0f8a94", {4, 1.5, 1, 1.5}, 4},
    {"#6b5a1e", {10, 3}, 2},
};
constexpr size_t kSeriesLookCount = sizeof kSeriesLooks / sizeof kSeriesLooks[0];

constexpr std::string_view kCurveLegend = "transiogram p_ij(h)";
constexpr std::string_view kProportionLegend = "proportion of class j";
constexpr std::string_view kAutoLegend = "auto-transiogram (i = j)";
constexpr size_t kLongestRowLabel = 24;

const SeriesLook& lookOf(size_t series) { return kSeriesLooks[series % kSeriesLookCount]; }

std::string markerIdOf(size_t series) { return "lag-point-" + std::to_string(series + 1); }

std::string plural(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string labelOf(const FigureClass& figureClass) {
  return figureClass.name.empty() ? std::to_string(figureClass.code) : figureClass.name;
}

std::string pairId(std::string_view prefix, const FigureClass& from, const FigureClass& to) {
  return std::string(prefix) + "-" + std::to_string(from.code) + "-" + std::to_string(to.code);
}

// What the renderer takes from the data once: the points shown, the distance scale, the
// column peaks.
struct Drawing {
  explicit Drawing(const FigureData& figureData, const FigureOptions& figureOptions)
      : data(figureData), options(figureOptions) {}

  const FigureData& data;
  FigureOptions options;
  size_t classCount = 0;
  size_t seriesCount = 0;
  double distanceScale = 1;  // map units per cell width, or 1
  int32_t lastLagShown = 0;
  int32_t lastLagHeld = 0;
  double lastDistance = 0;
  std::vector<double> columnPeaks;

  bool shows(const SeriesPoint& point) const {
    return options.maxLag <= 0 || point.lag <= options.maxLag;
  }
  double distanceOf(const SeriesPoint& point) const { return point.lagCentre * distanceScale; }
};

Drawing surveyData(const FigureData& data, const FigureOptions& options) {
  Drawing drawing(data, options);
  drawing.classCount = data.classes.size();
  if (drawing.classCount == 0) throw PlotError("the figure has no classes to show");
  if (data.series.size() != drawing.classCount * drawing.classCount) {
    throw PlotError("the figure data holds " + std::to_string(data.series.size()) +
                    " panels for " + std::to_string(drawing.classCount) + " classes");
  }
  drawing.seriesCount = data.series.front().size();
  if (data.cellSize && *data.cellSize > 0) drawing.distanceScale = *data.cellSize;
  drawing.columnPeaks.assign(drawing.classCount, 0.0);
  for (size_t column = 0; column < drawing.classCount; ++column) {
    drawing.columnPeaks[column] = data.classes[column].proportion;
  }
  for (size_t row = 0; row < drawing.classCount; ++row) {
    for (size_t column = 0; column < drawing.classCount; ++column) {
      const auto& panelSeries = data.seriesOf(row, column);
      if (panelSeries.size() != drawing.seriesCount) {
        throw PlotError("the panels of the figure data hold different numbers of series");
      }
      for (const FigureSeries& series : panelSeries) {
        for (const SeriesPoint& point : series.points) {
          drawing.lastLagHeld = std::max(drawing.lastLagHeld, point.lag);
          if (!drawing.shows(point)) continue;
          drawing.lastLagShown = std::max(drawing.lastLagShown, point.lag);
          drawing.lastDistance = std::max(drawing.lastDistance, drawing.distanceOf(point));
          // Lag 0 is 1 or 0 by definition; a column's range is fitted to its cross panels
          // at the lags.
          if (point.lag > 0 && point.probability && row != column) {
            drawing.columnPeaks[column] = std::max(drawing.columnPeaks[column], *point.probability);
          }
        }
      }
    }
  }
  return drawing;
}

std::string subtitleOf(const Drawing& drawing) {
  const FigureData& data = drawing.data;
  std::string text = data.classSummary;
  text += ", tolerance width " + plural(data.lagWidth, "cell width", "cell widths");
  if (drawing.lastLagShown < drawing.lastLagHeld) {
    text += ", lags 1 to " + std::to_string(drawing.lastLagShown) + " of " +
            std::to_string(drawing.lastLagHeld);
  } else {
    text += ", " + plural(drawing.lastLagShown, "lag", "lags");
  }
  if (data.cellSize) {
    std::string size;
    appendNumber(size, *data.cellSize);
    text += ", cell size " + size + (data.unit.empty() ? "" : " " + data.unit);
  }
  return text;
}

std::string distanceTitleOf(const FigureData& data) {
  if (!data.cellSize) return "lag centre h (cell widths)";
  return "lag distance h (" + (data.unit.empty() ? std::string("map units") : data.unit) + ")";
}

void appendHead(std::string& out, const FigureLayout& layout, const Drawing& drawing,
                const std::string& fullTitle) {
  appendSvgStart(out, layout.width, layout.height, fullTitle,
                 "Matrix of panels: row i is the from-class, column j the to-class. Each panel "
                 "shows the transition probability p_ij against the lag distance (one line per "
                 "direction, one marker per lag with pairs, lag 0 first; a gap where a lag has "
                 "no pairs) and the proportion of class j (dashed line). Diagonal panels are "
                 "the auto-transiograms.");
  out += "<defs>\n";
  // Each marker scales with its viewBox to a disc of the layout's radius at every vertex.
  const double size = 2.4 * layout.markerRadius;
  for (size_t series = 0; series < std::max<size_t>(drawing.seriesCount, 1); ++series) {
    out += "<marker";
    appendAttribute(out, "id", markerIdOf(series));
    out += " markerUnits=\"userSpaceOnUse\" viewBox=\"-1.2 -1.2 2.4 2.4\" refX=\"0\" refY=\"0\"";
    appendAttribute(out, "markerWidth", size);
    appendAttribute(out, "markerHeight", size);
    out += "><circle r=\"1\"";
    appendAttribute(out, "fill", lookOf(series).colour);
    out += "/></marker>\n";
  }
  if (layout.range == ProbabilityRange::column) {
    // Curves that leave a column's range (the lag-0 point of an auto-transiogram) are cut
    // at their panel's frame.
    const auto n = static_cast<int32_t>(drawing.classCount);
    for (int32_t row = 0; row < n; ++row) {
      for (int32_t column = 0; column < n; ++column) {
        out += "<clipPath";
        appendAttribute(out, "id", "panel-clip-" + std::to_string(row + 1) + "-" +
                                       std::to_string(column + 1));
        out += "><rect";
        appendAttribute(out, "x", layout.panelLeft(column));
        appendAttribute(out, "y", layout.panelTop(row));
        appendAttribute(out, "width", layout.panelSize);
        appendAttribute(out, "height", layout.panelSize);
        out += "/></clipPath>\n";
      }
    }
  }
  out += "</defs>\n";
  out += "<rect class=\"background\" x=\"0\" y=\"0\"";
  appendAttribute(out, "width", layout.width);
  appendAttribute(out, "height", layout.height);
  appendAttribute(out, "fill", kBackground);
  out += "/>\n";
}

void appendTitles(std::string& out, const FigureLayout& layout, const std::string& title,
                  const std::string& subtitle) {
  out += "<g class=\"titles\"";
  appendAttribute(out, "fill", kTextColour);
  out += ">\n<text class=\"title\"";
  appendAttribute(out, "x", layout.titleX);
  appendAttribute(out, "y", layout.titleBaseline);
  appendAttribute(out, "font-size", layout.titleFontSize);
  out += " font-weight=\"bold\" text-anchor=\"middle\">";
  appendEscaped(out, title);
  out += "</text>\n<text class=\"subtitle\"";
  appendAttribute(out, "x", layout.titleX);
  appendAttribute(out, "y", layout.subtitleBaseline);
  appendAttribute(out, "font-size", layout.subtitleFontSize);
  out += " text-anchor=\"middle\">";
  appendEscaped(out, subtitle);
  out += "</text>\n</g>\n";
}

void appendPanels(std::string& out, const FigureLayout& layout, const FigureData& data) {
  out += "<g class=\"panels\"";
  appendAttribute(out, "fill", kBackground);
  appendAttribute(out, "stroke", kFrameColour);
  appendAttribute(out, "stroke-width", layout.frameWidth);
  out += ">\n";
  const auto n = static_cast<int32_t>(data.classes.size());
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      const bool isAuto = row == column;
      out += "<rect";
      appendAttribute(out, "class", isAuto ? "panel auto" : "panel");
      appendAttribute(out, "id", pairId("panel", data.classes[row], data.classes[column]));
      appendAttribute(out, "x", layout.panelLeft(column));
      appendAttribute(out, "y", layout.panelTop(row));
      appendAttribute(out, "width", layout.panelSize);
      appendAttribute(out, "height", layout.panelSize);
      if (isAuto) {
        appendAttribute(out, "fill", kAutoFill);
        appendAttribute(out, "stroke", kAutoFrameColour);
        appendAttribute(out, "stroke-width", layout.autoFrameWidth);
      }
      out += "/>\n";
    }
  }
  out += "</g>\n";
}

// Light lines at the inner distance ticks and at the inner probability ticks, as one path.
void appendGrid(std::string& out, const FigureLayout& layout, int32_t n) {
  std::string path;
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      const double top = layout.plotTop(row);
      const double bottom = top + layout.plotHeight();
      for (const AxisTick& tick : layout.xTicks) {
        if (tick.value <= 0 || tick.value >= layout.xMaximum) continue;
        path += 'M';
        appendNumber(path, layout.xAt(column, tick.value));
        path += ' ';
        appendNumber(path, top);
        path += 'V';
        appendNumber(path, bottom);
      }
      const auto& ticks = layout.yTicksOf(row, column);
      for (size_t k = 1; k + 1 < ticks.size(); ++k) {
        path += 'M';
        appendNumber(path, layout.plotLeft(column));
        path += ' ';
        appendNumber(path, layout.yAt(row, column, ticks[k].value));
        path += 'h';
        appendNumber(path, layout.plotWidth());
      }
    }
  }
  out += "<path class=\"grid\" fill=\"none\"";
  appendAttribute(out, "stroke", kGridColour);
  appendAttribute(out, "stroke-width", 0.6);
  appendAttribute(out, "d", path);
  out += "/>\n";
}

void appendProportions(std::string& out, const FigureLayout& layout, const FigureData& data) {
  const bool roomy = layout.panelSize >= 100;
  out += "<g class=\"proportions\" fill=\"none\"";
  appendAttribute(out, "stroke", kProportionColour);
  appendAttribute(out, "stroke-width", roomy ? 1.1 : 0.8);
  appendAttribute(out, "stroke-dasharray", roomy ? "5 3" : "3 2");
  out += ">\n";
  const auto n = static_cast<int32_t>(data.classes.size());
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      const double y = layout.yAt(row, column, data.classes[column].proportion);
      out += "<line class=\"proportion\"";
      appendAttribute(out, "id", pairId("proportion", data.classes[row], data.classes[column]));
      appendAttribute(out, "x1", layout.xAt(column, 0));
      appendAttribute(out, "y1", y);
      appendAttribute(out, "x2", layout.xAt(column, layout.xMaximum));
      appendAttribute(out, "y2", y);
      out += "/>\n";
    }
  }
  out += "</g>\n";
}

std::string dashesOf(const SeriesLook& look, double curveWidth) {
  std::string dashes;
  for (int k = 0; k < look.dashCount; ++k) {
    if (k > 0) dashes += ' ';
    appendNumber(dashes, look.dashes[k] * std::max(curveWidth, 1.0) * 1.4);
  }
  return dashes;
}

// The start tag of a group that gives a series' look to the curves inside it. Marker
// properties are inherited, so the group gives them to every curve.
void appendSeriesGroupStart(std::string& out, const char* cssClass, size_t series,
                            double curveWidth) {
  const std::string markerReference = "url(#" + markerIdOf(series) + ")";
  out += "<g";
  appendAttribute(out, "class", cssClass);
  out += " fill=\"none\" stroke-linejoin=\"round\"";
  appendAttribute(out, "stroke", lookOf(series).colour);
  appendAttribute(out, "stroke-width", curveWidth);
  const std::string dashes = dashesOf(lookOf(series), curveWidth);
  if (!dashes.empty()) appendAttribute(out, "stroke-dasharray", dashes);
  appendAttribute(out, "marker-start", markerReference);
  appendAttribute(out, "marker-mid", markerReference);
  appendAttribute(out, "marker-end", markerReference);
  out += ">\n";
}

// One subpath per run of lags with values; a lone value is a subpath of one point given
// twice, so that its marker is drawn.
std::string curvePath(const FigureLayout& layout, const Drawing& drawing, int32_t row,
                      int32_t column, const FigureSeries& series) {
  std::string path;
  path.reserve(series.points.size() * 14);
  size_t runLength = 0;
  std::string lastPoint;
  for (const SeriesPoint& point : series.points) {
    if (!drawing.shows(point)) continue;
    if (!point.probability) {
      if (runLength == 1) path += 'L' + lastPoint;
      runLength = 0;
      continue;
    }
    lastPoint.clear();
    appendNumber(lastPoint, layout.xAt(column, drawing.distanceOf(point)));
    lastPoint += ',';
    appendNumber(lastPoint, layout.yAt(row, column, *point.probability));
    path += runLength == 0 ? 'M' : 'L';
    path += lastPoint;
    ++runLength;
  }
  if (runLength == 1) path += 'L' + lastPoint;
  return path;
}

void appendCurves(std::string& out, const FigureLayout& layout, const Drawing& drawing) {
  const FigureData& data = drawing.data;
  const auto n = static_cast<int32_t>(drawing.classCount);
  const bool clipped = layout.range == ProbabilityRange::column;
  for (size_t series = 0; series < drawing.seriesCount; ++series) {
    appendSeriesGroupStart(out, "transiograms", series, layout.curveWidth);
    for (int32_t row = 0; row < n; ++row) {
      for (int32_t column = 0; column < n; ++column) {
        const FigureSeries& curve = data.seriesOf(static_cast<size_t>(row),
                                                  static_cast<size_t>(column))[series];
        const std::string path = curvePath(layout, drawing, row, column, curve);
        if (path.empty()) continue;  // a curve without a single value draws nothing
        out += "<path class=\"transiogram\"";
        appendAttribute(out, "id", pairId("curve", data.classes[row], data.classes[column]) +
                                       "-" + std::to_string(series + 1));
        if (clipped) {
          appendAttribute(out, "clip-path", "url(#panel-clip-" + std::to_string(row + 1) + "-" +
                                                std::to_string(column + 1) + ")");
        }
        appendAttribute(out, "d", path);
        out += "/>\n";
      }
    }
    out += "</g>\n";
  }
}

void appendYTick(std::string& out, const FigureLayout& layout, int32_t row, int32_t column,
                 const AxisTick& tick) {
  const double y = layout.yAt(row, column, tick.value);
  const double left = layout.panelLeft(column);
  out += "<g class=\"y-tick\"><line";
  appendAttribute(out, "x1", left - layout.tickLength);
  appendAttribute(out, "y1", y);
  appendAttribute(out, "x2", left);
  appendAttribute(out, "y2", y);
  appendAttribute(out, "stroke", kTickTextColour);
  out += "/>";
  if (tick.labelled) {
    // The top label hangs below its tick and the bottom one stands above it, so the labels
    // of neighbouring rows keep apart.
    const double top = layout.yTop(row, column);
    double baseline = y + layout.tickFontSize * 0.35;
    if (tick.value >= top - 1e-12) baseline = y + layout.tickFontSize * 0.75;
    if (tick.value <= 0.0) baseline = y - layout.tickFontSize * 0.05;
    out += '\n';
    appendText(out, "", layout.yTickLabelRight(column), baseline, TextAnchor::end, tick.label);
  }
  out += "</g>\n";
}

void appendTicks(std::string& out, const FigureLayout& layout, int32_t n) {
  const double bottom = layout.matrixTop + layout.matrixExtent();
  out += "<g class=\"ticks\"";
  appendAttribute(out, "font-size", layout.tickFontSize);
  appendAttribute(out, "fill", kTickTextColour);
  appendAttribute(out, "stroke-width", 0.8);
  out += ">\n";
  for (int32_t column = 0; column < n; ++column) {
    for (const AxisTick& tick : layout.xTicks) {
      const double x = layout.xAt(column, tick.value);
      out += "<g class=\"x-tick\"><line";
      appendAttribute(out, "x1", x);
      appendAttribute(out, "y1", bottom);
      appendAttribute(out, "x2", x);
      appendAttribute(out, "y2", bottom + layout.tickLength);
      appendAttribute(out, "stroke", kTickTextColour);
      out += "/>";
      if (tick.labelled) {
        out += '\n';
        appendText(out, "", x, layout.xTickLabelBaseline, tick.anchor, tick.label);
      }
      out += "</g>\n";
    }
  }
  const int32_t labelledColumns = layout.labelsEveryPanel() ? n : 1;
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < labelledColumns; ++column) {
      for (const AxisTick& tick : layout.yTicksOf(row, column)) {
        appendYTick(out, layout, row, column, tick);
      }
    }
  }
  out += "</g>\n";
}

// A class label; a name cut short keeps the whole of it in a tooltip.
void appendClassLabel(std::string& out, std::string_view cssClass, double x, double y,
                      TextAnchor anchor, const FigureClass& figureClass, size_t characters) {
  const std::string full = labelOf(figureClass);
  const std::string shown = shortened(full, characters);
  if (shown == full) {
    appendText(out, cssClass, x, y, anchor, shown);
    return;
  }
  out += "<text";
  appendAttribute(out, "class", cssClass);
  appendAttribute(out, "x", x);
  appendAttribute(out, "y", y);
  appendAttribute(out, "text-anchor", anchorName(anchor));
  out += "><title>";
  appendEscaped(out, "class " + std::to_string(figureClass.code) + ": " + full);
  out += "</title>";
  appendEscaped(out, shown);
  out += "</text>\n";
}

void appendClassLabels(std::string& out, const FigureLayout& layout, const FigureData& data,
                       const std::string& distanceTitle) {
  out += "<g class=\"class-labels\" font-weight=\"bold\"";
  appendAttribute(out, "font-size", layout.classFontSize);
  appendAttribute(out, "fill", kTextColour);
  out += ">\n";
  const auto n = static_cast<int32_t>(data.classes.size());
  for (int32_t index = 0; index < n; ++index) {
    const FigureClass& figureClass = data.classes[static_cast<size_t>(index)];
    appendClassLabel(out, "column-label", layout.panelLeft(index) + layout.panelSize / 2,
                     layout.columnLabelBaseline, TextAnchor::middle, figureClass,
                     layout.columnLabelCharacters);
    appendClassLabel(out, "row-label", layout.rowLabelRight,
                     layout.panelTop(index) + layout.panelSize / 2 + layout.classFontSize * 0.35,
                     TextAnchor::end, figureClass, kLongestRowLabel);
  }
  out += "</g>\n";

  out += "<g class=\"axis-titles\"";
  appendAttribute(out, "font-size", layout.classFontSize);
  appendAttribute(out, "fill", kTextColour);
  out += ">\n";
  appendText(out, "to-axis-title", layout.matrixCentreX(), layout.toAxisTitleBaseline,
             TextAnchor::middle, "to-class j");
  const double x = layout.fromAxisTitleX + layout.classFontSize * 0.35;
  const double y = layout.matrixCentreY();
  appendVerticalText(out, "from-axis-title", x, y, "from-class i");
  appendText(out, "lag-axis-title", layout.matrixCentreX(), layout.lagAxisTitleBaseline,
             TextAnchor::middle, distanceTitle);
  out += "</g>\n";
}

void appendLegend(std::string& out, const FigureLayout& layout, const Drawing& drawing,
                  const std::vector<std::string>& labels) {
  const double font = layout.tickFontSize + 1;
  const double sample = layout.legendSampleWidth;
  out += "<g class=\"legend\"";
  appendAttribute(out, "font-size", font);
  appendAttribute(out, "fill", kTextColour);
  out += ">\n";
  const size_t seriesEntries = drawing.seriesCount;
  for (size_t entry = 0; entry < layout.legendPlaces.size() && entry < labels.size(); ++entry) {
    const LegendEntryPlace& place = layout.legendPlaces[entry];
    const double middle = place.baseline - font * 0.35;
    const double textX = place.left + sample + 6;
    out += "<g class=\"legend-entry\">\n";
    if (entry < seriesEntries) {
      appendSeriesGroupStart(out, "legend-sample", entry, layout.curveWidth);
      std::string points;
      appendNumber(points, place.left + 2);
      points += ',';
      appendNumber(points, middle + font * 0.3);
      points += ' ';
      appendNumber(points, place.left + sample / 2);
      points += ',';
      appendNumber(points, middle - font * 0.3);
      points += ' ';
      appendNumber(points, place.left + sample - 2);
      points += ',';
      appendNumber(points, middle);
      out += "<polyline";
      appendAttribute(out, "points", points);
      out += "/>\n</g>\n";
      if (seriesEntries == 1) {
        out += "<text";
        appendAttribute(out, "x", textX);
        appendAttribute(out, "y", place.baseline);
        out += ">transiogram p<tspan";
        appendAttribute(out, "font-size", font * 0.75);
        appendAttribute(out, "dy", font * 0.25);
        out += ">ij</tspan><tspan";
        appendAttribute(out, "dy", -font * 0.25);
        out += ">(h)</tspan></text>\n";
      } else {
        appendText(out, "", textX, place.baseline, TextAnchor::start, labels[entry]);
      }
    } else if (entry == seriesEntries) {
      out += "<line fill=\"none\"";
      appendAttribute(out, "stroke", kProportionColour);
      appendAttribute(out, "stroke-width", 1.1);
      appendAttribute(out, "stroke-dasharray", "5 3");
      appendAttribute(out, "x1", place.left);
      appendAttribute(out, "y1", middle);
      appendAttribute(out, "x2", place.left + sample);
      appendAttribute(out, "y2", middle);
      out += "/>\n";
      appendText(out, "", textX, place.baseline, TextAnchor::start, labels[entry]);
    } else {
      out += "<rect";
      appendAttribute(out, "x", place.left + sample / 2 - font * 0.55);
      appendAttribute(out, "y", middle - font * 0.55);
      appendAttribute(out, "width", font * 1.1);
      appendAttribute(out, "height", font * 1.1);
      appendAttribute(out, "fill", kAutoFill);
      appendAttribute(out, "stroke", kAutoFrameColour);
      appendAttribute(out, "stroke-width", layout.autoFrameWidth);
      out += "/>\n";
      appendText(out, "", textX, place.baseline, TextAnchor::start, labels[entry]);
    }
    out += "</g>\n";
  }
  out += "</g>\n";
}

}  // namespace

std::string renderSvgFigure(const FigureData& data, const FigureOptions& options) {
  const Drawing drawing = surveyData(data, options);
  const auto n = static_cast<int32_t>(drawing.classCount);

  FigureLayoutRequest request;
  request.panelsPerSide = n;
  request.distanceMaximum = drawing.lastDistance;
  request.smallestDistanceStep = data.cellSize ? 0 : 1;
  request.pointSpacing = std::max(data.lagWidth, 1) * drawing.distanceScale;
  request.range = options.range;
  request.columnPeaks = drawing.columnPeaks;
  for (const FigureClass& figureClass : data.classes) {
    request.rowLabelCharacters =
        std::max(request.rowLabelCharacters, characterCount(labelOf(figureClass)));
  }
  request.text.title = data.title;
  request.text.subtitle = subtitleOf(drawing);
  request.text.distanceTitle = distanceTitleOf(data);
  for (size_t series = 0; series < drawing.seriesCount; ++series) {
    request.text.legendLabels.push_back(drawing.seriesCount == 1
                                            ? std::string(kCurveLegend)
                                            : data.series.front()[series].direction);
  }
  request.text.legendLabels.emplace_back(kProportionLegend);
  request.text.legendLabels.emplace_back(kAutoLegend);
  const FigureLayout layout = layoutFigure(request);

  std::string out;
  out.reserve(static_cast<size_t>(n) * static_cast<size_t>(n) * drawing.seriesCount *
                  (static_cast<size_t>(drawing.lastLagShown) * 14 + 400) +
              8192);
  appendHead(out, layout, drawing, request.text.title + ": " + request.text.subtitle);
  appendTitles(out, layout, request.text.title, request.text.subtitle);
  appendPanels(out, layout, data);
  appendGrid(out, layout, n);
  appendProportions(out, layout, data);
  appendCurves(out, layout, drawing);
  appendTicks(out, layout, n);
  appendClassLabels(out, layout, data, request.text.distanceTitle);
  appendLegend(out, layout, drawing, request.text.legendLabels);
  out += "</svg>\n";
  return out;
}

}  // namespace vesculan::plot
