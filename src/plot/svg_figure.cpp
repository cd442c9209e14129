/*
 * Builds the transiogram matrix as one SVG string, with a panel for each ordered pair of drawn
 * classes. renderSvgFigure settles the class list, gets the geometry from layoutFigure, then hands
 * the same string to the append functions in turn. SVG paints in document order, so their call
 * order is also the stacking: background, panels, grid, proportion lines, curves on top. Rows and
 * columns are positions in the class list, while ids, labels and data lookups use the class
 * numbers stored there.
 */
#include "plot/svg_figure.hpp"

#include <string_view>

#include "plot/class_list.hpp"
#include "plot/figure_layout.hpp"
#include "plot/xml_text.hpp"

namespace vesculan::plot {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";
constexpr const char* kBackground = "#ffffff";
constexpr const char* kTextColour = "#1d232a";
constexpr const char* kTickTextColour = "#4a525b";
constexpr const char* kFrameColour = "#a3abb4";
constexpr const char* kAutoFill = "#e6eef9";
constexpr const char* kAutoFrameColour = "#2f5a9a";
constexpr const char* kGridColour = "#e3e7ec";
constexpr const char* kCurveColour = "#1f4f9e";
constexpr const char* kProportionColour = "#c8561b";
// Names the marker defined in appendHeader; the curves and the legend sample refer to it through
// url(#...), so all three must use the same id.
constexpr const char* kMarkerId = "lag-point";

constexpr std::string_view kTitle = "Omnidirectional experimental transiograms";
// Serves only to estimate the width of the first legend entry. appendLegend writes that text
// itself, with ij as a subscript, so a change of wording has to be made in both places.
constexpr std::string_view kCurveLegend = "transiogram p_ij(h)";
constexpr std::string_view kProportionLegend = "proportion of class j";
constexpr std::string_view kAutoLegend = "auto-transiogram (i = j)";

// Appends one attribute: a blank, the name, ="value".
void attribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendNumber(out, value);
  out += '"';
}

// String literals and std::string values land here and are escaped; numbers take the overload
// above and its number format.
void attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendEscaped(out, value);
  out += '"';
}

// The middle case leaves the switch for the final return, which also gives the function a result
// on every path.
const char* anchorName(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::start: return "start";
    case TextAnchor::end: return "end";
    case TextAnchor::middle: break;
  }
  return "middle";
}

// The y given is the text's baseline, not its centre, so callers shift it themselves. The start
// anchor is left out because it is SVG's default, and an empty cssClass writes no class attribute.
void appendText(std::string& out, std::string_view cssClass, double x, double y,
                TextAnchor anchor, std::string_view content) {
  out += "<text";
  if (!cssClass.empty()) attribute(out, "class", cssClass);
  attribute(out, "x", x);
  attribute(out, "y", y);
  if (anchor != TextAnchor::start) attribute(out, "text-anchor", anchorName(anchor));
  out += '>';
  appendEscaped(out, content);
  out += "</text>\n";
}

