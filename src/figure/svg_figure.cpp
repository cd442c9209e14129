/*
 * Renders a matrix of transition-probability panels as one SVG document. A survey of the data
 * comes first: it checks the shape and gathers the counts, peaks and distance scale that the other
 * steps read. The texts and peaks then go to the layout, which returns the coordinates, and a
 * series of append functions writes the layers in painting order to one string. A description of
 * the figure's look is made from the same survey and legend, so its labels and colours agree with
 * the rendered figure.
 */
#include "figure/svg_figure.hpp"

#include <algorithm>
#include <cmath>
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
// The fitted models' colour where it is not a direction's: a near-black no series takes.
constexpr const char* kModelColour = "#222222";
// The mark of a panel whose model leaves [0, 1].
constexpr const char* kAlertColour = "#d62728";

// The looks of the series, told apart by colour and by dash pattern alike (so a print in
// grey keeps them apart); the proportion line's orange is not among them.
struct SeriesLook {
  // Colours the curve, its markers and its legend sample alike, and also a model fitted to that
  // direction when several directions are drawn.
  const char* colour;
  double dashes[4];  // dash and gap lengths in units of the curve width; none for solid
  // How many entries of dashes are in use; 0 draws a solid line, for which no dash attribute is
  // written.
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

constexpr std::string_view kCurveLegend = "transiogram p(i, j)";
constexpr std::string_view kFewPairsLegend = "fewer than 30 pairs";
constexpr std::string_view kLeavesLegend = "model leaves [0, 1]";
constexpr std::string_view kProportionLegend = "proportion of class j";
constexpr std::string_view kAutoLegend = "auto-transiogram (i = j)";
// In characters, with the ellipsis counted. Longer row labels are cut and keep the full name in a
// tooltip.
constexpr size_t kLongestRowLabel = 24;

// The looks repeat when there are more series than entries: with six looks, series 6 is drawn like
// series 0.
const SeriesLook& lookOf(size_t series) { return kSeriesLooks[series % kSeriesLookCount]; }

std::string plural(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// A class without a name is labelled with its code, so no row or column goes unlabelled.
std::string labelOf(const FigureClass& figureClass) {
  return figureClass.name.empty() ? std::to_string(figureClass.code) : figureClass.name;
}

// Built from the class codes and not from the positions, so the panel from class 2 to class 5 is
// "panel-2-5" even when only those two classes are drawn.
std::string pairId(std::string_view prefix, const FigureClass& from, const FigureClass& to) {
  return std::string(prefix) + "-" + std::to_string(from.code) + "-" + std::to_string(to.code);
}

// Uses positions counted from 1, since a clip rectangle belongs to a place in the matrix. The
// definitions and the references both take their id from here, which keeps them matched.
std::string clipIdOf(int32_t row, int32_t column) {
  return "panel-clip-" + std::to_string(row + 1) + "-" + std::to_string(column + 1);
}

// What the renderer takes from the data once: the points shown, the distance scale, the
// column peaks.
struct Drawing {
  explicit Drawing(const FigureData& figureData, const FigureOptions& figureOptions)
      : data(figureData), options(figureOptions) {}

  // Held by reference, so the figure data must outlive the Drawing; the options are copied.
  const FigureData& data;
  FigureOptions options;
  // The classes along one side of the matrix, which therefore has classCount * classCount panels.
  size_t classCount = 0;
  // The same in every panel, as surveyData checks; later loops index the panels' series by it
  // without checking again.
  size_t seriesCount = 0;
  // The same in every panel that holds models, and 0 when the data has none.
  size_t modelCount = 0;
  bool markers = true;        // whether the lags shown are few enough for markers
  bool fewPairsShown = false;  // whether a hollow marker is drawn
  bool leavesShown = false;    // whether a model leaves [0, 1] in a panel
  double distanceScale = 1;  // map units per cell width, or 1
  // Differs from lastLagHeld when maxLag cuts the series short; the subtitle then names both
  // numbers.
  int32_t lastLagShown = 0;
  int32_t lastLagHeld = 0;
  // The largest distance among the points shown, already multiplied by distanceScale.
  double lastDistance = 0;
  // For each column, the larger of its class's proportion and the highest estimate shown in its
  // cross panels. It decides the top of the probability axis on a column's own range.
  std::vector<double> columnPeaks;

  // A maxLag of 0 or less sets no limit. Lag 0 passes any limit, so the origin is kept in every
  // series.
  bool shows(const SeriesPoint& point) const {
    return options.maxLag <= 0 || point.lag <= options.maxLag;
  }
  double distanceOf(const SeriesPoint& point) const { return point.distance * distanceScale; }
  // A point without a count of pairs is not hollow. This keeps the origin, which has no count in
  // data made from a result, a full disc.
  bool hollow(const SeriesPoint& point) const {
    return point.fromPairs && *point.fromPairs < kFewFromPairs;
  }
};

// Checks the data and gathers what the drawing needs in one place. Each mismatch in the number of
// panels, series or models throws here, before a byte is written, because the append functions
// index the panels without further checks.
Drawing surveyData(const FigureData& data, const FigureOptions& options) {
  Drawing drawing(data, options);
  drawing.classCount = data.classes.size();
  if (drawing.classCount == 0) throw PlotError("the figure has no classes to show");
  if (data.series.size() != drawing.classCount * drawing.classCount) {
    throw PlotError("the figure data holds " + std::to_string(data.series.size()) +
                    " panels for " + std::to_string(drawing.classCount) + " classes");
  }
  // The first panel sets the number of series; the loop over the panels below refuses any that
  // differs. The access is valid because there is at least one class, and so at least one panel.
  drawing.seriesCount = data.series.front().size();
  if (!data.models.empty()) {
    // Models are optional as a whole, but if present they must cover every panel, since modelsOf
    // computes the index from row and column.
    if (data.models.size() != data.series.size()) {
      throw PlotError("the figure data holds models for " + std::to_string(data.models.size()) +
                      " of its " + std::to_string(data.series.size()) + " panels");
    }
    drawing.modelCount = data.models.front().size();
    for (const auto& panelModels : data.models) {
      if (panelModels.size() != drawing.modelCount) {
        throw PlotError("the panels of the figure data hold different numbers of models");
      }
      for (const FigureModelCurve& curve : panelModels) {
        drawing.leavesShown = drawing.leavesShown || curve.leavesUnitInterval;
      }
    }
  }
  // A missing, zero or negative cell size leaves the scale at 1, so distances are drawn in the
  // unit in which they are held.
  if (data.cellSize && *data.cellSize > 0) drawing.distanceScale = *data.cellSize;
  drawing.columnPeaks.assign(drawing.classCount, 0.0);
  // Starting from the proportion keeps the dashed proportion line in reach of the axis even if
  // every estimate of the column lies below it.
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
          // Taken before the limit is applied, so that the subtitle can state how many lags there
          // are beyond those shown.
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
  // Depends on the last lag shown over all panels, so it can be settled only after the loop above.
  // Hollow markers are then looked for in a second pass, and only if markers are drawn at all.
  drawing.markers = drawing.lastLagShown <= kMostLagsWithMarkers;
  if (drawing.markers) {
    for (const auto& panelSeries : data.series) {
      for (const FigureSeries& series : panelSeries) {
        for (const SeriesPoint& point : series.points) {
          // Asks for the same conditions as markerPath does for a hollow disc, so the legend
          // explains hollow markers exactly when the figure contains one.
          if (drawing.shows(point) && point.probability && drawing.hollow(point)) {
            drawing.fewPairsShown = true;
          }
        }
      }
    }
  }
  return drawing;
}

// Joins the facts about the run, for example "3 classes, lag width 2 cell widths, lags 1 to 20 of
// 60, cell size 25 m". When no lag is cut off, the third part is just "60 lags".
std::string subtitleOf(const Drawing& drawing) {
  const FigureData& data = drawing.data;
  std::string text = data.classSummary;
  // A lag width in map units takes the place of the one in cell widths. If the unit has no name,
  // the text says "map units".
  if (data.lagWidthInUnits) {
    std::string width;
    appendNumber(width, *data.lagWidthInUnits);
    text += ", lag width " + width + " " + (data.unit.empty() ? "map units" : unitSymbol(data.unit));
  } else {
    text += ", lag width " + plural(data.lagWidth, "cell width", "cell widths");
  }
  if (drawing.lastLagShown < drawing.lastLagHeld) {
    text += ", lags 1 to " + std::to_string(drawing.lastLagShown) + " of " +
            std::to_string(drawing.lastLagHeld);
  } else {
    text += ", " + plural(drawing.lastLagShown, "lag", "lags");
  }
  if (data.cellSize) {
    std::string size;
    appendNumber(size, *data.cellSize);
    text += ", cell size " + size + (data.unit.empty() ? "" : " " + unitSymbol(data.unit));
  }
  return text;
}

// A cell size or a lag width in map units puts the axis in map units; without either it counts
// cell widths. The title also says whether points stand at the mean distance of their pairs or at
// the lag's centre.
std::string distanceTitleOf(const FigureData& data) {
  const bool inUnits = data.cellSize || data.lagWidthInUnits;
  const std::string units =
      !inUnits ? "cell widths" : data.unit.empty() ? "map units" : unitSymbol(data.unit);
  if (!data.atMeanDistances) return "lag centre h (" + units + ")";
  return "mean lag distance h (" + units + ")";
}

void appendHead(std::string& out, const FigureLayout& layout, const Drawing& drawing,
                const std::string& fullTitle) {
  appendSvgStart(out, layout.width, layout.height, fullTitle,
                 "Matrix of panels: row i is the from-class, column j the to-class. Each panel "
                 "shows the transition probability p(i, j) against the lag distance (for each "
                 "direction a marker per lag with pairs, hollow where fewer than 30 pairs start "
                 "in the from-class, joined by a light line, lag 0 first; a gap where a lag has "
                 "no pairs), each fitted model as a solid curve and the proportion of class j "
                 "(dashed line). Diagonal panels are the auto-transiograms.");
  // These are the two cases in which clip references are written later: curves and markers refer
  // to a clip on a column's range, models on any range. Changing this condition without those
  // functions would leave references to ids that do not exist.
  if (layout.range == ProbabilityRange::column || drawing.modelCount > 0) {
    // Curves that leave a panel's range (the lag-0 point of an auto-transiogram on a
    // column's range, a model outside [0, 1]) are cut at their panel's frame.
    out += "<defs>\n";
    const auto n = static_cast<int32_t>(drawing.classCount);
    for (int32_t row = 0; row < n; ++row) {
      for (int32_t column = 0; column < n; ++column) {
        out += "<clipPath";
        appendAttribute(out, "id", clipIdOf(row, column));
        out += "><rect";
        appendAttribute(out, "x", layout.panelLeft(column));
        appendAttribute(out, "y", layout.panelTop(row));
        appendAttribute(out, "width", layout.panelSize);
        appendAttribute(out, "height", layout.panelSize);
        out += "/></clipPath>\n";
      }
    }
    out += "</defs>\n";
  }
  // Painted before everything else, so it lies beneath the whole figure and gives it an opaque
  // page.
  out += "<rect class=\"background\" x=\"0\" y=\"0\"";
  appendAttribute(out, "width", layout.width);
  appendAttribute(out, "height", layout.height);
  appendAttribute(out, "fill", kBackground);
  out += "/>\n";
}

// Both lines share the group's fill and the same x with a middle anchor, so each is centred on
// titleX whatever its length.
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
  // The group carries the look of ordinary panels. An auto panel writes its own fill and stroke on
  // the element, and those win over the inherited ones.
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
        // Lines at 0 and at the axis maximum would fall on the edges of the plot area, so only the
        // ticks between them get one.
        if (tick.value <= 0 || tick.value >= layout.xMaximum) continue;
        path += 'M';
        appendNumber(path, layout.xAt(column, tick.value));
        path += ' ';
        appendNumber(path, top);
        path += 'V';
        appendNumber(path, bottom);
      }
      const auto& ticks = layout.yTicksOf(row, column);
      // Skips the first and the last tick. The test is written as k + 1 < size because size - 1
      // would wrap round for an empty list.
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
  // Small panels get a thinner line with shorter dashes, so that the pattern still shows several
  // dashes across the width.
  const bool roomy = layout.panelSize >= 100;
  out += "<g class=\"proportions\" fill=\"none\"";
  appendAttribute(out, "stroke", kProportionColour);
  appendAttribute(out, "stroke-width", roomy ? 1.1 : 0.8);
  appendAttribute(out, "stroke-dasharray", roomy ? "5 3" : "3 2");
  out += ">\n";
  const auto n = static_cast<int32_t>(data.classes.size());
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      // The value is that of the column's class, the to-class, and so is the same down a column.
      // Only the vertical position depends on the row.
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

// The pattern grows with the line, but never shrinks below that of a width of 1. At width 2 the
// lengths 6 and 2.5 become 16.8 and 7; at width 0.7 they are 8.4 and 3.5. A solid look gives an
// empty string.
std::string dashesOf(const SeriesLook& look, double curveWidth) {
  std::string dashes;
  for (int k = 0; k < look.dashCount; ++k) {
    if (k > 0) dashes += ' ';
    appendNumber(dashes, look.dashes[k] * std::max(curveWidth, 1.0) * 1.4);
  }
  return dashes;
}

// The width of the estimates' line: light where markers carry the values.
double estimateLineWidth(const FigureLayout& layout, const Drawing& drawing) {
  // Markers go with a line of 0.7 times the curve width; without them the line has to carry the
  // values alone and gets the full width.
  return drawing.markers ? layout.curveWidth * 0.7 : layout.curveWidth;
}

// The start tag of a group that gives a series' line look to the curves inside it.
void appendSeriesGroupStart(std::string& out, const char* cssClass, size_t series,
                            double lineWidth, bool light) {
  out += "<g";
  appendAttribute(out, "class", cssClass);
  out += " fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
  appendAttribute(out, "stroke", lookOf(series).colour);
  appendAttribute(out, "stroke-width", lineWidth);
  // Set on the group, so the curves inside fade while the markers, which are written in groups of
  // their own, keep their full colour.
  if (light) appendAttribute(out, "stroke-opacity", 0.55);
  const std::string dashes = dashesOf(lookOf(series), lineWidth);
  if (!dashes.empty()) appendAttribute(out, "stroke-dasharray", dashes);
  out += ">\n";
}

void appendPoint(std::string& path, double x, double y) {
  appendNumber(path, x);
  path += ',';
  appendNumber(path, y);
}

// One subpath per run of lags with values; a lone value draws no line (its marker shows it,
// or, past the lags with markers, a dot as long as the line is wide).
std::string curvePath(const FigureLayout& layout, const Drawing& drawing, int32_t row,
                      int32_t column, const FigureSeries& series) {
  std::string path;
  // A guess of 14 bytes a point saves reallocations; a longer path still grows as needed.
  path.reserve(series.points.size() * 14);
  size_t runLength = 0;
  std::string lastPoint;
  auto closeRun = [&] {
    // A subpath needs some length to be stroked. The group's round line caps turn this tiny step
    // into a dot.
    if (runLength == 1 && !drawing.markers) path += 'h' + std::string("0.01");
    runLength = 0;
  };
  for (const SeriesPoint& point : series.points) {
    // A point past the lag limit is passed over without ending the run, unlike a missing value,
    // which does end it.
    if (!drawing.shows(point)) continue;
    // Ending the run makes the next value start with 'M', which leaves the gap. Values at lags 0,
    // 1 and 3 with none at lag 2 give one line from 0 to 1 and a separate run at 3.
    if (!point.probability) {
      closeRun();
      continue;
    }
    path += runLength == 0 ? 'M' : 'L';
    appendPoint(path, layout.xAt(column, drawing.distanceOf(point)),
                layout.yAt(row, column, *point.probability));
    ++runLength;
  }
  // The last run has no gap after it to close it, so a lone value at the end would be missed
  // without this call.
  closeRun();
  return path;
}

// A disc of radius r centred at (x, y), as two arcs.
std::string discPath(double x, double y, double r) {
  // Starts at the left edge, goes by one half circle to the right edge and by the other back
  // again. One arc cannot draw a whole circle, since its end would equal its start. Radius 2 at
  // (10, 10) gives "M8,10a2,2 0 1,0 4,0a2,2 0 1,0 -4,0".
  std::string path = "M";
  appendPoint(path, x - r, y);
  std::string arc = "a";
  appendNumber(arc, r);
  arc += ',';
  appendNumber(arc, r);
  arc += " 0 1,0 ";
  std::string half;
  appendNumber(half, 2 * r);
  return path + arc + half + ",0" + arc + "-" + half + ",0";
}

// Discs of the layout's marker radius at the points of a series with a value, those with
// few pairs (hollow) or the others, as one path of arcs.
std::string markerPath(const FigureLayout& layout, const Drawing& drawing, int32_t row,
                       int32_t column, const FigureSeries& series, bool hollow) {
  std::string path;
  const double r = layout.markerRadius;
  for (const SeriesPoint& point : series.points) {
    // Called once with hollow false and once with true, this puts each point that is shown and has
    // a value in exactly one of the two paths.
    if (!drawing.shows(point) || !point.probability || drawing.hollow(point) != hollow) continue;
    path += discPath(layout.xAt(column, drawing.distanceOf(point)),
                     layout.yAt(row, column, *point.probability), r);
  }
  return path;
}

// Refers to a clip path written by appendHead, so it may be used only in the cases for which that
// function defines them.
void appendClipAttribute(std::string& out, int32_t row, int32_t column) {
  appendAttribute(out, "clip-path", "url(#" + clipIdOf(row, column) + ")");
}

void appendCurves(std::string& out, const FigureLayout& layout, const Drawing& drawing) {
  const FigureData& data = drawing.data;
  const auto n = static_cast<int32_t>(drawing.classCount);
  // On a column's range an auto-transiogram's lag-0 value of 1 can lie above the top of the axis
  // and has to be cut at the frame.
  const bool clipped = layout.range == ProbabilityRange::column;
  // One group per series lets its colour, width and dashes be written once for all panels.
  for (size_t series = 0; series < drawing.seriesCount; ++series) {
    appendSeriesGroupStart(out, "transiograms", series, estimateLineWidth(layout, drawing),
                           drawing.markers);
    for (int32_t row = 0; row < n; ++row) {
      for (int32_t column = 0; column < n; ++column) {
        const FigureSeries& curve = data.seriesOf(static_cast<size_t>(row),
                                                  static_cast<size_t>(column))[series];
        const std::string path = curvePath(layout, drawing, row, column, curve);
        if (path.empty()) continue;  // a curve without a single value draws nothing
        out += "<path class=\"transiogram\"";
        // The series number, counted from 1, keeps the curves of several directions in one panel
        // apart: "curve-2-5-1" and "curve-2-5-2".
        appendAttribute(out, "id", pairId("curve", data.classes[row], data.classes[column]) +
                                       "-" + std::to_string(series + 1));
        if (clipped) appendClipAttribute(out, row, column);
        appendAttribute(out, "d", path);
        out += "/>\n";
      }
    }
    out += "</g>\n";
  }
}

void appendMarkers(std::string& out, const FigureLayout& layout, const Drawing& drawing) {
  // Past the limit on lags, neighbouring discs would run into each other; the values are then
  // shown by the full-width line alone.
  if (!drawing.markers) return;
  const FigureData& data = drawing.data;
  const auto n = static_cast<int32_t>(drawing.classCount);
  const bool clipped = layout.range == ProbabilityRange::column;
  for (size_t series = 0; series < drawing.seriesCount; ++series) {
    const char* colour = lookOf(series).colour;
    out += "<g class=\"markers\">\n";
    for (int32_t row = 0; row < n; ++row) {
      for (int32_t column = 0; column < n; ++column) {
        const FigureSeries& curve = data.seriesOf(static_cast<size_t>(row),
                                                  static_cast<size_t>(column))[series];
        // Full and hollow discs need different fills and thus separate paths. The hollow ones come
        // second and lie on top where they overlap. Either path is left out when it has no points.
        for (const bool hollow : {false, true}) {
          const std::string path = markerPath(layout, drawing, row, column, curve, hollow);
          if (path.empty()) continue;
          out += "<path";
          appendAttribute(out, "class", hollow ? "lag-markers hollow" : "lag-markers");
          appendAttribute(out, "id", pairId("markers", data.classes[row], data.classes[column]) +
                                         "-" + std::to_string(series + 1) +
                                         (hollow ? "-hollow" : ""));
          // A hollow disc is filled with the page colour rather than left open, so the curve
          // beneath does not show through it.
          appendAttribute(out, "fill", hollow ? kBackground : colour);
          if (hollow) {
            appendAttribute(out, "stroke", colour);
            appendAttribute(out, "stroke-width", std::max(0.6, layout.markerRadius * 0.45));
          }
          if (clipped) appendClipAttribute(out, row, column);
          appendAttribute(out, "d", path);
          out += "/>\n";
        }
      }
    }
    out += "</g>\n";
  }
}

// With one series, the dark model colour separates the fit from the estimates. With several, a fit
// takes its direction's colour to show where it belongs, and a fit of no direction stays dark.
const char* modelColourOf(const FigureModelCurve& curve, const Drawing& drawing) {
  if (drawing.seriesCount < 2 || !curve.series) return kModelColour;
  return lookOf(*curve.series).colour;
}

// Wider than the estimates' line with or without markers, so that the fit stands out when both run
// close together.
double modelLineWidth(const FigureLayout& layout) { return layout.curveWidth * 1.25; }

// A model curve up to the end of the distance axis, as one path.
std::string modelPath(const FigureLayout& layout, const Drawing& drawing, int32_t row,
                      int32_t column, const FigureModelCurve& curve) {
  std::string path;
  path.reserve(curve.points.size() * 14);
  // The curve's points hold unscaled distances, so the axis maximum is brought back to their unit:
  // a maximum of 500 with a scale of 10 ends the curve at 50.
  const double end = layout.xMaximum / drawing.distanceScale;
  // The last point drawn in the current subpath, or null at the start of the curve and after a
  // gap; null makes the next point begin with 'M'. It points into curve.points, which does not
  // change here.
  const CurvePoint* previous = nullptr;
  for (const CurvePoint& point : curve.points) {
    // A NaN or an infinity breaks the curve instead of reaching the path, where it would not be a
    // valid SVG number.
    if (!std::isfinite(point.probability)) {
      previous = nullptr;
      continue;
    }
    CurvePoint drawn = point;
    bool last = false;
    if (point.distance > end) {
      // Without a point before the end there is nothing to interpolate from, and the points that
      // follow lie further out.
      if (previous == nullptr) break;
      // The value at the axis end, between the points either side of it.
      const double share = (end - previous->distance) / (point.distance - previous->distance);
      // With the end at 50 between (48, 0.30) and (52, 0.34), the share is 2 / 4 = 0.5 and the
      // curve ends at (50, 0.32). Stopping at the point before would leave a visible gap at the
      // edge of the plot.
      drawn = {end, previous->probability + share * (point.probability - previous->probability)};
      last = true;
    }
    path += previous == nullptr ? 'M' : 'L';
    appendPoint(path, layout.xAt(column, drawn.distance * drawing.distanceScale),
                layout.yAt(row, column, drawn.probability));
    if (last) break;
    previous = &point;
  }
  return path;
}

void appendModels(std::string& out, const FigureLayout& layout, const Drawing& drawing) {
  if (drawing.modelCount == 0) return;
  const FigureData& data = drawing.data;
  const auto n = static_cast<int32_t>(drawing.classCount);
  for (size_t model = 0; model < drawing.modelCount; ++model) {
    // The first panel's curve stands for the whole group's colour, so a given index must mean the
    // same fit in every panel.
    const FigureModelCurve& first = data.models.front()[model];
    out += "<g class=\"models\" fill=\"none\" stroke-linejoin=\"round\"";
    appendAttribute(out, "stroke", modelColourOf(first, drawing));
    appendAttribute(out, "stroke-width", modelLineWidth(layout));
    out += ">\n";
    for (int32_t row = 0; row < n; ++row) {
      for (int32_t column = 0; column < n; ++column) {
        const FigureModelCurve& curve =
            data.modelsOf(static_cast<size_t>(row), static_cast<size_t>(column))[model];
        const std::string path = modelPath(layout, drawing, row, column, curve);
        if (path.empty()) continue;
        out += "<path class=\"model-curve\"";
        appendAttribute(out, "id", pairId("model", data.classes[row], data.classes[column]) +
                                       "-" + std::to_string(model + 1));
        // Written on any probability range, because a model can leave [0, 1] itself and would
        // otherwise run across its neighbours.
        appendClipAttribute(out, row, column);
        appendAttribute(out, "d", path);
        out += "/>\n";
      }
    }
    out += "</g>\n";
  }
}

// A warning triangle of side `size` with its top at (x, y).
std::string trianglePath(double x, double y, double size) {
  // From the top it goes down to the right corner, left along the base, and closes. The height is
  // 0.87 of the side, close to that of an equilateral triangle: size 10 gives "l5,8.7h-10z" after
  // the start.
  std::string path = "M";
  appendPoint(path, x, y);
  path += 'l';
  appendPoint(path, size / 2, size * 0.87);
  path += 'h';
  appendNumber(path, -size);
  path += 'z';
  return path;
}

// A mark in the top right corner of each panel whose model leaves [0, 1].
void appendLeavesMarks(std::string& out, const FigureLayout& layout, const Drawing& drawing) {
  if (!drawing.leavesShown) return;
  const FigureData& data = drawing.data;
  const auto n = static_cast<int32_t>(drawing.classCount);
  // The mark takes 8% of the panel within limits: 8 units on a panel of 100, but at least 6 on
  // small panels and at most 11 on large ones.
  const double size = std::clamp(layout.panelSize * 0.08, 6.0, 11.0);
  out += "<g class=\"leaves-unit-interval-marks\"";
  appendAttribute(out, "fill", kAlertColour);
  out += ">\n";
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      // Collects the names of all the models that leave the interval in this panel. The panel gets
      // one mark for them together, and its tooltip lists them separated by semicolons.
      std::string names;
      for (const FigureModelCurve& curve :
           data.modelsOf(static_cast<size_t>(row), static_cast<size_t>(column))) {
        if (curve.leavesUnitInterval) names += (names.empty() ? "" : "; ") + curve.name;
      }
      if (names.empty()) continue;
      out += "<path class=\"leaves-unit-interval\"";
      appendAttribute(out, "id", pairId("leaves", data.classes[row], data.classes[column]));
      // The position is that of the top corner, in the middle of the triangle's width. Moving it
      // half a size to the left puts the right corner 3 units inside the panel's edge.
      appendAttribute(out, "d", trianglePath(layout.panelLeft(column) + layout.panelSize - 3 -
                                                 size / 2,
                                             layout.panelTop(row) + 3, size));
      out += "><title>";
      appendEscaped(out, "leaves [0, 1]: " + names);
      out += "</title></path>\n";
    }
  }
  out += "</g>\n";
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
  // Labels stand centred on their ticks: the top label of a row and the bottom label of the
  // row above keep apart by the panel gap and twice the plot padding, at least 12 units
  // (figure_layout.cpp), more than the height of the digits at the tick font's size.
  if (tick.labelled) {
    out += '\n';
    // A text's y is its baseline, so moving it down by about a third of the font size centres the
    // digits on the tick.
    appendText(out, "", layout.yTickLabelRight(column), y + layout.tickFontSize * 0.35,
               TextAnchor::end, tick.label);
  }
  out += "</g>\n";
}

