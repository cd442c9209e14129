// How the SVG figure draws estimates and fitted models: markers (hollow where few pairs
// start, none past 40 lags), model curves in their directions' colours or the models' own,
// the marks of models that leave [0, 1], the legend, and the look other renderers take.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "figure/figure_samples.hpp"
#include "figure/svg_figure.hpp"
#include "figure/xml_document.hpp"

namespace vesculan::plot {
namespace {

using testing::XmlElement;

std::vector<const XmlElement*> elementsOf(const XmlElement& root, const std::string& name,
                                          const std::string& cssClass) {
  // The pointers lead into the tree under root, so the parsed document has to outlive the list.
  return testing::elementsWhere(
      root, [&](const XmlElement& e) { return e.name == name && e.hasClass(cssClass); });
}

size_t discsIn(const XmlElement& path) {
  const std::string d = path.attributeOr("d");
  // Each disc is a subpath of its own and starts with one M, so counting that letter counts the
  // markers in a path.
  return static_cast<size_t>(std::count(d.begin(), d.end(), 'M'));
}

std::vector<std::string> legendTextsOf(const XmlElement& root) {
  std::vector<std::string> texts;
  // The texts keep the order of the document, which lets a test compare the order of the legend as
  // well as its words.
  for (const XmlElement* entry : elementsOf(root, "g", "legend-entry")) {
    for (const auto& child : entry->children) {
      if (child->name == "text") texts.push_back(child->text);
    }
  }
  return texts;
}

// The sample's figure with from-pairs at every lag: fewer than 30 at lags 2 and 4.
FigureData withFromPairs(int32_t lags) {
  FigureData data = testing::makeDirectionalFigure(2, lags);
  for (auto& panel : data.series) {
    for (FigureSeries& series : panel) {
      for (SeriesPoint& point : series.points) {
        // 29 and 30 lie on either side of the limit, so a comparison that is off by one would
        // change the number of hollow markers. Points at lag 0 keep what the sample gave them.
        if (point.lag > 0) point.fromPairs = point.lag == 2 || point.lag == 4 ? 29 : 30;
      }
    }
  }
  return data;
}

TEST(FigureLook, DrawsMarkersUpToFortyLagsHollowWhereFewPairsStart) {
  struct Case {
    int32_t lags;
    int32_t maxLag;
    bool markers;
  };
  // A maxLag of 0 sets no limit. What counts is the number of lags drawn, not the number held: 41
  // lags lose their markers, but 60 lags drawn only to 40 keep them.
  for (const Case c :
       {Case{10, 0, true}, Case{40, 0, true}, Case{41, 0, false}, Case{60, 40, true}}) {
    SCOPED_TRACE(std::to_string(c.lags) + " lags, drawn to " + std::to_string(c.maxLag));
    const FigureData data = withFromPairs(c.lags);
    FigureOptions options;
    options.maxLag = c.maxLag;
    const auto root = testing::parseXmlDocument(renderSvgFigure(data, options));
    const auto filled = elementsOf(*root, "path", "lag-markers");
    const auto hollow = elementsOf(*root, "path", "hollow");
    EXPECT_EQ(lookOfFigure(data, options).markers, c.markers);
    // Two classes make four panels, and the sample has three directions, so there are twelve lines
    // with or without markers.
    EXPECT_EQ(elementsOf(*root, "path", "transiogram").size(), 4u * 3u);  // the lines remain
    const std::vector<std::string> legend = legendTextsOf(*root);
    const bool namesFewPairs =
        std::find(legend.begin(), legend.end(), "fewer than 30 pairs") != legend.end();
    // The legend explains hollow markers exactly when markers are drawn.
    EXPECT_EQ(namesFewPairs, c.markers);
    if (!c.markers) {
      EXPECT_TRUE(filled.empty());
      continue;
    }
    // Series 1 of the sample has values at every lag of every panel but row 2's lags 5, 6.
    ASSERT_EQ(hollow.size(), 4u * 3u);
    // The two discs are those of lags 2 and 4, the only ones given 29 pairs.
    for (const XmlElement* path : hollow) EXPECT_EQ(discsIn(*path), 2u);
  }
}

FigureModelCurve curveOf(std::string name, std::optional<size_t> series, double value) {
  // The last member says whether the curve leaves [0, 1], worked out here from the constant value:
  // 1.2 sets it, while 0 and 1 themselves do not.
  FigureModelCurve curve{std::move(name), series, {}, value < 0 || value > 1};
  for (int k = 0; k <= 120; ++k) curve.points.push_back({k * 0.1, value});
  return curve;
}

TEST(FigureLook, DrawsModelsSolidInTheColoursOfTheirDirections) {
  FigureData data = testing::makeDirectionalFigure(2, 10);
  for (size_t panel = 0; panel < 4; ++panel) {
    // The second argument ties a model to a direction by its index, and nullopt ties it to none.
    // Panels run row by row, so panel 1 is from class 1 to class 2, the only one whose pooled fit
    // is 1.2.
    data.models.push_back({curveOf("fit of E-W", 0u, 0.3), curveOf("fit of NE-SW", 2u, 0.4),
                           curveOf("pooled fit", std::nullopt, panel == 1 ? 1.2 : 0.5)});
  }
  const auto root = testing::parseXmlDocument(renderSvgFigure(data));
  std::vector<std::string> seriesColours;
  for (const XmlElement* group : elementsOf(*root, "g", "transiograms")) {
    seriesColours.push_back(group->attributeOr("stroke"));
  }
  ASSERT_EQ(seriesColours.size(), 3u);
  const auto groups = elementsOf(*root, "g", "models");
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->attributeOr("stroke"), seriesColours[0]);
  EXPECT_EQ(groups[1]->attributeOr("stroke"), seriesColours[2]);
  const std::string own = groups[2]->attributeOr("stroke");
  // A model without a direction must not borrow the colour of one, or its curve could be taken for
  // that direction's fit.
  EXPECT_EQ(std::count(seriesColours.begin(), seriesColours.end(), own), 0) << own;
  for (const XmlElement* group : groups) {
    EXPECT_EQ(group->attribute("stroke-dasharray"), nullptr);  // solid
    // There is one group for each model, holding its curve in each of the four panels.
    EXPECT_EQ(group->children.size(), 4u);
    for (const auto& curve : group->children) {
      EXPECT_FALSE(curve->attributeOr("clip-path").empty());
      const std::string d = curve->attributeOr("d");
      // The points are 0.1 apart and run to 12, past the tenth lag. About 100 segments lie within
      // the axis, so a curve thinned out or cut short would fall below 99.
      EXPECT_GE(std::count(d.begin(), d.end(), 'L'), 99);
    }
  }
  // The panel from class 1 to class 2 is marked: its pooled fit leaves [0, 1].
  const auto marks = elementsOf(*root, "path", "leaves-unit-interval");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]->attributeOr("id"), "leaves-1-2");
  const std::vector<std::string> legend = legendTextsOf(*root);
  EXPECT_EQ(legend, (std::vector<std::string>{"E-W", "N-S", "NE-SW", "fit of E-W", "fit of NE-SW",
                                              "pooled fit", "proportion of class j",
                                              "auto-transiogram (i = j)", "model leaves [0, 1]"}));
  // The look handed to other renderers has to agree with what the SVG really shows, so its colours
  // and labels are compared with those read from the document.
  const FigureLook look = lookOfFigure(data);
  EXPECT_EQ(look.leavesLabel, legend.back());
  EXPECT_EQ(look.seriesColours, seriesColours);
  EXPECT_EQ(look.modelColours, (std::vector<std::string>{seriesColours[0], seriesColours[2], own}));

  // One direction: its model takes the models' colour, which no direction uses.
  FigureData single = testing::makeDirectionalFigure(2, 10);
  for (auto& panel : single.series) panel.resize(1);
  for (size_t panel = 0; panel < 4; ++panel) single.models.push_back({curveOf("fit", 0u, 0.3)});
  // The model is still tied to series 0, yet with a single direction it takes the colour the
  // pooled fit had above.
  EXPECT_EQ(lookOfFigure(single).modelColours, std::vector<std::string>{own});
  // Three lists of models now face four panels. The figure needs one list for each panel and
  // refuses any other number.
  single.models.pop_back();
  EXPECT_THROW(renderSvgFigure(single), std::exception);
}