// Only a count of 1 takes the singular: 1 gives "1 lag", 0 gives "0 lags".
std::string plural(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Expects the list already filled in, since an empty one does not mean all classes here. With all
// 7 classes, a width of 1 and 20 lags the text is "7 classes, tolerance width 1 cell width, 20
// lags"; a shorter list is spelled out and followed by "of 7".
std::string subtitleOf(const TransiogramSet& set, const std::vector<int32_t>& classes) {
  const int32_t classCount = set.classCount();
  std::string text = static_cast<int32_t>(classes.size()) == classCount
                         ? plural(classCount, "class", "classes")
                         : "classes " + describeClasses(classes) + " of " +
                               std::to_string(classCount);
  text += ", tolerance width " + plural(set.lagWidth(), "cell width", "cell widths");
  text += ", " + plural(set.lagCount(), "lag", "lags");
  return text;
}

// Leaves the svg element open; renderSvgFigure closes it after the last group. The marker is
// defined here, and the background comes first so that everything else is painted over it.
void appendHeader(std::string& out, const FigureLayout& layout, const std::string& fullTitle) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
  attribute(out, "width", layout.width);
  attribute(out, "height", layout.height);
  std::string viewBox = "0 0 ";
  appendNumber(viewBox, layout.width);
  viewBox += ' ';
  appendNumber(viewBox, layout.height);
  attribute(out, "viewBox", viewBox);
  attribute(out, "font-family", kFontFamily);
  out += ">\n<title>";
  appendEscaped(out, fullTitle);
  out += "</title>\n<desc>";
  appendEscaped(out,
                "Matrix of panels: row i is the from-class, column j the to-class. Each panel "
                "shows the transition probability p_ij against the lag centre in cell widths "
                "(solid line, one marker per lag, lag 0 first) and the proportion of class j "
                "(dashed line). Diagonal panels are the auto-transiograms.");
  out += "</desc>\n<defs>\n";
  // The marker scales with its viewBox to a disc of the layout's radius at every vertex.
  const double size = 2.4 * layout.markerRadius;
  out += "<marker";
  attribute(out, "id", kMarkerId);
  // With userSpaceOnUse the disc keeps its size whatever the stroke width; the default would
  // multiply the two. The reference point 0,0 is the disc's centre, which puts it on the vertex.
  out += " markerUnits=\"userSpaceOnUse\" viewBox=\"-1.2 -1.2 2.4 2.4\" refX=\"0\" refY=\"0\"";
  attribute(out, "markerWidth", size);
  attribute(out, "markerHeight", size);
  out += "><circle r=\"1\"";
  // Stated here because a marker does not inherit properties from the line that uses it.
  attribute(out, "fill", kCurveColour);
  out += "/></marker>\n</defs>\n";
  out += "<rect class=\"background\" x=\"0\" y=\"0\"";
  attribute(out, "width", layout.width);
  attribute(out, "height", layout.height);
  attribute(out, "fill", kBackground);
  out += "/>\n";
}

// Both lines are centred on titleX, which layoutFigure has clamped so that the wider one, by its
// estimated width, stays within the margins.
void appendTitles(std::string& out, const FigureLayout& layout, const std::string& subtitle) {
  out += "<g class=\"titles\"";
  attribute(out, "fill", kTextColour);
  out += ">\n<text class=\"title\"";
  attribute(out, "x", layout.titleX);
  attribute(out, "y", layout.titleBaseline);
  attribute(out, "font-size", layout.titleFontSize);
  out += " font-weight=\"bold\" text-anchor=\"middle\">";
  appendEscaped(out, kTitle);
  out += "</text>\n<text class=\"subtitle\"";
  attribute(out, "x", layout.titleX);
  attribute(out, "y", layout.subtitleBaseline);
  attribute(out, "font-size", layout.subtitleFontSize);
  out += " text-anchor=\"middle\">";
  appendEscaped(out, subtitle);
  out += "</text>\n</g>\n";
}

// Gives for example "curve-3-5" for from-class 3 and to-class 5. The prefix keeps the panel,
// proportion line and curve of one pair apart, as ids must be unique in the document. Class
// numbers, not positions, make the id of a pair the same when only some classes are drawn.
std::string pairId(std::string_view prefix, int32_t fromClass, int32_t toClass) {
  return std::string(prefix) + "-" + std::to_string(fromClass) + "-" + std::to_string(toClass);
}