void appendTicks(std::string& out, const FigureLayout& layout, int32_t n) {
  // The distance ticks hang below the last row only, one set for each column; the panels above
  // share them.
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
      // A tick without a label still gets its line, which lets the layout thin out the labels and
      // keep the marks.
      if (tick.labelled) {
        out += '\n';
        appendText(out, "", x, layout.xTickLabelBaseline, tick.anchor, tick.label);
      }
      out += "</g>\n";
    }
  }
  // When the layout labels every panel, each gets its own probability ticks. Otherwise the ones
  // left of the first column serve the whole row.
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
  // The text comes back unchanged when it fits, so equality means that nothing was cut and no
  // tooltip is needed.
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
  // The tooltip gives the code beside the full name, since two long names may look the same once
  // they are cut.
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
    // The limit for column labels comes from the layout, as they stand side by side above the
    // panels. Row labels have the fixed limit instead.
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
  // The text is turned a quarter left, so its letters rise towards the left of the baseline. The
  // offset that centres other texts vertically is therefore applied to x here.
  const double x = layout.fromAxisTitleX + layout.classFontSize * 0.35;
  const double y = layout.matrixCentreY();
  appendVerticalText(out, "from-axis-title", x, y, "from-class i");
  appendText(out, "lag-axis-title", layout.matrixCentreX(), layout.lagAxisTitleBaseline,
             TextAnchor::middle, distanceTitle);
  out += "</g>\n";
}

