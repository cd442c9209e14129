/*
 * Turns transition probabilities per class pair into one SVG string of heatmaps in a grid, with a
 * shared colour scale. drawLagMaps validates and picks the panels first, then chooses ticks, then
 * fixes every size in a MapLayout, and after that appends markup to a single string in painting
 * order. The order matters: the tick labels decide how wide the blocks are, and the drawing
 * helpers index the probabilities and dereference class lookups without checking again. Input that
 * cannot be drawn ends in a PlotError before any markup is made. Heatmap cells and the scale bar
 * take their colours from the same table of stops, so the two agree.
 */
#include "figure/lag_map_figure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "figure/figure_layout.hpp"
#include "figure/plot_error.hpp"
#include "figure/svg_elements.hpp"
#include "figure/xml_text.hpp"

namespace vesculan::plot {

namespace {

constexpr const char* kFrameColour = "#4a525b";
constexpr const char* kNoDataColour = "#c6c6c6";
constexpr const char* kCentreColour = "#ffffff";

constexpr double kOuterMargin = 16;
constexpr double kTitleFontSize = 18;
constexpr double kSubtitleFontSize = 13;
constexpr double kPanelTitleFontSize = 13;
constexpr double kTickFontSize = 11;
constexpr double kAxisTitleFontSize = 13;
constexpr double kTickLength = 4;
constexpr double kTargetSide = 240;  // the side of a heatmap, as near as whole cells allow
constexpr int32_t kMostColumns = 4;
constexpr double kScaleWidth = 16;

// A perceptually even scale from dark violet (0) through teal to yellow (1).
struct ScaleStop {
  double at;
  int red, green, blue;
};
// Stops must rise strictly in at, from 0 to 1: colourOnScale walks them in order and divides by
// the gap between neighbours. The gradient of the scale bar is built from the same table.
constexpr ScaleStop kScale[] = {
    {0.0, 0x44, 0x01, 0x54},   {0.125, 0x47, 0x2d, 0x7b}, {0.25, 0x3b, 0x52, 0x8b},
    {0.375, 0x2c, 0x72, 0x8e}, {0.5, 0x21, 0x91, 0x8c},   {0.625, 0x28, 0xae, 0x80},
    {0.75, 0x5e, 0xc9, 0x62},  {0.875, 0xad, 0xdc, 0x30}, {1.0, 0xfd, 0xe7, 0x25},
};
constexpr size_t kScaleStops = sizeof kScale / sizeof kScale[0];

// Each component must lie in 0 to 255, so that it fills two hex digits; the buffer holds exactly
// '#', six digits and the terminating null.
std::string hexColour(int red, int green, int blue) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
  return text;
}

// A class without a name is shown by its code.
std::string labelOf(const FigureClass& figureClass) {
  return figureClass.name.empty() ? std::to_string(figureClass.code) : figureClass.name;
}

// Returns a pointer into data.classes, or null when the code is not listed. If a code is listed
// twice, the first entry wins.
const FigureClass* findClass(const LagMapData& data, int32_t code) {
  for (const FigureClass& figureClass : data.classes) {
    if (figureClass.code == code) return &figureClass;
  }
  return nullptr;
}

// With no pairs given, takes each listed class's map to itself, in class order, and passes over
// classes that have none. With pairs given, keeps the caller's order and throws on the first pair
// without a map. The result is never empty, which layoutMaps needs for its division by the column
// count. The pointers refer into data.panels, so data must outlive them.
std::vector<const LagMapPanel*> choosePanels(const LagMapData& data,
                                             const std::vector<ClassPair>& pairs) {
  const size_t side = 2 * static_cast<size_t>(data.maxOffset) + 1;
  auto find = [&](const ClassPair& pair) -> const LagMapPanel* {
    for (const LagMapPanel& panel : data.panels) {
      if (panel.fromClass == pair.fromClass && panel.toClass == pair.toClass) return &panel;
    }
    return nullptr;
  };
  std::vector<const LagMapPanel*> chosen;
  if (pairs.empty()) {
    for (const FigureClass& figureClass : data.classes) {
      if (const LagMapPanel* panel = find({figureClass.code, figureClass.code})) {
        chosen.push_back(panel);
      }
    }
  } else {
    for (const ClassPair& pair : pairs) {
      const LagMapPanel* panel = find(pair);
      if (!panel) {
        throw PlotError("the lag maps hold no map from class " + std::to_string(pair.fromClass) +
                        " to class " + std::to_string(pair.toClass));
      }
      chosen.push_back(panel);
    }
  }
  if (chosen.empty()) throw PlotError("the lag maps hold none of the maps to draw");
  for (const LagMapPanel* panel : chosen) {
    // appendHeatmap indexes the values as a full square with no bounds check, so the count has to
    // match here: a largest offset of 10 needs 21 x 21 = 441 values.
    if (panel->probabilities.size() != side * side) {
      throw PlotError("the lag map from class " + std::to_string(panel->fromClass) +
                      " to class " + std::to_string(panel->toClass) + " holds " +
                      std::to_string(panel->probabilities.size()) + " values, not " +
                      std::to_string(side) + " x " + std::to_string(side));
    }
    // Both classes must be listed because appendHeatmap dereferences findClass for the panel
    // title.
    if (!findClass(data, panel->fromClass) || !findClass(data, panel->toClass)) {
      throw PlotError("the lag map from class " + std::to_string(panel->fromClass) +
                      " to class " + std::to_string(panel->toClass) +
                      " names a class the lag maps do not list");
    }
  }
  return chosen;
}

// The map units of one offset: the cell size when it is known, else one cell.
double unitsPerOffset(const LagMapData& data) {
  // A cell size of zero or below also counts as 1, which keeps the result positive; appendHeatmap
  // divides tick values by it.
  return data.cellSize && *data.cellSize > 0 ? *data.cellSize : 1.0;
}

// The tick values, in the axis's units: 0 and multiples of a round step out to the largest
// offset on both sides (whole cells when the axis counts cells).
struct OffsetTicks {
  double step = 1;
  std::vector<double> values;
};

OffsetTicks offsetTicks(const LagMapData& data) {
  const double units = unitsPerOffset(data);
  const double reach = data.maxOffset * units;
  OffsetTicks ticks;
  // A single cell has no reach to divide, and roundStepAtLeast needs a value above 0, so the one
  // tick at 0 is set directly.
  if (data.maxOffset == 0) {
    ticks.values = {0};
    return ticks;
  }
  // A step of at least reach / 2.5 leaves room for at most two ticks on each side of 0. With a
  // largest offset of 10 cells the step must be at least 4, so it becomes 5 and the ticks are -10,
  // -5, 0, 5 and 10.
  ticks.step = roundStepAtLeast(reach / 2.5);
  // Without a cell size the axis counts cells, and a fraction of a cell means nothing: a largest
  // offset of 1 would ask for a step of at least 0.4, and this raises it to 1.
  if (!data.cellSize) ticks.step = std::max(ticks.step, 1.0);
  // The small addition keeps the outermost tick when rounding leaves the quotient a hair below a
  // whole number.
  const auto count = static_cast<int64_t>(std::floor(reach / ticks.step + 1e-9));
  for (int64_t k = -count; k <= count; ++k) ticks.values.push_back(static_cast<double>(k) * ticks.step);
  return ticks;
}

// Sizes and places shared by all drawing helpers, in figure units. A block is one grid position:
// the north labels, the map, its title and east labels, and the gap to the next block. Maps fill
// the grid row by row, so with four columns index 5 falls in the second column of the second row.
struct MapLayout {
  double cellSize = 0;  // of one offset, in figure units
  double side = 0;
  int32_t columns = 1;
  // Includes the label width and a gap of 18 to the right, which the last column does not need.
  double blockWidth = 0;
  // Includes a gap of 22 at the bottom, taken off again wherever the lower edge of the grid is
  // computed.
  double blockHeight = 0;
  double gridLeft = 0;
  double gridTop = 0;
  // Room left of each map for its north tick labels; mapLeft adds it, so the map itself starts
  // after the labels.
  double yLabelWidth = 0;
  double width = 0;
  double height = 0;
  double scaleLeft = 0;