// The group carries the look of the ordinary panels, so only the diagonal ones write colours and a
// stroke width of their own.
void appendPanels(std::string& out, const FigureLayout& layout,
                  const std::vector<int32_t>& classes) {
  out += "<g class=\"panels\"";
  attribute(out, "fill", kBackground);
  attribute(out, "stroke", kFrameColour);
  attribute(out, "stroke-width", layout.frameWidth);
  out += ">\n";
  const auto n = static_cast<int32_t>(classes.size());
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      // Rows and columns run through the same list, so equal positions mean equal classes.
      const bool isAuto = row == column;
      out += "<rect";
      attribute(out, "class", isAuto ? "panel auto" : "panel");
      attribute(out, "id", pairId("panel", classes[row], classes[column]));
      attribute(out, "x", layout.panelLeft(column));
      attribute(out, "y", layout.panelTop(row));
      attribute(out, "width", layout.panelSize);
      attribute(out, "height", layout.panelSize);
      // Attributes on the element win over those inherited from the group.
      if (isAuto) {
        attribute(out, "fill", kAutoFill);
        attribute(out, "stroke", kAutoFrameColour);
        attribute(out, "stroke-width", layout.autoFrameWidth);
      }
      out += "/>\n";
    }
  }
  out += "</g>\n";
}

// Light lines at the inner lag ticks and at probability 0.5, as one path.
void appendGrid(std::string& out, const FigureLayout& layout, int32_t n) {
  // Collecting all lines in one path avoids an element with its own attributes for each line. M
  // moves the pen, V draws to an absolute y, and the lower-case h draws by a distance, which is
  // why it takes the plot width and not the right edge.
  std::string path;
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      const double top = layout.plotTop(row);
      const double bottom = top + layout.plotHeight();
      for (const AxisTick& tick : layout.xTicks) {
        // Ticks at 0 and at xMaximum lie on the edges of the plotting area and get no line.
        if (tick.value <= 0 || tick.value >= layout.xMaximum) continue;
        path += 'M';
        appendNumber(path, layout.xAt(column, tick.value));
        path += ' ';
        appendNumber(path, top);
        path += 'V';
        appendNumber(path, bottom);
      }
      path += 'M';
      appendNumber(path, layout.plotLeft(column));
      path += ' ';
      appendNumber(path, layout.yAt(row, 0.5));
      path += 'h';
      appendNumber(path, layout.plotWidth());
    }
  }
  out += "<path class=\"grid\" fill=\"none\"";
  attribute(out, "stroke", kGridColour);
  attribute(out, "stroke-width", 0.6);
  attribute(out, "d", path);
  out += "/>\n";
}

void appendProportions(std::string& out, const FigureLayout& layout, const TransiogramSet& set,
                       const std::vector<int32_t>& classes) {
  // The same limit as in layoutFigure, so the dashes get finer together with the frames and
  // curves. Nine classes give panels of 900 / 9 = 100 units, still roomy; ten give 90.
  const bool roomy = layout.panelSize >= 100;
  out += "<g class=\"proportions\" fill=\"none\"";
  attribute(out, "stroke", kProportionColour);
  attribute(out, "stroke-width", roomy ? 1.1 : 0.8);
  attribute(out, "stroke-dasharray", roomy ? "5 3" : "3 2");
  out += ">\n";
  const auto n = static_cast<int32_t>(classes.size());
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      // The height depends on the to-class alone, so all panels of a column show their line at the
      // same level.
      const double y = layout.yAt(row, set.classProportion(classes[column]));
      out += "<line class=\"proportion\"";
      attribute(out, "id", pairId("proportion", classes[row], classes[column]));
      attribute(out, "x1", layout.xAt(column, 0));
      attribute(out, "y1", y);
      // xMaximum maps to the right edge of the plotting area and 0 to the left one, so the line
      // spans it fully.
      attribute(out, "x2", layout.xAt(column, layout.xMaximum));
      attribute(out, "y2", y);
      out += "/>\n";
    }
  }
  out += "</g>\n";
}