// What a legend entry shows beside its label.
enum class LegendKind { estimates, model, fewPairs, proportion, autoPanel, leaves };

// One legend entry, made before the layout is known: the layout measures the label, and
// appendLegend later draws the sample that kind selects.
struct LegendItem {
  LegendKind kind;
  // For the remaining kinds it is 0 and not read.
  size_t index;  // the series or the model
  std::string label;
};

// Fixes the order of the entries, which layout and drawing both rely on, since places are matched
// to items by position. Entries for few pairs and for models that leave [0, 1] appear only if the
// figure shows such a case.
std::vector<LegendItem> legendItemsOf(const Drawing& drawing) {
  const FigureData& data = drawing.data;
  std::vector<LegendItem> items;
  for (size_t series = 0; series < drawing.seriesCount; ++series) {
    // A single series needs no direction to tell it apart and is called a transiogram. With
    // several, each entry is named after its direction, taken from the first panel.
    items.push_back({LegendKind::estimates, series,
                     drawing.seriesCount == 1 ? std::string(kCurveLegend)
                                              : data.series.front()[series].direction});
  }
  for (size_t model = 0; model < drawing.modelCount; ++model) {
    items.push_back({LegendKind::model, model, data.models.front()[model].name});
  }
  if (drawing.fewPairsShown) {
    items.push_back({LegendKind::fewPairs, 0, std::string(kFewPairsLegend)});
  }
  items.push_back({LegendKind::proportion, 0, std::string(kProportionLegend)});
  items.push_back({LegendKind::autoPanel, 0, std::string(kAutoLegend)});
  if (drawing.leavesShown) items.push_back({LegendKind::leaves, 0, std::string(kLeavesLegend)});
  return items;
}

