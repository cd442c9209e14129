#include "figure/figure_layout.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vesculan::plot {

namespace {

constexpr double kOuterMargin = 16;
constexpr double kLegendGap = 22;  // between legend entries
constexpr double kLegendTextGap = 6;
constexpr int kTargetTickCount = 5;  // about this many ticks on an axis
constexpr size_t kLongestRowLabel = 24;

double labelWidth(const AxisTick& tick, double fontSize) {
  return estimatedTextWidth(tick.label.size(), fontSize);
}

// Figures are wider than the average letter the estimate assumes.
double numberWidth(const AxisTick& tick, double fontSize) {
  return static_cast<double>(tick.label.size()) * fontSize * 0.64;
}

// Ticks at 0 and at multiples of a round step: about kTargetTickCount of them, fewer where
// their labels would run together. A label that would stick out past the panel frame at
// the right end is right-aligned to its tick, or left off when it then meets its neighbour.
std::vector<AxisTick> distanceTicks(double maximum, double smallestStep, double pixelsPerUnit,
                                    double fontSize, double overhang) {
  const double gap = fontSize * 0.4;
  // The round step whose number of intervals comes closest to kTargetTickCount.
  double step = roundStepAtLeast(maximum / (2.5 * kTargetTickCount));
  for (double candidate = step; candidate <= maximum * 1.000001;
       candidate = roundStepAtLeast(candidate * 1.01)) {
    if (std::fabs(maximum / candidate - kTargetTickCount) <
        std::fabs(maximum / step - kTargetTickCount)) {
      step = candidate;
    }
  }
  if (smallestStep > 0) step = std::max(step, roundStepAtLeast(smallestStep));
  auto ticksWith = [&](double tickStep) {
    std::vector<AxisTick> ticks;
    const auto count = static_cast<int64_t>(std::floor(maximum / tickStep + 1e-9));
    for (int64_t k = 0; k <= count; ++k) {
      const double value = static_cast<double>(k) * tickStep;
      ticks.push_back({value, true, tickLabel(value, tickStep), TextAnchor::middle});
    }
    return ticks;
  };
  auto widest = [&](const std::vector<AxisTick>& ticks) {
    double width = 0;
    for (const AxisTick& tick : ticks) width = std::max(width, numberWidth(tick, fontSize));
    return width;
  };
  std::vector<AxisTick> ticks = ticksWith(step);
  // Where the labels of every tick would run together, every other tick is labelled; where
  // even those would, the step grows, as long as it leaves a tick beside 0.
  int64_t labelEvery = 1;
  auto labelsFit = [&](double labelStep) {
    return labelStep * pixelsPerUnit >= widest(ticks) + gap;
  };
  while (!labelsFit(step)) {
    if (labelsFit(2 * step) && 2 * step <= maximum * 1.000001) {
      labelEvery = 2;
      break;
    }
    const double next = roundStepAtLeast(step * 1.01);
    if (next > maximum * 1.000001) break;
    step = next;
    ticks = ticksWith(step);
  }
  for (size_t k = 0; k < ticks.size(); ++k) {
    ticks[k].labelled = static_cast<int64_t>(k) % labelEvery == 0;
  }

  const double plotWidth = maximum * pixelsPerUnit;
  double previousRight = -1e9;
  for (AxisTick& tick : ticks) {
    if (!tick.labelled) continue;
    const double position = tick.value * pixelsPerUnit;
    const double width = labelWidth(tick, fontSize);
    double left = position - width / 2;
    if (tick.value > 0 && position + width / 2 > plotWidth + overhang) {
      tick.anchor = TextAnchor::end;
      left = position - width;
    }
    if (tick.value > 0 && left < previousRight + gap) {
      tick.labelled = false;
      continue;
    }
    previousRight = tick.anchor == TextAnchor::end ? position : position + width / 2;
  }
  return ticks;
}

// The probability axis of a column whose largest value is peak: 0 to a round number just
// above the peak (at most 1), ticks at a round step; every label where they have room,
// else the two ends.
std::vector<AxisTick> probabilityTicks(double top, double plotHeight, double fontSize) {
  const double step = top >= 1.0 ? 0.5 : roundStepAtLeast(top / 4 * 0.999);
  std::vector<AxisTick> ticks;
  const auto count = static_cast<int64_t>(std::floor(top / step + 1e-9));
  for (int64_t k = 0; k <= count; ++k) {
    const double value = static_cast<double>(k) * step;
    ticks.push_back({value, true, tickLabel(value, step), TextAnchor::end});
  }
  if (std::fabs(ticks.back().value - top) > 1e-9) {
    ticks.push_back({top, true, tickLabel(top, step), TextAnchor::end});
  }
  const double spacing = plotHeight / std::max<double>(1, static_cast<double>(ticks.size() - 1));
  const bool allLabelled = spacing >= 2 * fontSize;
  for (size_t k = 1; k + 1 < ticks.size(); ++k) ticks[k].labelled = allLabelled;
  return ticks;
}

}  // namespace

double columnTop(double peak) {
  if (!(peak > 0) || peak >= 1.0) return 1.0;
  const double step = roundStepAtLeast(peak / 4);
  return std::min(1.0, std::ceil(peak / step - 1e-9) * step);
}

double estimatedTextWidth(size_t characters, double fontSize) {
  return static_cast<double>(characters) * fontSize * 0.6;
}

