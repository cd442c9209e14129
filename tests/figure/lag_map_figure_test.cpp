/*
 * Renders sample lag maps to SVG, parses the text back into elements and compares what is drawn
 * with the model it came from. The helpers turn rectangle coordinates back into grid offsets,
 * using the frame of each map as origin and scale, so the checks do not depend on where a map
 * stands in the figure. The remaining tests cover the choice of pairs, the refusal of incomplete
 * data and the colour scale itself.
 */
#include "figure/lag_map_figure.hpp"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "figure/figure_samples.hpp"
#include "figure/plot_error.hpp"
#include "figure/xml_document.hpp"

namespace vesculan::plot {
namespace {

using testing::XmlElement;

// Throws on a missing attribute, so the running test fails with the element's name instead of
// going on with a made-up number.
double number(const XmlElement& element, const char* name) {
  const std::string* value = element.attribute(name);
  if (!value) throw std::runtime_error("<" + element.name + "> lacks " + name);
  return std::stod(*value);
}

// Returns null when nothing matches, so callers check the result before they read from it. The
// pointer refers into the parsed tree and is valid only as long as its root lives.
const XmlElement* firstWhere(const XmlElement& root, const std::string& name,
                             const std::string& cssClass) {
  const auto found = testing::elementsWhere(
      root, [&](const XmlElement& e) { return e.name == name && e.hasClass(cssClass); });
  return found.empty() ? nullptr : found.front();
}

// The fill of every offset of a heatmap, [(dr + M) * side + dc + M], read back from its
// cell rects; every offset covered exactly once.
std::vector<std::string> fillsOf(const XmlElement& map, int32_t maxOffset) {
  const XmlElement* frame = firstWhere(map, "rect", "lag-map-frame");
  if (!frame) throw std::runtime_error("a lag map without its frame");
  const auto side = static_cast<size_t>(2 * maxOffset + 1);
  // The cell size comes from the frame: with maxOffset 6 the side is 13 cells, so a cell is a
  // thirteenth of the frame's width.
  const double cell = number(*frame, "width") / static_cast<double>(side);
  EXPECT_NEAR(number(*frame, "height"), number(*frame, "width"), 1e-9);
  std::vector<std::string> fills(side * side);
  for (const XmlElement* rect : testing::elementsWhere(map, [](const XmlElement& e) {
         return e.name == "rect" && e.hasClass("lag-cell");
       })) {
    // Rounding to the nearest whole cell absorbs the small rounding errors of coordinates written
    // as text; truncating could land one row or column too low.
    const auto row = static_cast<size_t>(std::lround((number(*rect, "y") - number(*frame, "y")) / cell));
    const auto first = static_cast<size_t>(std::lround((number(*rect, "x") - number(*frame, "x")) / cell));
    // One rect may cover several neighbouring columns of a row, so its width gives the number of
    // offsets it fills.
    const auto count = static_cast<size_t>(std::lround(number(*rect, "width") / cell));
    EXPECT_NEAR(number(*rect, "height"), cell, 0.011);
    for (size_t column = first; column < first + count; ++column) {
      // An empty string marks an offset not drawn yet. That catches overlaps here and holes in the
      // loop after this one.
      EXPECT_TRUE(fills.at(row * side + column).empty()) << "offset drawn twice";
      fills.at(row * side + column) = rect->attributeOr("fill");
    }
  }
  for (const std::string& fill : fills) EXPECT_FALSE(fill.empty()) << "an offset not drawn";
  return fills;
}

TEST(RenderLagMapFigure, DrawsEachOffsetInItsColourWithNorthUp) {
  const LagMapData data = testing::makeLagMaps(3, 6);
  const auto root = testing::parseXmlDocument(renderLagMapFigure(data));
  EXPECT_EQ(root->attributeOr("width"), "100%");
  EXPECT_EQ(root->attribute("height"), nullptr);
  const auto maps = testing::elementsWhere(
      *root, [](const XmlElement& e) { return e.name == "g" && e.hasClass("lag-map"); });
  // By default the auto-transiograms, in class order.
  ASSERT_EQ(maps.size(), 3u);
  for (size_t index = 0; index < 3; ++index) {
    const std::string pair = std::to_string(index + 1) + "-" + std::to_string(index + 1);
    SCOPED_TRACE(pair);
    EXPECT_EQ(maps[index]->attributeOr("id"), "lag-map-" + pair);
    // Panels are stored by from-class, then to-class, so with three classes the maps 1-1, 2-2 and
    // 3-3 are panels 0, 4 and 8.
    const LagMapPanel& panel = data.panels[index * 3 + index];
    const std::vector<std::string> fills = fillsOf(*maps[index], 6);
    ASSERT_EQ(fills.size(), panel.probabilities.size());
    // The origin holds no pair and is drawn as the identity: 1 on a class's own map.
    const size_t origin = 6 * 13 + 6;
    // The index is 6 * 13 + 6 = 84, the middle of 169 values. The model has no value there, yet
    // the loop below expects the colour of 1.
    ASSERT_FALSE(panel.probabilities[origin]);
    for (size_t at = 0; at < fills.size(); ++at) {
      EXPECT_EQ(fills[at], lagMapColour(at == origin ? 1.0 : panel.probabilities[at]))
          << "offset " << at;
    }
    // The northmost row (dr = -6) has no pairs and stands at the top.
    EXPECT_EQ(fills[0], lagMapColour(std::nullopt));
    // Index 156 is the first cell of the bottom row, dr = 6, which has a value. Together with the
    // check above it fails if the map is drawn upside down.
    EXPECT_NE(fills[13 * 12], lagMapColour(std::nullopt));

    // The ring marks the centre offset.
    const XmlElement* frame = firstWhere(*maps[index], "rect", "lag-map-frame");
    const XmlElement* centre = firstWhere(*maps[index], "rect", "centre");
    ASSERT_TRUE(frame && centre);
    const double cell = number(*frame, "width") / 13;
    EXPECT_NEAR(number(*centre, "x"), number(*frame, "x") + 6 * cell, 0.011);
    EXPECT_NEAR(number(*centre, "y"), number(*frame, "y") + 6 * cell, 0.011);

    // Ticks in map units (25 m cells) at round offsets, growing eastward and northward.
    std::map<double, double> east, north;  // label value -> position
    testing::forEachElement(*maps[index], [&](const XmlElement& e) {
      if (e.name != "g" || !(e.hasClass("x-tick") || e.hasClass("y-tick"))) return;
      const XmlElement* line = nullptr;
      const XmlElement* label = nullptr;
      for (const auto& child : e.children) {
        if (child->name == "line") line = child.get();
        if (child->name == "text") label = child.get();
      }
      // Inside the lambda a failed ASSERT leaves only this call, not the test; the walk goes on to
      // the next element.
      ASSERT_TRUE(line && label);
      if (e.hasClass("x-tick")) east[std::stod(label->text)] = number(*line, "x1");
      if (e.hasClass("y-tick")) north[std::stod(label->text)] = number(*line, "y1");
    });
    ASSERT_GE(east.size(), 3u);
    EXPECT_EQ(east.size(), north.size());
    for (const auto& [value, x] : east) {
      // A multiple of 50 m is an even number of 25 m cells, so each tick falls on a whole offset.
      EXPECT_NEAR(std::fmod(value, 50.0), 0.0, 1e-9) << value;
      // The added half cell puts the tick at the middle of its column: 50 m east is 2 + 6.5 = 8.5
      // cells from the left edge, the centre of column 8.
      EXPECT_NEAR(x, number(*frame, "x") + (value / 25 + 6.5) * cell, 0.011) << value;
    }
    for (const auto& [value, y] : north) {
      // SVG's y grows downward, so northward values are subtracted: 50 m north is 6.5 - 2 = 4.5
      // cells below the top edge, the centre of row 4.
      EXPECT_NEAR(y, number(*frame, "y") + (6.5 - value / 25) * cell, 0.011) << value;
    }
  }
  EXPECT_NE(firstWhere(*root, "g", "colour-scale"), nullptr);
  EXPECT_NE(firstWhere(*root, "g", "no-data-key"), nullptr);
}

TEST(RenderLagMapFigure, DrawsTheChosenPairsAndRefusesWhatItDoesNotHold) {
  LagMapData data = testing::makeLagMaps(3, 2);
  // The pairs are given out of class order to show that the maps follow the order of the request.
  const auto root = testing::parseXmlDocument(renderLagMapFigure(data, {{2, 3}, {1, 1}}));
  const auto maps = testing::elementsWhere(
      *root, [](const XmlElement& e) { return e.name == "g" && e.hasClass("lag-map"); });
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->attributeOr("id"), "lag-map-2-3");
  EXPECT_EQ(maps[1]->attributeOr("id"), "lag-map-1-1");
  const XmlElement* title = firstWhere(*maps[0], "text", "panel-title");
  ASSERT_NE(title, nullptr);
  EXPECT_NE(title->text.find("Rd90C/VII"), std::string::npos);