// Sets no stroke of its own; the line must stand inside a group that does, or it would be
// invisible.
void appendLegendLine(std::string& out, double left, double right, double y) {
  out += "<line";
  appendAttribute(out, "x1", left);
  appendAttribute(out, "y1", y);
  appendAttribute(out, "x2", right);
  appendAttribute(out, "y2", y);
  out += "/>\n";
}

void appendLegendSample(std::string& out, const FigureLayout& layout, const Drawing& drawing,
                        const LegendItem& item, double left, double middle, double font) {
  const double sample = layout.legendSampleWidth;
  // Markers can be very small in a dense matrix; in the legend they keep a radius of at least 2 so
  // that full and hollow can be told apart.
  const double radius = std::max(layout.markerRadius, 2.0);
  switch (item.kind) {
    case LegendKind::estimates:
      // Uses the same group start and width as appendCurves, so that the sample shows the colour,
      // dashes and opacity of the real curve.
      appendSeriesGroupStart(out, "legend-sample", item.index, estimateLineWidth(layout, drawing),
                             drawing.markers);
      appendLegendLine(out, left + 2, left + sample - 2, middle);
      out += "</g>\n";
      if (drawing.markers) {
        out += "<path";
        appendAttribute(out, "fill", lookOf(item.index).colour);
        appendAttribute(out, "d", discPath(left + sample / 2, middle, radius));
        out += "/>\n";
      }
      break;
    case LegendKind::model: {
      out += "<g class=\"legend-sample\"";
      // Read from the first panel, as for the group's colour in appendModels, so sample and curve
      // agree.
      const FigureModelCurve& curve = drawing.data.models.front()[item.index];
      appendAttribute(out, "stroke", modelColourOf(curve, drawing));
      appendAttribute(out, "stroke-width", modelLineWidth(layout));
      out += ">\n";
      appendLegendLine(out, left + 2, left + sample - 2, middle);
      out += "</g>\n";
      break;
    }
    case LegendKind::fewPairs:
      out += "<path";
      appendAttribute(out, "fill", kBackground);
      // Drawn in the text colour and not in a series' colour, because the entry explains hollow
      // markers of every direction.
      appendAttribute(out, "stroke", kTextColour);
      appendAttribute(out, "stroke-width", std::max(0.6, radius * 0.45));
      appendAttribute(out, "d", discPath(left + sample / 2, middle, radius));
      out += "/>\n";
      break;
    case LegendKind::proportion:
      out += "<g";
      appendAttribute(out, "stroke", kProportionColour);
      appendAttribute(out, "stroke-width", 1.1);
      appendAttribute(out, "stroke-dasharray", "5 3");
      out += ">\n";
      appendLegendLine(out, left, left + sample, middle);
      out += "</g>\n";
      break;
    case LegendKind::autoPanel:
      out += "<rect";
      // The square is 1.1 font sizes wide, so starting 0.55 before the centre puts it in the
      // middle of the sample's width; the next line does the same for its height.
      appendAttribute(out, "x", left + sample / 2 - font * 0.55);
      appendAttribute(out, "y", middle - font * 0.55);
      appendAttribute(out, "width", font * 1.1);
      appendAttribute(out, "height", font * 1.1);
      appendAttribute(out, "fill", kAutoFill);
      appendAttribute(out, "stroke", kAutoFrameColour);
      appendAttribute(out, "stroke-width", layout.autoFrameWidth);
      out += "/>\n";
      break;
    case LegendKind::leaves:
      out += "<path";
      appendAttribute(out, "fill", kAlertColour);
      appendAttribute(out, "d", trianglePath(left + sample / 2, middle - font * 0.45, font * 0.95));
      out += "/>\n";
      break;
  }
}