TEST(FigureLook, SaysLagWidthAndAbbreviatesTheUnit) {
  FigureData data = testing::makeDirectionalFigure(2, 10);
  data.unit = "metre";
  data.atMeanDistances = true;
  const FigureLook look = lookOfFigure(data);
  EXPECT_EQ(look.subtitle, "2 classes, lag width 1 cell width, 10 lags, cell size 40 m");
  EXPECT_EQ(look.distanceTitle, "mean lag distance h (m)");
  // One cell width is 40 m, so ten lags of width 1 reach 400.
  EXPECT_DOUBLE_EQ(look.distanceScale, 40.0);
  EXPECT_DOUBLE_EQ(look.distanceMaximum, 400.0);
  // Without a cell size, distances cannot be turned into metres, and the title falls back to cell
  // widths although the unit is still set.
  data.cellSize.reset();
  EXPECT_EQ(lookOfFigure(data).distanceTitle, "mean lag distance h (cell widths)");
}

TEST(FigureLook, CentresTheProbabilityLabelsOnTheirTicks) {
  for (const int32_t classes : {2, 16}) {
    SCOPED_TRACE(std::to_string(classes) + " classes");
    const auto root =
        testing::parseXmlDocument(renderSvgFigure(testing::makeDirectionalFigure(classes, 5)));
    size_t labelled = 0;
    for (const XmlElement* tick : elementsOf(*root, "g", "y-tick")) {
      const XmlElement* line = nullptr;
      const XmlElement* text = nullptr;
      for (const auto& child : tick->children) {
        if (child->name == "line") line = child.get();
        if (child->name == "text") text = child.get();
      }
      ASSERT_NE(line, nullptr);
      // Every tick needs its line, but some carry no text; only the labelled ones are measured and
      // counted.
      if (text == nullptr) continue;
      ++labelled;
      // The label's middle (baseline less a third of the font) at the tick, not above it.
      const double y = std::stod(line->attributeOr("y1"));
      const double baseline = std::stod(text->attributeOr("y"));
      // In SVG y grows downwards and text stands on its baseline. A centred label therefore has
      // its baseline a little below the tick line, here by less than 6 units.
      EXPECT_GT(baseline, y);
      EXPECT_LT(baseline - y, 6.0);
    }
    // Guards against a loop that found nothing to measure: at least 4 labels for 2 classes and 18
    // for 16.
    EXPECT_GE(labelled, static_cast<size_t>(classes) + 2);
  }
}

}  // namespace
}  // namespace vesculan::plot
