/*
 * Lays out figures for 1 to 35 classes, each with eight last lag centres, and checks conditions
 * that hold for all of them instead of exact coordinates. Text widths come from
 * estimatedTextWidth, so the tests need no font. A second test pins down the axis mapping at its
 * end points.
 */
#include "plot/figure_layout.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vesculan::plot {
namespace {

// The long subtitle and legend labels put pressure on the width when there are few classes and the
// panels alone would give a narrow figure.
FigureText sampleText() {
  FigureText text;
  text.title = "Omnidirectional experimental transiograms";
  text.subtitle = "classes 1-4, 7, 9, 11-20 of 35, tolerance width 100 cell widths, 3000 lags";
  text.legendLabels = {"transiogram p_ij(h)", "proportion of class j", "auto-transiogram (i = j)"};
  return text;
}

// The horizontal extent of a lag label as the layout places it.
std::pair<double, double> labelExtent(const FigureLayout& layout, const AxisTick& tick) {
  const double x = layout.xAt(0, tick.value);
  const double width = estimatedTextWidth(tick.label.size(), layout.tickFontSize);
  // The anchor tells which part of the text stands at x. A label 30 wide at x = 100 covers 100 to
  // 130 for start, 70 to 100 for end and 85 to 115 for middle.
  switch (tick.anchor) {
    case TextAnchor::start: return {x, x + width};
    case TextAnchor::end: return {x - width, x};
    case TextAnchor::middle: break;
  }
  return {x - width / 2, x + width / 2};
}

TEST(LayoutFigure, KeepsLabelsApartAndInsideTheFigureFromOneToThirtyFiveClasses) {
  // From an axis with nothing but lag 0 up to six-digit labels, where the room between labels is
  // tightest.
  const int64_t lastCentres[] = {0, 1, 5, 79, 125, 999, 2999, 299950};
  for (int32_t n = 1; n <= 35; ++n) {
    for (const int64_t last : lastCentres) {
      SCOPED_TRACE(std::to_string(n) + " classes, last centre " + std::to_string(last));
      const FigureLayout layout = layoutFigure(n, last, 1, sampleText());
      EXPECT_GE(layout.panelSize, 60);
      EXPECT_GE(layout.tickFontSize, 10);
      EXPECT_GE(layout.panelGap, 4);
      // Markers stay inside the frame.
      EXPECT_LT(layout.markerRadius + 0.5, layout.plotPadding);
      // Lag labels: 0 and at least one more; apart from each other; none reaching into the
      // gap towards the next panel beyond its own padding.
      ASSERT_GE(layout.xTicks.size(), 2u);
      EXPECT_EQ(layout.xTicks.front().value, 0);
      EXPECT_LE(layout.xTicks.back().value, layout.xMaximum);
      int labelled = 0;
      // Far enough left that the first label passes the distance check without a case of its own.
      double previousRight = -1e9;
      for (const AxisTick& tick : layout.xTicks) {
        if (!tick.labelled) continue;
        ++labelled;
        const auto [left, right] = labelExtent(layout, tick);
        EXPECT_GT(left, previousRight + 2) << tick.label;
        EXPECT_GE(left, layout.panelLeft(0) - layout.panelGap / 2) << tick.label;
        // A label may overhang its panel by half the gap, less 0.5 on the right, so labels of two
        // neighbouring panels cannot touch even when both use their full share.
        EXPECT_LE(right, layout.panelLeft(0) + layout.panelSize + layout.panelGap / 2 - 0.5)
            << tick.label;
        previousRight = right;
      }
      // Two labelled ticks are the least from which a reader can tell the scale.
      EXPECT_GE(labelled, 2);
      // Probability labels of neighbouring rows keep apart.
      EXPECT_GE(2 * layout.plotPadding + layout.panelGap, 0.8 * layout.tickFontSize);
      // Everything fits in the figure.
      EXPECT_GE(layout.width, layout.matrixLeft + layout.matrixExtent() + 8);
      EXPECT_GE(layout.width, estimatedTextWidth(sampleText().subtitle.size(),
                                                 layout.subtitleFontSize) + 16);
      // The title is centred on titleX, so half its width reaches to the left and must still leave
      // a margin of 8.
      EXPECT_GE(layout.titleX - estimatedTextWidth(sampleText().title.size(),
                                                   layout.titleFontSize) / 2, 8);
      for (size_t entry = 0; entry < layout.legendPlaces.size(); ++entry) {
        // An entry runs from its line sample over a space of 6 to the end of its label, which is
        // set one size larger than the tick labels.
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
  // Indices count from 0, so row 3 is the last of the four classes.
  const FigureLayout layout = layoutFigure(4, 125, 2, sampleText());
  EXPECT_EQ(layout.xMaximum, 125);
  EXPECT_DOUBLE_EQ(layout.xAt(2, 0), layout.plotLeft(2));
  EXPECT_DOUBLE_EQ(layout.xAt(2, 125), layout.plotLeft(2) + layout.plotWidth());
  // Vertical positions grow downwards: probability 1 lies on the top edge of the plotting area and
  // 0 on its bottom edge.
  EXPECT_DOUBLE_EQ(layout.yAt(3, 1), layout.plotTop(3));
  EXPECT_DOUBLE_EQ(layout.yAt(3, 0), layout.plotTop(3) + layout.plotHeight());
}

}  // namespace
}  // namespace vesculan::plot