void appendLegend(std::string& out, const FigureLayout& layout, const Drawing& drawing,
                  const std::vector<LegendItem>& items) {
  // One unit larger than the tick labels. The samples' heights follow from it as well, so they
  // keep their proportion to the text.
  const double font = layout.tickFontSize + 1;
  const double sample = layout.legendSampleWidth;
  out += "<g class=\"legend\"";
  appendAttribute(out, "font-size", font);
  appendAttribute(out, "fill", kTextColour);
  out += ">\n";
  // Place and item with the same index belong together. The loop ends with the shorter list, so
  // neither is read past its end.
  for (size_t entry = 0; entry < layout.legendPlaces.size() && entry < items.size(); ++entry) {
    const LegendEntryPlace& place = layout.legendPlaces[entry];
    const LegendItem& item = items[entry];
    // Samples are centred on the middle of the text's height, about a third of the font size above
    // its baseline.
    const double middle = place.baseline - font * 0.35;
    const double textX = place.left + sample + 6;
    out += "<g class=\"legend-entry\">\n";
    appendLegendSample(out, layout, drawing, item, place.left, middle, font);
    appendText(out, "", textX, place.baseline, TextAnchor::start, item.label);
    out += "</g>\n";
  }
  out += "</g>\n";
}

}  // namespace