// The points of a curve are the probabilities of one from-class and to-class pair in order of lag,
// joined in a single polyline.
void appendCurves(std::string& out, const FigureLayout& layout, const TransiogramSet& set,
                  const std::vector<int32_t>& classes) {
  const std::string markerReference = std::string("url(#") + kMarkerId + ")";
  // Marker properties are inherited, so the group gives them to every curve.
  out += "<g class=\"transiograms\" fill=\"none\" stroke-linejoin=\"round\"";
  attribute(out, "stroke", kCurveColour);
  attribute(out, "stroke-width", layout.curveWidth);
  // It takes three properties to mark all vertices: start covers the first, mid the inner ones and
  // end the last.
  attribute(out, "marker-start", markerReference);
  attribute(out, "marker-mid", markerReference);
  attribute(out, "marker-end", markerReference);
  out += ">\n";
  const auto n = static_cast<int32_t>(classes.size());
  for (int32_t row = 0; row < n; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      const int32_t fromClass = classes[row];
      const int32_t toClass = classes[column];
      out += "<polyline class=\"transiogram\"";
      attribute(out, "id", pairId("curve", fromClass, toClass));
      out += " points=\"";
      // The bound is inclusive because lag 0 is a point besides the counted lags: a lagCount of 20
      // gives 21 points.
      for (int32_t lag = 0; lag <= set.lagCount(); ++lag) {
        if (lag > 0) out += ' ';
        // layoutFigure takes the last lag centre as xMaximum when it is at least 1, so the last
        // point then falls on the right edge.
        appendNumber(out, layout.xAt(column, static_cast<double>(set.lagCentre(lag))));
        out += ',';
        appendNumber(out, layout.yAt(row, set.probability(fromClass, toClass, lag)));
      }
      out += "\"/>\n";
    }
  }
  out += "</g>\n";
}

// Ticks stand only along the outside of the matrix, below the bottom row and left of the first
// column; the panels between share them through their common scales.
void appendTicks(std::string& out, const FigureLayout& layout, int32_t n) {
  const double bottom = layout.matrixTop + layout.matrixExtent();
  out += "<g class=\"ticks\"";
  attribute(out, "font-size", layout.tickFontSize);
  attribute(out, "fill", kTickTextColour);
  attribute(out, "stroke-width", 0.8);
  out += ">\n";
  for (int32_t column = 0; column < n; ++column) {
    for (const AxisTick& tick : layout.xTicks) {
      const double x = layout.xAt(column, tick.value);
      out += "<g class=\"x-tick\"><line";
      attribute(out, "x1", x);
      attribute(out, "y1", bottom);
      attribute(out, "x2", x);
      attribute(out, "y2", bottom + layout.tickLength);
      attribute(out, "stroke", kTickTextColour);
      out += "/>";
      // A tick whose label had no room still gets its line.
      if (tick.labelled) {
        out += '\n';
        // The anchor comes from the layout, which right-aligns a label at the right end so that it
        // does not reach into the next panel.
        appendText(out, "", x, layout.xTickLabelBaseline, tick.anchor, tick.label);
      }
      out += "</g>\n";
    }
  }
  const double left = layout.matrixLeft;
  for (int32_t row = 0; row < n; ++row) {
    for (const AxisTick& tick : layout.yTicks) {
      const double y = layout.yAt(row, tick.value);
      out += "<g class=\"y-tick\"><line";
      attribute(out, "x1", left - layout.tickLength);
      attribute(out, "y1", y);
      attribute(out, "x2", left);
      attribute(out, "y2", y);
      attribute(out, "stroke", kTickTextColour);
      out += "/>";
      if (tick.labelled) {
        // The top label hangs below its tick and the bottom one stands above it, so the
        // labels of neighbouring rows keep apart.
        double baseline = y + layout.tickFontSize * 0.35;
        // With a font size of 10 and a tick at y = 100, the baseline is 103.5 for the middle
        // label, 107.5 for the top one and 99.5 for the bottom one.
        if (tick.value >= 1.0) baseline = y + layout.tickFontSize * 0.75;
        if (tick.value <= 0.0) baseline = y - layout.tickFontSize * 0.05;
        out += '\n';
        appendText(out, "", layout.yTickLabelRight, baseline, TextAnchor::end, tick.label);
      }
      out += "</g>\n";
    }
  }
  out += "</g>\n";
}

