#include "plot/figure_layout.hpp"

#include <algorithm>
#include <cmath>

namespace vesculan::plot {

namespace {

constexpr double kOuterMargin = 16;
constexpr double kLegendGap = 22;  // between legend entries
constexpr double kLegendTextGap = 6;

int digitCount(int64_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// Ticks at 0 and at multiples of the smallest round step (1, 2 or 5 times a power of ten)
// whose labels stand apart at pixelsPerUnit. The label of a tick at the right end is
// right-aligned to it, so it does not reach into the next panel; any other label that would
// stick out past the panel frame is left off.
std::vector<AxisTick> lagTicks(int64_t maximum, double pixelsPerUnit, double tickFontSize,
                               double overhang) {
  const double labelWidth =
      estimatedTextWidth(static_cast<size_t>(digitCount(maximum)), tickFontSize);
  const double spacing = labelWidth + tickFontSize * 0.8;
  int64_t step = 1;
  for (int64_t scale = 1;; scale *= 10) {
    int64_t found = 0;
    for (const int64_t mantissa : {1, 2, 5}) {
      if (static_cast<double>(mantissa * scale) * pixelsPerUnit >= spacing) {
        found = mantissa * scale;
        break;
      }
    }
    if (found != 0 || scale > maximum) {
      step = found != 0 ? found : scale;
      break;
    }
  }
  std::vector<AxisTick> ticks;
  for (int64_t value = 0; value <= maximum; value += step) {
    AxisTick tick{static_cast<double>(value), true, std::to_string(value), TextAnchor::middle};
    const double position = static_cast<double>(value) * pixelsPerUnit;
    const double plotWidth = static_cast<double>(maximum) * pixelsPerUnit;
    const double halfWidth = estimatedTextWidth(tick.label.size(), tickFontSize) / 2;
    if (value == 0) {
      // One character: centred, it still keeps clear of the panel to the left.
      tick.anchor = TextAnchor::middle;
    } else if (value == maximum) {
      tick.anchor = TextAnchor::end;
    } else if (position + halfWidth > plotWidth + overhang) {
      tick.labelled = false;
    }
    ticks.push_back(tick);
  }

  // The last centre gets a labelled tick of its own at the right end where its label fits
  // beside the others, and always when the step left 0 as the only label; labels it would
  // run into then give way.
  if (ticks.back().value != static_cast<double>(maximum)) {
    const double plotWidth = static_cast<double>(maximum) * pixelsPerUnit;
    AxisTick end{static_cast<double>(maximum), true, std::to_string(maximum), TextAnchor::end};
    const double endLeft = plotWidth - estimatedTextWidth(end.label.size(), tickFontSize);
    const double gap = tickFontSize * 0.8;
    auto rightEdge = [&](const AxisTick& tick) {
      return tick.value * pixelsPerUnit +
             estimatedTextWidth(tick.label.size(), tickFontSize) / 2;
    };
    int labelled = 0;
    bool fits = true;
    for (const AxisTick& tick : ticks) {
      if (!tick.labelled) continue;
      ++labelled;
      if (rightEdge(tick) > endLeft - gap) fits = false;
    }
    if (fits || labelled < 2) {
      for (AxisTick& tick : ticks) {
        if (tick.value > 0 && rightEdge(tick) > endLeft - gap) tick.labelled = false;
      }
      ticks.push_back(end);
    }
  }
  return ticks;
}

}  // namespace

double estimatedTextWidth(size_t characters, double fontSize) {
  return static_cast<double>(characters) * fontSize * 0.6;
}

double FigureLayout::matrixExtent() const {
  return panelsPerSide * panelSize + (panelsPerSide - 1) * panelGap;
}

double FigureLayout::panelLeft(int32_t column) const {
  return matrixLeft + column * (panelSize + panelGap);
}

double FigureLayout::panelTop(int32_t row) const {
  return matrixTop + row * (panelSize + panelGap);
}

double FigureLayout::xAt(int32_t column, double lagCentre) const {
  return plotLeft(column) + plotWidth() * lagCentre / xMaximum;
}

double FigureLayout::yAt(int32_t row, double probability) const {
  return plotTop(row) + plotHeight() * (1.0 - probability);
}

FigureLayout layoutFigure(int32_t panelsPerSide, int64_t lastLagCentre, int32_t lagWidth,
                          const FigureText& text) {
  FigureLayout layout;
  const int32_t n = std::max(panelsPerSide, 1);
  layout.panelsPerSide = n;
  layout.panelSize = std::round(std::clamp(900.0 / n, 60.0, 200.0));
  const bool roomy = layout.panelSize >= 100;
  layout.panelGap = std::round(std::max(4.0, layout.panelSize * 0.07));
  layout.plotPadding = roomy ? 6 : 4;
  layout.tickFontSize = std::round(std::clamp(layout.panelSize * 0.15, 10.0, 13.0));
  layout.classFontSize = layout.tickFontSize + 2;
  layout.titleFontSize = 18;
  layout.subtitleFontSize = 13;
  layout.tickLength = 4;
  layout.frameWidth = roomy ? 0.8 : 0.6;
  layout.autoFrameWidth = roomy ? 1.6 : 1.2;
  layout.curveWidth = roomy ? 1.3 : 0.9;

  // The lag axis runs from 0 to the last lag centre, so the curves use the whole width.
  const int64_t lagAxisMaximum = std::max<int64_t>(lastLagCentre, 1);
  layout.xMaximum = static_cast<double>(lagAxisMaximum);
  layout.xTicks = lagTicks(lagAxisMaximum, layout.plotWidth() / layout.xMaximum,
                           layout.tickFontSize, layout.plotPadding);

  // The probability axis: 0, 0.5 and 1; the middle label only where it has room.
  const double plotHeight = layout.panelSize - 2 * layout.plotPadding;
  const bool middleLabelled = plotHeight >= 4 * layout.tickFontSize;
  layout.yTicks = {{0.0, true, "0", TextAnchor::end},
                   {0.5, middleLabelled, "0.5", TextAnchor::end},
                   {1.0, true, "1", TextAnchor::end}};

  // Markers as large as the spacing of the lags allows, within limits.
  const double lagSpacing = (layout.panelSize - 2 * layout.plotPadding) *
                            std::max(lagWidth, 1) / layout.xMaximum;
  layout.markerRadius = std::clamp(lagSpacing * 0.3, 0.7, roomy ? 2.4 : 1.6);

  // Left: the rotated "from-class" title, the row labels, the probability tick labels.
  const double fromTitleWidth = layout.classFontSize * 1.4;
  const double rowLabelWidth = estimatedTextWidth(2, layout.classFontSize) + 8;
  const double yLabelWidth = estimatedTextWidth(3, layout.tickFontSize) + 4;
  layout.fromAxisTitleX = kOuterMargin + layout.classFontSize * 0.7;
  layout.rowLabelRight = kOuterMargin + fromTitleWidth + rowLabelWidth - 4;
  layout.yTickLabelRight = layout.rowLabelRight + 4 + yLabelWidth;
  layout.matrixLeft = std::round(layout.yTickLabelRight + 2 + layout.tickLength);

  // Top: the two title lines, the "to-class" title, the column labels.
  layout.titleBaseline = kOuterMargin + layout.titleFontSize;
  layout.subtitleBaseline = layout.titleBaseline + 6 + layout.subtitleFontSize;
  layout.toAxisTitleBaseline = layout.subtitleBaseline + 14 + layout.classFontSize;
  layout.columnLabelBaseline = layout.toAxisTitleBaseline + 6 + layout.classFontSize;
  layout.matrixTop = std::round(layout.columnLabelBaseline + 8);

  // Width: the matrix, or the title lines when they are wider.
  const double matrixRight = layout.matrixLeft + layout.matrixExtent();
  const double titleWidth =
      std::max(estimatedTextWidth(text.title.size(), layout.titleFontSize),
               estimatedTextWidth(text.subtitle.size(), layout.subtitleFontSize));
  layout.width = std::ceil(std::max(matrixRight + kOuterMargin, titleWidth + 2 * kOuterMargin));
  layout.titleX = std::clamp(layout.matrixCentreX(), kOuterMargin + titleWidth / 2,
                             layout.width - kOuterMargin - titleWidth / 2);

  // Bottom: lag tick labels, the lag axis title, the legend in as many rows as it needs.
  const double matrixBottom = layout.matrixTop + layout.matrixExtent();
  layout.xTickLabelBaseline = matrixBottom + layout.tickLength + 3 + layout.tickFontSize;
  layout.lagAxisTitleBaseline = layout.xTickLabelBaseline + 10 + layout.classFontSize;
  layout.legendSampleWidth = 26;
  const double legendFont = layout.tickFontSize + 1;
  const double legendLeft = layout.matrixLeft;
  const double legendRight = layout.width - kOuterMargin;
  double baseline = layout.lagAxisTitleBaseline + 14 + legendFont;
  double left = legendLeft;
  for (const std::string& label : text.legendLabels) {
    const double entryWidth = layout.legendSampleWidth + kLegendTextGap +
                              estimatedTextWidth(label.size(), legendFont);
    if (left > legendLeft && left + entryWidth > legendRight) {
      left = legendLeft;
      baseline += legendFont + 8;
    }
    layout.legendPlaces.push_back({left, baseline});
    left += entryWidth + kLegendGap;
  }
  layout.height = std::ceil(baseline + legendFont * 0.4 + kOuterMargin);
  return layout;
}

}  // namespace vesculan::plot
