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

#include "vesculan/figure.hpp"

namespace vesculan::plot {

enum class TextAnchor { start, middle, end };

// The probability axis (vesculan/figure.hpp).
using vesculan::ProbabilityRange;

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
  std::string title;          // first title line
  std::string subtitle;       // second title line: classes, tolerance width, lags
  std::string distanceTitle;  // below the distance axis
  std::vector<std::string> legendLabels;
};

struct FigureLayoutRequest {
  int32_t panelsPerSide = 1;
  double distanceMaximum = 1;      // the distance at the right edge of every plotting area
  double smallestDistanceStep = 0; // ticks never closer than this (1 for whole cell widths)
  double pointSpacing = 1;         // the distance between neighbouring lags
  ProbabilityRange range = ProbabilityRange::unit;
  std::vector<double> columnPeaks; // column range: the largest cross value in each column
  size_t rowLabelCharacters = 2;   // the longest row label
  FigureText text;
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

  double xMaximum = 1;  // the distance at the right edge of every plotting area
  std::vector<AxisTick> xTicks;
  ProbabilityRange range = ProbabilityRange::unit;
  std::vector<double> yMaximum;               // per column: the top of its cross panels' axis
  std::vector<std::vector<AxisTick>> yTicks;  // per column, for its cross panels
  std::vector<AxisTick> unitTicks;            // 0 to 1
  size_t columnLabelCharacters = 0;           // what fits above a panel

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
  // Whether every panel carries its probability labels (column range), not the first
  // column only.
  bool labelsEveryPanel() const { return range == ProbabilityRange::column; }
  // The top of the probability axis of a panel, and its ticks.
  double yTop(int32_t row, int32_t column) const;
  const std::vector<AxisTick>& yTicksOf(int32_t row, int32_t column) const;
  // The right end of the probability labels beside the panels of a column.
  double yTickLabelRight(int32_t column) const;
  // The point of a distance and of a probability in a panel.
  double xAt(int32_t column, double distance) const;
  double yAt(int32_t row, int32_t column, double probability) const;
};

// A rough width of text in a sans-serif face at fontSize; enough to keep labels apart.
double estimatedTextWidth(size_t characters, double fontSize);

// The round step (1, 2 or 5 times a power of ten) that is at least `least` (> 0).
double roundStepAtLeast(double least);

// A tick value as its label shows it, with the decimals the step needs ("0.05", "200", "1.5").
std::string tickLabel(double value, double step);

// The top of a column's probability axis whose largest value is peak: a round number just
// above it, at most 1.
double columnTop(double peak);

FigureLayout layoutFigure(const FigureLayoutRequest& request);

}  // namespace vesculan::plot
