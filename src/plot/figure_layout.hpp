#pragma once
// The geometry of a transiogram figure: panel sizes and places, axis ranges and ticks,
// text sizes and the places of titles, labels and legend. Pure arithmetic on a few
// numbers; it knows nothing of SVG.
//
// Units are those of the figure's viewBox: one unit is one pixel at the figure's natural
// size. Panels shrink as classes are added, down to a size at which the tick labels and
// markers stay readable; beyond that the figure grows instead (35 classes give a figure of
// about 2300 units square).

#include <cstdint>
#include <string>
#include <vector>

namespace vesculan::plot {

enum class TextAnchor { start, middle, end };

struct AxisTick {
  double value;
  bool labelled;
  std::string label;
  TextAnchor anchor;  // x ticks: a label at the right end is pulled inside its panel
};

struct LegendEntryPlace {
  double left;  // of the entry's sample
  double baseline;
};

struct FigureText {
  std::string title;     // first title line
  std::string subtitle;  // second title line: classes, tolerance width, lags
  std::vector<std::string> legendLabels;
};

struct FigureLayout {
  int32_t panelsPerSide = 0;
  double panelSize = 0;
  double panelGap = 0;
  double plotPadding = 0;  // from the panel frame to the plotting area
  double matrixLeft = 0;
  double matrixTop = 0;
  double width = 0;
  double height = 0;

  double tickFontSize = 0;
  double classFontSize = 0;
  double titleFontSize = 0;
  double subtitleFontSize = 0;
  double tickLength = 0;

  double xMaximum = 1;  // the lag centre at the right edge of every plotting area
  std::vector<AxisTick> xTicks;
  std::vector<AxisTick> yTicks;

  double markerRadius = 0;
  double curveWidth = 0;
  double frameWidth = 0;
  double autoFrameWidth = 0;

  double titleX = 0;
  double titleBaseline = 0;
  double subtitleBaseline = 0;
  double toAxisTitleBaseline = 0;
  double columnLabelBaseline = 0;
  double fromAxisTitleX = 0;  // centre of the rotated title
  double rowLabelRight = 0;
  double yTickLabelRight = 0;
  double xTickLabelBaseline = 0;
  double lagAxisTitleBaseline = 0;
  double legendSampleWidth = 0;
  std::vector<LegendEntryPlace> legendPlaces;

  double matrixExtent() const;
  double matrixCentreX() const { return matrixLeft + matrixExtent() / 2; }
  double matrixCentreY() const { return matrixTop + matrixExtent() / 2; }
  double panelLeft(int32_t column) const;  // columns and rows counted from 0
  double panelTop(int32_t row) const;
  double plotLeft(int32_t column) const { return panelLeft(column) + plotPadding; }
  double plotTop(int32_t row) const { return panelTop(row) + plotPadding; }
  double plotWidth() const { return panelSize - 2 * plotPadding; }
  double plotHeight() const { return panelSize - 2 * plotPadding; }
  // The point of a lag centre (in cell widths) and of a probability in a panel.
  double xAt(int32_t column, double lagCentre) const;
  double yAt(int32_t row, double probability) const;
};

// A rough width of text in a sans-serif face at fontSize; enough to keep labels apart.
double estimatedTextWidth(size_t characters, double fontSize);

// The layout of a figure with panelsPerSide panels across and down, lags whose last centre
// is lastLagCentre (0 when only lag 0 is there) at lagWidth cell widths apart.
FigureLayout layoutFigure(int32_t panelsPerSide, int64_t lastLagCentre, int32_t lagWidth,
                          const FigureText& text);

}  // namespace vesculan::plot