  double mapLeft(size_t index) const {
    return gridLeft + yLabelWidth + static_cast<double>(index % static_cast<size_t>(columns)) * blockWidth;
  }
  double mapTop(size_t index) const {
    return gridTop + kPanelTitleFontSize + 6 +
           static_cast<double>(index / static_cast<size_t>(columns)) * blockHeight;
  }
};

// Works from the inside out: cell, map, block, grid, then the whole figure. panelCount must be
// above 0, since the column count is taken from it and then divides.
MapLayout layoutMaps(const LagMapData& data, size_t panelCount, const OffsetTicks& ticks,
                     const std::string& title, const std::string& subtitle) {
  MapLayout layout;
  const double cells = 2.0 * data.maxOffset + 1;
  // Rounds the cell down to a quarter unit. A largest offset of 10 gives 240 / 21 = 11.43, hence
  // 11.25 and a map 236.25 wide. The limits win over the target side: a single cell is 30 wide,
  // and beyond 480 cells the cell stays at 0.5 and the map outgrows 240.
  layout.cellSize = std::clamp(std::floor(kTargetSide / cells * 4) / 4, 0.5, 30.0);
  layout.side = layout.cellSize * cells;
  layout.columns = static_cast<int32_t>(std::min<size_t>(panelCount, kMostColumns));
  size_t longestLabel = 1;
  for (const double tick : ticks.values) {
    // The ticks include the negative ones, so the minus sign is counted in the width.
    longestLabel = std::max(longestLabel, tickLabel(tick, ticks.step).size());
  }
  layout.yLabelWidth = estimatedTextWidth(longestLabel, kTickFontSize) + kTickLength + 6;
  layout.blockWidth = layout.side + layout.yLabelWidth + 18;
  layout.blockHeight = kPanelTitleFontSize + 6 + layout.side + kTickLength + kTickFontSize + 22;
  // Whole-number division rounded up: five panels in four columns give (5 + 3) / 4 = 2 rows.
  const auto rows = static_cast<double>((panelCount + layout.columns - 1) / layout.columns);
  layout.gridLeft = kOuterMargin + kAxisTitleFontSize * 1.6;
  layout.gridTop = kOuterMargin + kTitleFontSize + 6 + kSubtitleFontSize + 18;
  const double gridRight = layout.gridLeft + layout.columns * layout.blockWidth - 18 + 10;
  layout.scaleLeft = gridRight + 10;
  // The scale's labels, or the "no data" key beside its swatch, whichever reaches further.
  const double scaleRight =
      layout.scaleLeft + kScaleWidth +
      std::max(kTickLength + 3 + estimatedTextWidth(3, kTickFontSize),
               5 + estimatedTextWidth(8, kTickFontSize));
  // The figure titles are drawn in full, not shortened like the panel titles, so a long one widens
  // the figure instead.
  const double titleWidth = std::max(estimatedTextWidth(characterCount(title), kTitleFontSize),
                                     estimatedTextWidth(characterCount(subtitle), kSubtitleFontSize));
  layout.width = std::ceil(std::max(scaleRight + kOuterMargin, titleWidth + 2 * kOuterMargin));
  const double gridBottom = layout.gridTop + rows * layout.blockHeight - 22;
  // The 220 is the bar height that appendColourScale uses and must change with it. The 40 covers
  // the no-data key below, which ends 14 + 16 = 30 under the bar. With a single row of small maps
  // this can decide the figure's height.
  const double scaleBottom = layout.gridTop + kPanelTitleFontSize + 6 + 220 + 40;
  layout.height = std::ceil(std::max(gridBottom + kAxisTitleFontSize + 14, scaleBottom) + kOuterMargin);
  return layout;
}

// Appends one map as a group: title, cells, centre ring, frame, ticks. SVG paints in document
// order, so the ring and frame must follow the cells or be covered by them. Relies on choosePanels
// having checked the value count and both classes.
void appendHeatmap(std::string& out, const MapLayout& layout, const LagMapData& data,
                   const LagMapPanel& panel, size_t index, const OffsetTicks& ticks) {
  const int32_t m = data.maxOffset;
  const auto side = static_cast<size_t>(2 * m + 1);
  const double left = layout.mapLeft(index);
  const double top = layout.mapTop(index);
  const std::string pair = std::to_string(panel.fromClass) + "-" + std::to_string(panel.toClass);
  out += "<g class=\"lag-map\"";
  appendAttribute(out, "id", "lag-map-" + pair);
  out += ">\n";

  const std::string title = "p(" + labelOf(*findClass(data, panel.fromClass)) + ", " +
                            labelOf(*findClass(data, panel.toClass)) + ")";
  // Reckons 0.6 of the font size, 7.8 units, per character, over the map's width plus most of the
  // label space; at least four characters are allowed however small the map is.
  const auto titleCharacters =
      static_cast<size_t>(std::max(4.0, (layout.side + layout.yLabelWidth * 0.8) /
                                            (kPanelTitleFontSize * 0.6)));
  out += "<text class=\"panel-title\"";
  appendAttribute(out, "x", left + layout.side / 2);
  appendAttribute(out, "y", top - 6);
  appendAttribute(out, "font-size", kPanelTitleFontSize);
  out += " font-weight=\"bold\" text-anchor=\"middle\"";
  appendAttribute(out, "fill", kTextColour);
  out += '>';
  appendEscaped(out, shortened(title, titleCharacters));
  out += "</text>\n";

  // The cells, row by row from the north; a run of equal colour within a row is one rect.
  // Offset (0, 0) holds no pair: it is drawn as what it is, the cell itself (1 from a class
  // to itself, 0 to any other).
  const size_t centre = static_cast<size_t>(m) * side + static_cast<size_t>(m);
  const double identity = panel.fromClass == panel.toClass ? 1.0 : 0.0;
  auto colourAt = [&](size_t at) {
    const std::optional<double> value = panel.probabilities[at];
    // A value stored for the centre is drawn as it stands; the identity value is used there just
    // when none is stored.
    return colourOnScale(at == centre && !value ? std::optional<double>(identity) : value);
  };
  // Crisp edges keep smoothing from showing as faint seams between touching rects.
  out += "<g shape-rendering=\"crispEdges\">\n";
  for (size_t row = 0; row < side; ++row) {
    size_t start = 0;
    while (start < side) {
      // Runs are compared by final colour, not by probability, so values that round to the same
      // hundredth merge, as do neighbouring cells without data. A run stops at the end of its row.
      const std::string colour = colourAt(row * side + start);
      size_t end = start + 1;
      while (end < side && colourAt(row * side + end) == colour) ++end;
      out += "<rect class=\"lag-cell\"";
      appendAttribute(out, "x", left + static_cast<double>(start) * layout.cellSize);
      appendAttribute(out, "y", top + static_cast<double>(row) * layout.cellSize);
      appendAttribute(out, "width", static_cast<double>(end - start) * layout.cellSize);
      appendAttribute(out, "height", layout.cellSize);
      appendAttribute(out, "fill", colour);
      out += "/>\n";
      start = end;
    }
  }
  out += "</g>\n";

  // Offset (0, 0): a thin ring around the centre cell.
  out += "<rect class=\"centre\" fill=\"none\"";
  appendAttribute(out, "x", left + m * layout.cellSize);
  appendAttribute(out, "y", top + m * layout.cellSize);
  appendAttribute(out, "width", layout.cellSize);
  appendAttribute(out, "height", layout.cellSize);
  appendAttribute(out, "stroke", kCentreColour);
  // Scales with the cell, within limits: 1.35 for a cell of 11.25, 0.5 for very small cells and
  // 1.5 from 12.5 upward.
  appendAttribute(out, "stroke-width", std::clamp(layout.cellSize * 0.12, 0.5, 1.5));
  out += "/>\n<rect class=\"lag-map-frame\" fill=\"none\"";
  appendAttribute(out, "x", left);
  appendAttribute(out, "y", top);
  appendAttribute(out, "width", layout.side);
  appendAttribute(out, "height", layout.side);
  appendAttribute(out, "stroke", kFrameColour);
  out += " stroke-width=\"0.8\"/>\n";

  // Ticks at offset centres: east to the right, north up.
  const double units = unitsPerOffset(data);
  out += "<g class=\"ticks\"";
  appendAttribute(out, "font-size", kTickFontSize);
  appendAttribute(out, "fill", kTickTextColour);
  out += " stroke-width=\"0.8\">\n";
  for (const double tick : ticks.values) {
    const std::string label = tickLabel(tick, ticks.step);
    // Dividing by units turns the tick back into cells, m shifts it so that the westmost cell is
    // 0, and 0.5 moves it from the cell's edge to its centre. With m = 10, cells of 11.25 and a
    // tick of 5 cells, x is 15.5 * 11.25 = 174.375 from the left.
    const double x = left + (tick / units + m + 0.5) * layout.cellSize;
    const double bottom = top + layout.side;
    out += "<g class=\"x-tick\"><line";
    appendAttribute(out, "x1", x);
    appendAttribute(out, "y1", bottom);
    appendAttribute(out, "x2", x);
    appendAttribute(out, "y2", bottom + kTickLength);
    appendAttribute(out, "stroke", kTickTextColour);
    out += "/>\n";
    appendText(out, "", x, bottom + kTickLength + kTickFontSize, TextAnchor::middle, label);
    out += "</g>\n";
    // A northward offset is a negative dr.
    const double y = top + (-tick / units + m + 0.5) * layout.cellSize;
    out += "<g class=\"y-tick\"><line";
    appendAttribute(out, "x1", left - kTickLength);
    appendAttribute(out, "y1", y);
    appendAttribute(out, "x2", left);
    appendAttribute(out, "y2", y);
    appendAttribute(out, "stroke", kTickTextColour);
    out += "/>\n";
    // The baseline is lowered by about a third of the font size so that the digits sit centred on
    // the tick line.
    appendText(out, "", left - kTickLength - 2, y + kTickFontSize * 0.35, TextAnchor::end,
               label);
    out += "</g>\n";
  }
  out += "</g>\n</g>\n";
}

// Draws the one bar, its ticks and the no-data key for the whole figure, level with the top of the
// first row of maps. The gradient runs from y1 = 1 to y2 = 0, which puts probability 0 at the
// bottom, and the tick positions count from the bottom to match.
void appendColourScale(std::string& out, const MapLayout& layout) {
  const double top = layout.gridTop + kPanelTitleFontSize + 6;
  // layoutMaps reserves the same 220 when it works out the figure's height.
  const double height = 220;
  const double left = layout.scaleLeft;
  out += "<defs><linearGradient id=\"probability-scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">";
  for (const ScaleStop& stop : kScale) {
    out += "<stop";
    appendAttribute(out, "offset", stop.at);
    appendAttribute(out, "stop-color", hexColour(stop.red, stop.green, stop.blue));
    out += "/>";
  }
  out += "</linearGradient></defs>\n<g class=\"colour-scale\"";
  appendAttribute(out, "font-size", kTickFontSize);
  appendAttribute(out, "fill", kTickTextColour);
  out += ">\n";
  appendText(out, "scale-title", left, top - 8, TextAnchor::start, "p(i, j)");
  out += "<rect class=\"scale-bar\"";
  appendAttribute(out, "x", left);
  appendAttribute(out, "y", top);
  appendAttribute(out, "width", kScaleWidth);
  appendAttribute(out, "height", height);
  out += " fill=\"url(#probability-scale)\"";
  appendAttribute(out, "stroke", kFrameColour);
  out += " stroke-width=\"0.8\"/>\n";
  for (int k = 0; k <= 5; ++k) {
    const double value = k * 0.2;
    // A probability of 0.6 lies 220 * 0.4 = 88 below the top of the bar.
    const double y = top + height * (1 - value);
    out += "<g class=\"scale-tick\"><line";
    appendAttribute(out, "x1", left + kScaleWidth);
    appendAttribute(out, "y1", y);
    appendAttribute(out, "x2", left + kScaleWidth + kTickLength);
    appendAttribute(out, "y2", y);
    appendAttribute(out, "stroke", kTickTextColour);
    out += "/>\n";
    appendText(out, "", left + kScaleWidth + kTickLength + 3, y + kTickFontSize * 0.35,
               TextAnchor::start, tickLabel(value, 0.2));
    out += "</g>\n";
  }
  out += "</g>\n<g class=\"no-data-key\"";
  appendAttribute(out, "font-size", kTickFontSize);
  appendAttribute(out, "fill", kTickTextColour);
  out += ">\n<rect";
  appendAttribute(out, "x", left);
  appendAttribute(out, "y", top + height + 14);
  appendAttribute(out, "width", kScaleWidth);
  appendAttribute(out, "height", kScaleWidth);
  // The same colour that colourOnScale returns for a missing value.
  appendAttribute(out, "fill", kNoDataColour);
  appendAttribute(out, "stroke", kFrameColour);
  out += " stroke-width=\"0.8\"/>\n";
  appendText(out, "", left + kScaleWidth + 5, top + height + 14 + kScaleWidth * 0.75,
             TextAnchor::start, "no data");
  out += "</g>\n";
}

}  // namespace