double roundStepAtLeast(double least) {
  if (!(least > 0)) return 1;
  double scale = std::pow(10.0, std::floor(std::log10(least)));
  for (;;) {
    for (const double mantissa : {1.0, 2.0, 5.0}) {
      if (mantissa * scale >= least * (1 - 1e-12)) return mantissa * scale;
    }
    scale *= 10;
  }
}

std::string tickLabel(double value, double step) {
  const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9);
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                    decimals);
  std::string label(text, result.ptr);
  if (label.find('.') != std::string::npos) {
    while (label.back() == '0') label.pop_back();
    if (label.back() == '.') label.pop_back();
  }
  if (label == "-0") label = "0";
  return label;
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

double FigureLayout::yTickLabelRight(int32_t column) const {
  return panelLeft(labelsEveryPanel() ? column : 0) - tickLength - 2;
}

double FigureLayout::yTop(int32_t row, int32_t column) const {
  return row == column ? 1.0 : yMaximum[static_cast<size_t>(column)];
}

const std::vector<AxisTick>& FigureLayout::yTicksOf(int32_t row, int32_t column) const {
  return row == column ? unitTicks : yTicks[static_cast<size_t>(column)];
}

double FigureLayout::xAt(int32_t column, double distance) const {
  return plotLeft(column) + plotWidth() * distance / xMaximum;
}

double FigureLayout::yAt(int32_t row, int32_t column, double probability) const {
  return plotTop(row) + plotHeight() * (1.0 - probability / yTop(row, column));
}

FigureLayout layoutFigure(const FigureLayoutRequest& request) {
  const FigureText& text = request.text;
  FigureLayout layout;
  const int32_t n = std::max(request.panelsPerSide, 1);
  layout.panelsPerSide = n;
  layout.range = request.range;
  layout.panelSize = std::round(std::clamp(900.0 / n, 60.0, 200.0));
  const bool roomy = layout.panelSize >= 100;
  layout.plotPadding = roomy ? 6 : 4;
  layout.tickFontSize = std::round(std::clamp(layout.panelSize * 0.15, 10.0, 13.0));
  layout.classFontSize = layout.tickFontSize + 2;
  layout.titleFontSize = 18;
  layout.subtitleFontSize = 13;
  layout.tickLength = 4;
  layout.frameWidth = roomy ? 0.8 : 0.6;
  layout.autoFrameWidth = roomy ? 1.6 : 1.2;
  layout.curveWidth = roomy ? 1.3 : 0.9;
  layout.columnLabelCharacters = static_cast<size_t>(
      std::max(1.0, std::floor(layout.panelSize / (layout.classFontSize * 0.6))));

  // The distance axis runs from 0 to the last lag shown, so the curves use the whole width.
  layout.xMaximum = request.distanceMaximum > 0 ? request.distanceMaximum : 1;
  layout.xTicks = distanceTicks(layout.xMaximum, request.smallestDistanceStep,
                                layout.plotWidth() / layout.xMaximum, layout.tickFontSize,
                                layout.plotPadding);

  // The probability axes and the room their labels take.
  layout.unitTicks = probabilityTicks(1.0, layout.plotHeight(), layout.tickFontSize);
  double yLabelWidth = estimatedTextWidth(3, layout.tickFontSize);  // "0.5"
  for (int32_t column = 0; column < n; ++column) {
    const double peak = request.range == ProbabilityRange::column &&
                                static_cast<size_t>(column) < request.columnPeaks.size()
                            ? request.columnPeaks[static_cast<size_t>(column)]
                            : 1.0;
    const double top = request.range == ProbabilityRange::column ? columnTop(peak) : 1.0;
    layout.yMaximum.push_back(top);
    layout.yTicks.push_back(probabilityTicks(top, layout.plotHeight(), layout.tickFontSize));
    for (const AxisTick& tick : layout.yTicks.back()) {
      if (tick.labelled) yLabelWidth = std::max(yLabelWidth, labelWidth(tick, layout.tickFontSize));
    }
  }
  layout.panelGap = std::round(std::max(4.0, layout.panelSize * 0.07));
  if (layout.labelsEveryPanel()) {
    layout.panelGap = std::max(layout.panelGap, std::ceil(yLabelWidth + layout.tickLength + 6));
  }

  // Markers as large as the spacing of the lags allows, within limits.
  const double lagSpacing = layout.plotWidth() * request.pointSpacing / layout.xMaximum;
  layout.markerRadius = std::clamp(lagSpacing * 0.3, 0.7, roomy ? 2.4 : 1.6);

  // Left: the rotated "from-class" title, the row labels, the probability tick labels.
  const double fromTitleWidth = layout.classFontSize * 1.4;
  const size_t rowCharacters = std::clamp<size_t>(request.rowLabelCharacters, 2, kLongestRowLabel);
  const double rowLabelWidth = estimatedTextWidth(rowCharacters, layout.classFontSize) + 8;
  layout.fromAxisTitleX = kOuterMargin + layout.classFontSize * 0.7;
  layout.rowLabelRight = kOuterMargin + fromTitleWidth + rowLabelWidth - 4;
  layout.matrixLeft = std::round(layout.rowLabelRight + 4 + yLabelWidth + 4 + 2 + layout.tickLength);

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

  // Bottom: distance tick labels, the axis title, the legend in as many rows as it needs.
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
