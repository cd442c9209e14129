/*
 * Checks the geometry of a transiogram figure without drawing it. Small builders make a request
 * from a number of panels, a last lag centre and a lag width, and layoutFigure turns it into
 * sizes, ticks and places that the tests compare. One test sweeps many sizes for overlaps and
 * overruns, judging text by estimatedTextWidth; others pin the mapping from values to positions,
 * the range of each column and the rounding of steps and tick labels.
 */
#include "figure/figure_layout.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace vesculan::plot {
namespace {

FigureText sampleText() {
  FigureText text;
  text.title = "Omnidirectional experimental transiograms";
  text.subtitle = "classes 1-4, 7, 9, 11-20 of 35, tolerance width 100 cell widths, 3000 lags";
  text.distanceTitle = "lag centre h (cell widths)";
  text.legendLabels = {"transiogram p_ij(h)", "proportion of class j", "auto-transiogram (i = j)"};
  return text;
}

FigureLayoutRequest requestFor(int32_t panels, double lastCentre, int32_t lagWidth) {
  FigureLayoutRequest request;
  request.panelsPerSide = panels;
  request.distanceMaximum = lastCentre;
  request.smallestDistanceStep = 1;
  request.pointSpacing = lagWidth;
  request.text = sampleText();
  return request;
}

// The horizontal extent of a lag label as the layout places it.
std::pair<double, double> labelExtent(const FigureLayout& layout, const AxisTick& tick) {
  const double x = layout.xAt(0, tick.value);
  const double width = estimatedTextWidth(tick.label.size(), layout.tickFontSize);
  switch (tick.anchor) {
    case TextAnchor::start: return {x, x + width};
    case TextAnchor::end: return {x - width, x};
    // A middle anchor leaves the switch for the return below, which puts half of the width on each
    // side of the tick.
    case TextAnchor::middle: break;
  }
  return {x - width / 2, x + width / 2};
}

TEST(LayoutFigure, KeepsLabelsApartAndInsideTheFigureFromOneToThirtyFiveClasses) {
  // The centres run from 0, where the axis has no extent of its own, to six digits, where the
  // labels are widest. Each is tried with every panel count.
  const int64_t lastCentres[] = {0, 1, 5, 79, 125, 999, 2999, 299950};
  for (int32_t n = 1; n <= 35; ++n) {
    for (const int64_t last : lastCentres) {
      SCOPED_TRACE(std::to_string(n) + " classes, last centre " + std::to_string(last));
      const FigureLayout layout = layoutFigure(requestFor(n, static_cast<double>(last), 1));
      EXPECT_GE(layout.panelSize, 60);
      EXPECT_GE(layout.tickFontSize, 10);
      EXPECT_GE(layout.panelGap, 4);
      // Markers stay inside the frame.
      EXPECT_LT(layout.markerRadius + 0.5, layout.plotPadding);
      // Lag labels: 0 and at least one more at round numbers; apart from each other; none
      // reaching into the gap towards the next panel beyond its own padding.
      ASSERT_GE(layout.xTicks.size(), 2u);
      for (const AxisTick& tick : layout.xTicks) {
        EXPECT_EQ(tick.value, std::round(tick.value));
        EXPECT_EQ(tick.label, std::to_string(static_cast<int64_t>(tick.value)));
      }
      EXPECT_EQ(layout.xTicks.front().value, 0);
      EXPECT_LE(layout.xTicks.back().value, layout.xMaximum);
      int labelled = 0;
      // Far enough left that the first label passes the distance test, having no neighbour before
      // it.
      double previousRight = -1e9;
      for (const AxisTick& tick : layout.xTicks) {
        if (!tick.labelled) continue;
        ++labelled;
        const auto [left, right] = labelExtent(layout, tick);
        // More than 2 units have to stay free between two labels. Ticks without a label are
        // skipped, since they take no room for text.
        EXPECT_GT(left, previousRight + 2) << tick.label;
        EXPECT_GE(left, layout.panelLeft(0) - layout.panelGap / 2) << tick.label;
        EXPECT_LE(right, layout.panelLeft(0) + layout.panelSize + layout.panelGap / 2 - 0.5)
            << tick.label;
        previousRight = right;
      }
      EXPECT_GE(labelled, 2);
      // Probability labels of neighbouring rows keep apart.
      EXPECT_GE(2 * layout.plotPadding + layout.panelGap, 0.8 * layout.tickFontSize);
      // Everything fits in the figure.
      EXPECT_GE(layout.width, layout.matrixLeft + layout.matrixExtent() + 8);
      EXPECT_GE(layout.width, estimatedTextWidth(sampleText().subtitle.size(),
                                                 layout.subtitleFontSize) + 16);
      // The title is centred on titleX, so half of its estimated width lies to the left, and 8
      // units must remain before the edge.
      EXPECT_GE(layout.titleX - estimatedTextWidth(sampleText().title.size(),
                                                   layout.titleFontSize) / 2, 8);
      for (size_t entry = 0; entry < layout.legendPlaces.size(); ++entry) {
        // An entry is its sample, a space of 6 and its text, which is set one size larger than the
        // tick labels.
        const double right = layout.legendPlaces[entry].left + layout.legendSampleWidth + 6 +
                             estimatedTextWidth(sampleText().legendLabels[entry].size(),
                                                layout.tickFontSize + 1);
        EXPECT_LE(right, layout.width - 8) << "legend entry " << entry;
        EXPECT_LT(layout.legendPlaces[entry].baseline, layout.height - 8);
      }
    }
  }
}

TEST(LayoutFigure, MapsTheLagAxisOntoTheWholePlottingArea) {
  const FigureLayout layout = layoutFigure(requestFor(4, 125, 2));
  EXPECT_EQ(layout.xMaximum, 125);
  // xAt takes a column and a lag, yAt a row, a column and a probability. Probability 1 lies at the
  // top of the plotting area and 0 at the bottom, because y grows downwards.
  EXPECT_DOUBLE_EQ(layout.xAt(2, 0), layout.plotLeft(2));
  EXPECT_DOUBLE_EQ(layout.xAt(2, 125), layout.plotLeft(2) + layout.plotWidth());
  EXPECT_DOUBLE_EQ(layout.yAt(3, 1, 1), layout.plotTop(3));
  EXPECT_DOUBLE_EQ(layout.yAt(3, 1, 0), layout.plotTop(3) + layout.plotHeight());
}

TEST(LayoutFigure, FitsEachColumnsRangeAndLeavesRoomForItsLabels) {
  FigureLayoutRequest request = requestFor(4, 40, 1);
  request.range = ProbabilityRange::column;
  // Each peak is rounded up to the end of a round tick scale: 0.37 gives 0.4, and 0.0123 gives
  // 0.015 with ticks 0.005 apart.
  request.columnPeaks = {1.0, 0.37, 0.0123, 0};
  const FigureLayout layout = layoutFigure(request);
  ASSERT_EQ(layout.yMaximum.size(), 4u);
  EXPECT_EQ(layout.yMaximum[0], 1.0);
  EXPECT_NEAR(layout.yMaximum[1], 0.4, 1e-12);
  EXPECT_NEAR(layout.yMaximum[2], 0.015, 1e-12);
  EXPECT_EQ(layout.yMaximum[3], 1.0);  // a column without values keeps the unit range
  std::vector<std::string> labels;
  for (const AxisTick& tick : layout.yTicks[2]) labels.push_back(tick.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "0.005", "0.01", "0.015"}));
  // Row 0 of column 2 uses the column's own range, so 0.015 reaches the top. Where row and column
  // are equal the range stays 0 to 1, whatever the column's peak.
  EXPECT_DOUBLE_EQ(layout.yAt(0, 2, 0.015), layout.plotTop(0));
  EXPECT_DOUBLE_EQ(layout.yAt(2, 2, 1), layout.plotTop(2));  // the auto-transiogram: 0 to 1
  EXPECT_EQ(layout.yTicksOf(2, 2).back().value, 1.0);
  // The labels of a column stand in the gap left of it, clear of the panel before it.
  for (int32_t column = 1; column < 4; ++column) {
    for (const AxisTick& tick : layout.yTicks[static_cast<size_t>(column)]) {
      const double right = layout.yTickLabelRight(column);
      // The labels end at yTickLabelRight, so their left edge is that place less their width. It
      // must lie beyond the right edge of the panel before.
      EXPECT_GT(right - estimatedTextWidth(tick.label.size(), layout.tickFontSize),
                layout.panelLeft(column - 1) + layout.panelSize);
      EXPECT_LT(right, layout.panelLeft(column));
    }
  }
}

TEST(TickLabel, ShowsTheDecimalsOfItsStep) {
  EXPECT_EQ(tickLabel(0, 0.05), "0");
  EXPECT_EQ(tickLabel(0.15, 0.05), "0.15");
  EXPECT_EQ(tickLabel(200000, 100000), "200000");
  EXPECT_EQ(tickLabel(1.5, 0.5), "1.5");
  EXPECT_EQ(tickLabel(2, 0.5), "2");
  // The step is the next round number that is not smaller: 21 goes up to 50, while 20 is round
  // already and stays.
  EXPECT_EQ(roundStepAtLeast(0.03), 0.05);
  EXPECT_EQ(roundStepAtLeast(20), 20);
  EXPECT_EQ(roundStepAtLeast(21), 50);
  EXPECT_EQ(roundStepAtLeast(0.7), 1);
}

}  // namespace
}  // namespace vesculan::plot