// Finds the two stops around the value and mixes them component by component. For 0.3 they are
// 0.25 and 0.375, so t = 0.05 / 0.125 = 0.4, and red goes from 59 towards 44 to give 53.
std::string colourOnScale(std::optional<double> probability) {
  // NaN and infinities count as no data and must be caught before the clamp, which would turn an
  // infinity into an end of the scale. Finite values outside 0 to 1 are clamped.
  if (!probability || !std::isfinite(*probability)) return kNoDataColour;
  // A hundred steps: finer differences do not show, and runs of cells merge.
  const double value = std::round(std::clamp(*probability, 0.0, 1.0) * 100) / 100;
  // Starting at 1 and stopping at the last stop keeps both upper - 1 and upper inside the table,
  // also for exactly 0 and 1.
  size_t upper = 1;
  while (upper + 1 < kScaleStops && kScale[upper].at < value) ++upper;
  const ScaleStop& a = kScale[upper - 1];
  const ScaleStop& b = kScale[upper];
  const double t = std::clamp((value - a.at) / (b.at - a.at), 0.0, 1.0);
  auto mix = [&](int from, int to) {
    return static_cast<int>(std::lround(from + (to - from) * t));
  };
  return hexColour(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
}

// Returns the complete document. An empty pairs list means the map of each class to itself.
std::string drawLagMaps(const LagMapData& data, const std::vector<ClassPair>& pairs) {
  // Must come first: choosePanels converts the offset to an unsigned size, where a negative number
  // would become a huge one.
  if (data.maxOffset < 0) throw PlotError("the lag maps have a negative largest offset");
  const std::vector<const LagMapPanel*> panels = choosePanels(data, pairs);
  const OffsetTicks ticks = offsetTicks(data);
  const std::string title = data.title.empty() ? "Lag maps of transition probabilities" : data.title;
  std::string subtitle = data.subtitle;
  if (subtitle.empty()) {
    subtitle = "offsets up to " + std::to_string(data.maxOffset) + " cells each way, north up";
  }
  // Needs the final title and subtitle, defaults included, because their widths can set the
  // figure's width.
  const MapLayout layout = layoutMaps(data, panels.size(), ticks, title, subtitle);

  std::string out;
  appendSvgStart(out, layout.width, layout.height, title + ": " + subtitle,
                 "One heatmap per class pair: the transition probability p(i, j) from a cell of "
                 "class i to the cell at each offset, east to the right and north up, offset "
                 "(0, 0) at the centre (ringed, 1 from a class to itself and 0 to another). "
                 "Grey cells have no pairs.");
  // Painted first so that everything else lies on top of it.
  out += "<rect class=\"background\" x=\"0\" y=\"0\"";
  appendAttribute(out, "width", layout.width);
  appendAttribute(out, "height", layout.height);
  appendAttribute(out, "fill", kBackground);
  out += "/>\n<g class=\"titles\"";
  appendAttribute(out, "fill", kTextColour);
  out += ">\n<text class=\"title\"";
  appendAttribute(out, "x", layout.width / 2);
  appendAttribute(out, "y", kOuterMargin + kTitleFontSize);
  appendAttribute(out, "font-size", kTitleFontSize);
  out += " font-weight=\"bold\" text-anchor=\"middle\">";
  appendEscaped(out, title);
  out += "</text>\n<text class=\"subtitle\"";
  appendAttribute(out, "x", layout.width / 2);
  appendAttribute(out, "y", kOuterMargin + kTitleFontSize + 6 + kSubtitleFontSize);
  appendAttribute(out, "font-size", kSubtitleFontSize);
  out += " text-anchor=\"middle\">";
  appendEscaped(out, subtitle);
  out += "</text>\n</g>\n";

  for (size_t index = 0; index < panels.size(); ++index) {
    appendHeatmap(out, layout, data, *panels[index], index, ticks);
  }

  // Follows the tick values: cells when no cell size is given, otherwise the data's unit, or plain
  // map units when that has no name.
  const std::string unit =
      data.cellSize ? (data.unit.empty() ? "map units" : unitSymbol(data.unit)) : "cells";
  // Rows and lower edge repeat the arithmetic of layoutMaps, with its gap of 22; a change there
  // must be made here too, or the east title drifts from the space kept for it.
  const auto rows = static_cast<double>((panels.size() + layout.columns - 1) / layout.columns);
  const double gridBottom = layout.gridTop + rows * layout.blockHeight - 22;
  // The middle between the left edge of the first map and the right edge of the last column,
  // leaving out the first label space and the trailing gap of 18.
  const double gridCentreX =
      layout.gridLeft + layout.yLabelWidth + (layout.columns * layout.blockWidth - 18 - layout.yLabelWidth) / 2;
  out += "<g class=\"axis-titles\"";
  appendAttribute(out, "font-size", kAxisTitleFontSize);
  appendAttribute(out, "fill", kTextColour);
  out += ">\n";
  appendText(out, "east-axis-title", gridCentreX, gridBottom + kAxisTitleFontSize + 6,
             TextAnchor::middle, "offset east (" + unit + ")");
  const double x = kOuterMargin + kAxisTitleFontSize;
  const double y = layout.gridTop + (rows * layout.blockHeight) / 2;
  appendVerticalText(out, "north-axis-title", x, y, "offset north (" + unit + ")");
  out += "</g>\n";
  appendColourScale(out, layout);
  out += "</svg>\n";
  return out;
}

}  // namespace vesculan::plot