// Writes two groups: the class numbers above the columns and beside the rows, then the three axis
// titles, placed by the centre of the matrix.
void appendClassLabels(std::string& out, const FigureLayout& layout,
                       const std::vector<int32_t>& classes) {
  out += "<g class=\"class-labels\" font-weight=\"bold\"";
  attribute(out, "font-size", layout.classFontSize);
  attribute(out, "fill", kTextColour);
  out += ">\n";
  const auto n = static_cast<int32_t>(classes.size());
  for (int32_t index = 0; index < n; ++index) {
    const std::string label = std::to_string(classes[index]);
    appendText(out, "column-label", layout.panelLeft(index) + layout.panelSize / 2,
               layout.columnLabelBaseline, TextAnchor::middle, label);
    // The baseline lies 0.35 of the font size below the panel's centre, which puts the digits
    // about level with it.
    appendText(out, "row-label", layout.rowLabelRight,
               layout.panelTop(index) + layout.panelSize / 2 + layout.classFontSize * 0.35,
               TextAnchor::end, label);
  }
  out += "</g>\n";

  out += "<g class=\"axis-titles\"";
  attribute(out, "font-size", layout.classFontSize);
  attribute(out, "fill", kTextColour);
  out += ">\n";
  appendText(out, "to-axis-title", layout.matrixCentreX(), layout.toAxisTitleBaseline,
             TextAnchor::middle, "to-class j");
  // Once turned, the letters stand to the left of their baseline, so moving it right by 0.35 of
  // the font size centres them on fromAxisTitleX.
  const double x = layout.fromAxisTitleX + layout.classFontSize * 0.35;
  const double y = layout.matrixCentreY();
  out += "<text class=\"from-axis-title\"";
  attribute(out, "x", x);
  attribute(out, "y", y);
  // The turn is made about the text's own anchor point, which therefore stays in place; about the
  // origin it would carry the title above the top of the figure.
  std::string rotation = "rotate(-90 ";
  appendNumber(rotation, x);
  rotation += ' ';
  appendNumber(rotation, y);
  rotation += ')';
  attribute(out, "transform", rotation);
  out += " text-anchor=\"middle\">from-class i</text>\n";
  appendText(out, "lag-axis-title", layout.matrixCentreX(), layout.lagAxisTitleBaseline,
             TextAnchor::middle, "lag centre h (cell widths)");
  out += "</g>\n";
}

// The font size must equal the one layoutFigure uses for the legend, tickFontSize + 1, because the
// entry places were computed from text widths at that size.
void appendLegend(std::string& out, const FigureLayout& layout) {
  const double font = layout.tickFontSize + 1;
  const double sample = layout.legendSampleWidth;
  out += "<g class=\"legend\"";
  attribute(out, "font-size", font);
  attribute(out, "fill", kTextColour);
  out += ">\n";
  // The index picks the sample, so this order must match legendLabels in renderSvgFigure: curve,
  // proportion, auto-transiogram. The bound of 3 is the number of samples known here.
  for (size_t entry = 0; entry < layout.legendPlaces.size() && entry < 3; ++entry) {
    const LegendEntryPlace& place = layout.legendPlaces[entry];
    // The samples are centred on this line, about half the height of the letters above the
    // baseline.
    const double middle = place.baseline - font * 0.35;
    // The 6 is the gap that layoutFigure counts between sample and text when it breaks the legend
    // into rows.
    const double textX = place.left + sample + 6;
    if (entry == 0) {
      out += "<polyline fill=\"none\"";
      attribute(out, "stroke", kCurveColour);
      attribute(out, "stroke-width", layout.curveWidth);
      const std::string markerReference = std::string("url(#") + kMarkerId + ")";
      attribute(out, "marker-start", markerReference);
      attribute(out, "marker-mid", markerReference);
      attribute(out, "marker-end", markerReference);
      // A small bent line with three vertices, so that start, mid and end markers all show. With
      // left at 60 and a sample width of 26 they stand at x = 62, 73 and 84.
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
      attribute(out, "points", points);
      out += "/>\n<text";
      attribute(out, "x", textX);
      attribute(out, "y", place.baseline);
      out += ">transiogram p<tspan";
      attribute(out, "font-size", font * 0.75);
      // dy also shifts the text that follows, so the next tspan takes it back. With a font size of
      // 14 the subscript drops by 3.5 and "(h)" rises by 3.5 to the old baseline.
      attribute(out, "dy", font * 0.25);
      out += ">ij</tspan><tspan";
      attribute(out, "dy", -font * 0.25);
      out += ">(h)</tspan></text>\n";
    } else if (entry == 1) {
      out += "<line fill=\"none\"";
      attribute(out, "stroke", kProportionColour);
      attribute(out, "stroke-width", 1.1);
      attribute(out, "stroke-dasharray", "5 3");
      attribute(out, "x1", place.left);
      attribute(out, "y1", middle);
      attribute(out, "x2", place.left + sample);
      attribute(out, "y2", middle);
      out += "/>\n";
      appendText(out, "", textX, place.baseline, TextAnchor::start, kProportionLegend);
    } else {
      out += "<rect";
      // A square of side 1.1 times the font size, moved back by half its side so that its centre
      // is the middle of the sample.
      attribute(out, "x", place.left + sample / 2 - font * 0.55);
      attribute(out, "y", middle - font * 0.55);
      attribute(out, "width", font * 1.1);
      attribute(out, "height", font * 1.1);
      attribute(out, "fill", kAutoFill);
      attribute(out, "stroke", kAutoFrameColour);
      attribute(out, "stroke-width", layout.autoFrameWidth);
      out += "/>\n";
      appendText(out, "", textX, place.baseline, TextAnchor::start, kAutoLegend);
    }
  }
  out += "</g>\n";
}

}  // namespace