// Describes the figure's texts, colours and scales without drawing it. It runs the same survey as
// the renderer, and so throws for the same malformed data.
FigureLook lookOfFigure(const FigureData& data, const FigureOptions& options) {
  const Drawing drawing = surveyData(data, options);
  FigureLook look;
  look.title = data.title;
  look.subtitle = subtitleOf(drawing);
  look.distanceTitle = distanceTitleOf(data);
  for (const LegendItem& item : legendItemsOf(drawing)) {
    // Only the series' labels and the two fixed entries are taken from the legend; the labels for
    // few pairs and for leaving [0, 1] are set below whether or not the figure shows such a case.
    if (item.kind == LegendKind::estimates) look.seriesLabels.push_back(item.label);
    if (item.kind == LegendKind::proportion || item.kind == LegendKind::autoPanel) {
      look.fixedLabels.push_back(item.label);
    }
  }
  for (size_t series = 0; series < drawing.seriesCount; ++series) {
    look.seriesColours.emplace_back(lookOf(series).colour);
  }
  for (size_t model = 0; model < drawing.modelCount; ++model) {
    look.modelColours.emplace_back(modelColourOf(data.models.front()[model], drawing));
  }
  look.proportionColour = kProportionColour;
  look.autoPanelColour = kAutoFill;
  look.alertColour = kAlertColour;
  look.fewPairsLabel = kFewPairsLegend;
  look.leavesLabel = kLeavesLegend;
  look.markers = drawing.markers;
  look.distanceScale = drawing.distanceScale;
  // If no point shown lies beyond 0, the axis still gets a length of 1, so that dividing by the
  // maximum stays possible.
  look.distanceMaximum = drawing.lastDistance > 0 ? drawing.lastDistance : 1;
  for (const double peak : drawing.columnPeaks) {
    // One top for each column, in the order of the classes. The peak matters only on a column's
    // own range; otherwise the axis ends at 1.
    look.probabilityTops.push_back(options.range == ProbabilityRange::column ? columnTop(peak)
                                                                             : 1.0);
  }
  return look;
}