  EXPECT_THROW(renderLagMapFigure(data, {{1, 4}}), PlotError);
  // This leaves 24 of the 25 values of a 5 by 5 map. The default choice draws the
  // auto-transiograms, so it includes the damaged panel.
  data.panels[4].probabilities.pop_back();  // the map 2 -> 2
  EXPECT_THROW(renderLagMapFigure(data), PlotError);
  data.panels.clear();
  EXPECT_THROW(renderLagMapFigure(data), PlotError);
}

TEST(LagMapColour, RunsFromDarkToLightWithNoDataApart) {
  EXPECT_EQ(lagMapColour(0.0), "#440154");
  EXPECT_EQ(lagMapColour(1.0), "#fde725");
  // Values above 1 are clamped to the end of the scale.
  EXPECT_EQ(lagMapColour(1.7), "#fde725");
  // Weighs red, green and blue roughly as the eye does, after skipping the '#'. The dark end
  // #440154 comes to about 30 and the light end #fde725 to about 216.
  auto lightness = [](const std::string& colour) {
    const long value = std::stol(colour.substr(1), nullptr, 16);
    return 0.3 * (value >> 16) + 0.59 * ((value >> 8) & 0xff) + 0.11 * (value & 0xff);
  };
  for (int k = 1; k <= 100; ++k) {
    // Neighbouring steps may share a colour, but lightness must not fall, or a higher probability
    // could look darker than a lower one.
    EXPECT_GE(lightness(lagMapColour(k / 100.0)), lightness(lagMapColour((k - 1) / 100.0))) << k;
  }
  const std::string none = lagMapColour(std::nullopt);
  for (int k = 0; k <= 100; ++k) EXPECT_NE(lagMapColour(k / 100.0), none);
  // NaN takes the no-data colour, just like an empty optional.
  EXPECT_EQ(lagMapColour(std::nan("")), none);
}

}  // namespace
}  // namespace vesculan::plot