std::string renderSvgFigure(const TransiogramSet& set, const std::vector<int32_t>& classes) {
  // A copy, so that an empty list can be filled with the classes 1 to classCount; from here on
  // only drawn is used.
  std::vector<int32_t> drawn = classes;
  if (drawn.empty()) {
    for (int32_t k = 1; k <= set.classCount(); ++k) drawn.push_back(k);
  }
  // Runs before the layout and the lookups, since the class numbers are passed on to the set as
  // they are.
  checkClassesPresent(drawn, set.classCount());
  const auto n = static_cast<int32_t>(drawn.size());

  FigureText text;
  text.title = std::string(kTitle);
  text.subtitle = subtitleOf(set, drawn);
  // The layout needs the legend texts for their widths, as they decide where the legend breaks
  // into rows.
  text.legendLabels = {std::string(kCurveLegend), std::string(kProportionLegend),
                       std::string(kAutoLegend)};
  // Without lags beyond 0 this is 0, and layoutFigure then makes the axis 1 long, which avoids a
  // division by zero in xAt.
  const int64_t lastCentre = set.lagCount() > 0 ? set.lagCentre(set.lagCount()) : 0;
  const FigureLayout layout = layoutFigure(n, lastCentre, set.lagWidth(), text);

  std::string out;
  // An estimate that saves repeated growth; the string still grows if it falls short. For 7
  // classes and 20 lags it is 49 * (20 * 14 + 400) + 8192 = 41512 bytes. The factors are widened
  // first, so the product is not formed in 32-bit int.
  out.reserve(static_cast<size_t>(n) * static_cast<size_t>(n) *
                  (static_cast<size_t>(set.lagCount()) * 14 + 400) +
              8192);
  // The document title joins both title lines with a colon, while appendTitles draws them as
  // separate lines.
  appendHeader(out, layout, text.title + ": " + text.subtitle);
  appendTitles(out, layout, text.subtitle);
  appendPanels(out, layout, drawn);
  appendGrid(out, layout, n);
  appendProportions(out, layout, set, drawn);
  appendCurves(out, layout, set, drawn);
  appendTicks(out, layout, n);
  appendClassLabels(out, layout, drawn);
  appendLegend(out, layout);
  out += "</svg>\n";
  return out;
}

}  // namespace vesculan::plot