// Surveys the data, has the layout computed from the texts and peaks, and then writes the layers.
// The layout needs the final texts and legend labels, so these are made first, and the same ones
// are written afterwards; other texts might not fit the space reserved for them.
std::string renderSvgFigure(const FigureData& data, const FigureOptions& options) {
  const Drawing drawing = surveyData(data, options);
  const auto n = static_cast<int32_t>(drawing.classCount);

  FigureLayoutRequest request;
  request.panelsPerSide = n;
  request.distanceMaximum = drawing.lastDistance;
  request.smallestDistanceStep = data.cellSize ? 0 : 1;
  // The distance between neighbouring lags in the unit of the axis: a lag width of 2 cells of size
  // 25 gives 50. A width below 1 counts as 1, so the spacing does not fall to zero.
  request.pointSpacing = std::max(data.lagWidth, 1) * drawing.distanceScale;
  request.range = options.range;
  request.columnPeaks = drawing.columnPeaks;
  for (const FigureClass& figureClass : data.classes) {
    // Counted in characters, not bytes, so that names with accents do not claim more room than
    // they need.
    request.rowLabelCharacters =
        std::max(request.rowLabelCharacters, characterCount(labelOf(figureClass)));
  }
  request.text.title = data.title;
  request.text.subtitle = subtitleOf(drawing);
  request.text.distanceTitle = distanceTitleOf(data);
  // Made once and used for both the layout's labels and the drawing, which keeps places and
  // entries in step.
  const std::vector<LegendItem> legend = legendItemsOf(drawing);
  for (const LegendItem& item : legend) request.text.legendLabels.push_back(item.label);
  const FigureLayout layout = layoutFigure(request);

  std::string out;
  // An estimate that only saves reallocations. For 3 classes, 2 series and 20 lags it is 9 * 2 *
  // (20 * 14 + 400) + 8192 = 20432 bytes.
  out.reserve(static_cast<size_t>(n) * static_cast<size_t>(n) * drawing.seriesCount *
                  (static_cast<size_t>(drawing.lastLagShown) * 14 + 400) +
              8192);
  // SVG paints in document order, so the order of these calls decides what covers what. The filled
  // panels must come before the grid and the curves, and the markers after the curves and models,
  // so that the values stay visible on top.
  appendHead(out, layout, drawing, request.text.title + ": " + request.text.subtitle);
  appendTitles(out, layout, request.text.title, request.text.subtitle);
  appendPanels(out, layout, data);
  appendGrid(out, layout, n);
  appendProportions(out, layout, data);
  appendCurves(out, layout, drawing);
  appendModels(out, layout, drawing);
  appendMarkers(out, layout, drawing);
  appendLeavesMarks(out, layout, drawing);
  appendTicks(out, layout, n);
  appendClassLabels(out, layout, data, request.text.distanceTitle);
  appendLegend(out, layout, drawing, legend);
  // Closes the element that appendSvgStart opened through appendHead; nothing may be appended
  // after it.
  out += "</svg>\n";
  return out;
}

}  // namespace vesculan::plot
