/*
 * Renders transiogram sets as SVG, parses the text back into a tree of elements and checks the
 * drawing as a reader would see it. Positions are not compared with the layout's own numbers:
 * ticksOf collects the tick lines and labels, axisWithin turns those beside a panel into a linear
 * map, and curves and proportion lines must lie where that map puts the set's values. setOf
 * supplies these values from a fixture run, in the precision of the result files. The last tests
 * cover XML escaping, number writing and the parser itself.
 */
#include "plot/svg_figure.hpp"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plot/plot_error.hpp"
#include "plot/result_file_fixture.hpp"
#include "plot/xml_document.hpp"
#include "plot/xml_text.hpp"

namespace vesculan::plot {
namespace {

using testing::XmlElement;

// The set a run's files give back: the run's values as the files write them.
TransiogramSet setOf(const testing::FixtureRun& run) {
  TransiogramSet set(run.classCount, run.lagWidth, run.lagCount);
  for (int32_t k = 1; k <= run.classCount; ++k) {
    // Classes count from 1 while the run's proportions are stored from index 0.
    set.setClassProportion(k, testing::writtenValue(run.proportions[static_cast<size_t>(k - 1)]));
  }
  for (int32_t i = 1; i <= run.classCount; ++i) {
    for (int32_t j = 1; j <= run.classCount; ++j) {
      // Lag 0 is filled in here instead of being taken from the run: at no distance a cell has its
      // own class with probability 1 and any other with 0.
      set.setProbability(i, j, 0, i == j ? 1.0 : 0.0);
      for (int32_t lag = 1; lag <= run.lagCount; ++lag) {
        set.setProbability(i, j, lag, testing::writtenValue(run.probability(i, j, lag)));
      }
    }
  }
  return set;
}

// Throws when the attribute is missing, so that the test fails with the name of the element
// instead of comparing a made-up number.
double attributeNumber(const XmlElement& element, const char* name) {
  const std::string* value = element.attribute(name);
  if (!value) throw std::runtime_error("<" + element.name + "> lacks " + name);
  return std::stod(*value);
}

// Splits the points attribute at white space and each piece at its comma: "12.5,40 13,38" gives
// (12.5, 40) and (13, 38). A missing attribute gives no points, which the callers notice by the
// count.
std::vector<std::pair<double, double>> pointsOf(const XmlElement& polyline) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(polyline.attributeOr("points"));
  std::string pair;
  while (in >> pair) {
    const size_t comma = pair.find(',');
    points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return points;
}

struct Rectangle {
  double x, y, width, height;
  // Points on the edges count as inside.
  bool contains(double px, double py) const {
    return px >= x && px <= x + width && py >= y && py <= y + height;
  }
};

Rectangle rectangleOf(const XmlElement& rect) {
  return {attributeNumber(rect, "x"), attributeNumber(rect, "y"), attributeNumber(rect, "width"),
          attributeNumber(rect, "height")};
}

// A tick as the figure shows it: where its line stands and the value its label reads.
struct ShownTick {
  double position;  // x of an x tick, y of a y tick
  double across;    // y of an x tick line's top, x of a y tick line's right end
  bool labelled;
  double value;
};

// Finds the groups with the given class and takes the line and the optional text among their
// direct children. The flag vertical describes the tick line: true for x ticks, whose position is
// an x, and false for y ticks.
std::vector<ShownTick> ticksOf(const XmlElement& root, const char* cssClass, bool vertical) {
  std::vector<ShownTick> ticks;
  testing::forEachElement(root, [&](const XmlElement& element) {
    if (element.name != "g" || !element.hasClass(cssClass)) return;
    const XmlElement* line = nullptr;
    const XmlElement* label = nullptr;
    for (const auto& child : element.children) {
      if (child->name == "line") line = child.get();
      if (child->name == "text") label = child.get();
    }
    if (!line) throw std::runtime_error("a tick without its line");
    ShownTick tick{};
    tick.position = attributeNumber(*line, vertical ? "x1" : "y1");
    // The end of the tick line nearest the panels: the upper end below the matrix, the right end
    // beside it. If this end is outside the matrix, the whole line is.
    tick.across = vertical ? std::min(attributeNumber(*line, "y1"), attributeNumber(*line, "y2"))
                           : std::max(attributeNumber(*line, "x1"), attributeNumber(*line, "x2"));
    tick.labelled = label != nullptr;
    // The 0 of a tick without a label means nothing; axisWithin leaves such ticks out.
    tick.value = label ? std::stod(label->text) : 0;
    ticks.push_back(tick);
  });
  return ticks;
}

// The linear map from value to position that the labelled ticks within [low, high] show.
struct ShownAxis {
  double origin = 0, scale = 0;
  double at(double value) const { return origin + scale * value; }
};

// Derives the map from the first and last labelled tick in the range, then checks that the others
// agree with it. With 0 at position 100 and 50 at position 200 the scale is 2 and the origin 100,
// so a tick labelled 20 must stand at 140.
ShownAxis axisWithin(const std::vector<ShownTick>& ticks, double low, double high) {
  std::vector<ShownTick> inside;
  for (const ShownTick& tick : ticks) {
    // The slack of 0.01 keeps ticks on the very edge of the panel, whose written coordinates are
    // rounded.
    if (tick.labelled && tick.position >= low - 0.01 && tick.position <= high + 0.01) {
      inside.push_back(tick);
    }
  }
  // One tick gives a position but no scale.
  if (inside.size() < 2) throw std::runtime_error("fewer than two labelled ticks on an axis");
  const ShownTick& a = inside.front();
  const ShownTick& b = inside.back();
  ShownAxis axis;
  axis.scale = (b.position - a.position) / (b.value - a.value);
  axis.origin = a.position - axis.scale * a.value;
  for (const ShownTick& tick : inside) {
    // A mismatch is recorded without stopping, so every stray tick is reported.
    EXPECT_NEAR(tick.position, axis.at(tick.value), 0.02) << "a tick off its axis";
  }
  return axis;
}

// The reference points into the parsed tree and is valid only as long as that tree lives.
const XmlElement& byId(const std::map<std::string, const XmlElement*>& ids, const std::string& id) {
  const auto found = ids.find(id);
  if (found == ids.end()) throw std::runtime_error("no element " + id);
  return *found->second;
}

// Checks that the figure shows the set: the panel matrix, each curve's points where the
// figure's own axes put the lag centres and probabilities, each proportion line at its
// level, ticks and labels on the outer panels only, class labels on both sides.
void expectFigureShows(const std::string& svg, const TransiogramSet& set,
                       const std::vector<int32_t>& classes) {
  // Owns every element; the map of ids and the lists below hold plain pointers into it, so it has
  // to outlive them.
  std::unique_ptr<XmlElement> root;
  ASSERT_NO_THROW(root = testing::parseXmlDocument(svg));
  ASSERT_EQ(root->name, "svg");
  EXPECT_EQ(root->attributeOr("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(root->attributeOr("viewBox"),
            "0 0 " + root->attributeOr("width") + " " + root->attributeOr("height"));
  const double width = attributeNumber(*root, "width");
  const double height = attributeNumber(*root, "height");

  std::map<std::string, const XmlElement*> ids;
  testing::forEachElement(*root, [&](const XmlElement& element) {
    if (const std::string* id = element.attribute("id")) {
      // The insertion fails when the id is already there, which would make lookups by id
      // ambiguous.
      EXPECT_TRUE(ids.emplace(*id, &element).second) << "id " << *id << " is repeated";
    }
  });
  const auto panels = testing::elementsWhere(
      *root, [](const XmlElement& e) { return e.name == "rect" && e.hasClass("panel"); });
  const auto curves = testing::elementsWhere(
      *root, [](const XmlElement& e) { return e.name == "polyline" && e.hasClass("transiogram"); });
  const auto proportions = testing::elementsWhere(
      *root, [](const XmlElement& e) { return e.name == "line" && e.hasClass("proportion"); });
  const size_t n = classes.size();
  // One panel, one curve and one proportion line for each ordered pair of classes, the pairs of a
  // class with itself included.
  ASSERT_EQ(panels.size(), n * n);
  ASSERT_EQ(curves.size(), n * n);
  ASSERT_EQ(proportions.size(), n * n);

  const std::vector<ShownTick> xTicks = ticksOf(*root, "x-tick", true);
  const std::vector<ShownTick> yTicks = ticksOf(*root, "y-tick", false);
  // The first class paired with itself is the top left panel and the last one the bottom right
  // panel, so these two corners span the whole matrix.
  const Rectangle first = rectangleOf(byId(ids, "panel-" + std::to_string(classes.front()) + "-" +
                                              std::to_string(classes.front())));
  const Rectangle last = rectangleOf(byId(ids, "panel-" + std::to_string(classes.back()) + "-" +
                                             std::to_string(classes.back())));
  const Rectangle matrix{first.x, first.y, last.x + last.width - first.x,
                         last.y + last.height - first.y};
  EXPECT_LE(matrix.x + matrix.width, width);
  EXPECT_LE(matrix.y + matrix.height, height);
  // Ticks stand outside the matrix only: below the bottom row, left of the first column.
  for (const ShownTick& tick : xTicks) EXPECT_GE(tick.across, matrix.y + matrix.height - 0.01);
  for (const ShownTick& tick : yTicks) EXPECT_LE(tick.across, matrix.x + 0.01);
  // No text stands inside the matrix.
  testing::forEachElement(*root, [&](const XmlElement& element) {
    if (element.name != "text") return;
    const double x = attributeNumber(element, "x");
    const double y = attributeNumber(element, "y");
    // The comparisons are strict, so an anchor exactly on the outer edge is still accepted. Only
    // the anchor point is tested, not the extent of the text.
    EXPECT_FALSE(x > matrix.x && x < matrix.x + matrix.width && y > matrix.y &&
                 y < matrix.y + matrix.height)
        << "text \"" << element.text << "\" inside the panels";
    EXPECT_TRUE(x >= 0 && x <= width && y >= 0 && y <= height) << element.text;
  });

  const auto columnLabels = testing::elementsWhere(
      *root, [](const XmlElement& e) { return e.name == "text" && e.hasClass("column-label"); });
  const auto rowLabels = testing::elementsWhere(
      *root, [](const XmlElement& e) { return e.name == "text" && e.hasClass("row-label"); });
  // These must stop the test on failure, since the loop below indexes both lists by row and
  // column.
  ASSERT_EQ(columnLabels.size(), n);
  ASSERT_EQ(rowLabels.size(), n);

  for (size_t row = 0; row < n; ++row) {
    for (size_t column = 0; column < n; ++column) {
      const int32_t from = classes[row];
      const int32_t to = classes[column];
      const std::string pair = std::to_string(from) + "-" + std::to_string(to);
      SCOPED_TRACE("panel " + pair);
      const XmlElement& panel = byId(ids, "panel-" + pair);
      EXPECT_EQ(panel.hasClass("auto"), from == to);
      const Rectangle box = rectangleOf(panel);

      // Ticks exist only at the outer panels, but they are selected by one coordinate alone, so
      // every panel of a column finds the x ticks under the bottom row and every panel of a row
      // finds the y ticks at the left.
      const ShownAxis xAxis = axisWithin(xTicks, box.x, box.x + box.width);
      const ShownAxis yAxis = axisWithin(yTicks, box.y, box.y + box.height);
      EXPECT_GT(xAxis.scale, 0);
      EXPECT_LT(yAxis.scale, 0);  // probability grows upwards

      const auto points = pointsOf(byId(ids, "curve-" + pair));
      // Lag 0 has a point of its own, so a run of 3 lags gives 4 points.
      ASSERT_EQ(points.size(), static_cast<size_t>(set.lagCount()) + 1);
      for (int32_t lag = 0; lag <= set.lagCount(); ++lag) {
        const auto [x, y] = points[static_cast<size_t>(lag)];
        // The tolerance covers rounding: a coordinate written with two decimals is off by up to
        // 0.005, and the axis derived from rounded ticks is slightly off as well.
        EXPECT_NEAR(x, xAxis.at(static_cast<double>(set.lagCentre(lag))), 0.012) << "lag " << lag;
        EXPECT_NEAR(y, yAxis.at(set.probability(from, to, lag)), 0.012) << "lag " << lag;
        EXPECT_TRUE(box.contains(x, y)) << "lag " << lag << " outside its panel";
      }

      const XmlElement& level = byId(ids, "proportion-" + pair);
      // The level is that of the column's class, the one the transition leads to, so it is the
      // same in every panel of a column.
      const double expectedY = yAxis.at(set.classProportion(to));
      EXPECT_NEAR(attributeNumber(level, "y1"), expectedY, 0.012);
      EXPECT_NEAR(attributeNumber(level, "y2"), expectedY, 0.012);
      // The line runs from lag 0 to the last point of the curve, not to the edge of the panel.
      EXPECT_NEAR(attributeNumber(level, "x1"), xAxis.at(0), 0.012);
      EXPECT_NEAR(attributeNumber(level, "x2"), points.back().first, 0.012);

      // Labels are matched by their order in the document, so they have to be written in the order
      // of the classes.
      if (row == 0) {
        const XmlElement& label = *columnLabels[column];
        EXPECT_EQ(label.text, std::to_string(to));
        EXPECT_NEAR(attributeNumber(label, "x"), box.x + box.width / 2, 0.012);
        EXPECT_LT(attributeNumber(label, "y"), matrix.y);
      }
      if (column == 0) {
        const XmlElement& label = *rowLabels[row];
        EXPECT_EQ(label.text, std::to_string(from));
        const double y = attributeNumber(label, "y");
        EXPECT_TRUE(y > box.y && y < box.y + box.height);
        EXPECT_LT(attributeNumber(label, "x"), matrix.x);
      }
    }
  }
}

// Looks only at direct children of the root, where the title of the whole drawing belongs, and
// gives an empty string when there is none.
std::string titleOf(const std::string& svg) {
  const auto root = testing::parseXmlDocument(svg);
  for (const auto& child : root->children) {
    if (child->name == "title") return child->text;
  }
  return {};
}

std::vector<int32_t> allClasses(int32_t count) {
  std::vector<int32_t> classes;
  for (int32_t k = 1; k <= count; ++k) classes.push_back(k);
  return classes;
}

TEST(RenderSvgFigure, ShowsTheWorkedExampleWhereItsAxesSay) {
  const TransiogramSet set = setOf(testing::makeWorkedExampleRun());
  const std::string svg = renderSvgFigure(set);
  expectFigureShows(svg, set, {1, 2});
  EXPECT_EQ(titleOf(svg),
            "Omnidirectional experimental transiograms: 2 classes, tolerance width 2 cell "
            "widths, 3 lags");
}

TEST(RenderSvgFigure, ShowsEveryPanelFromTwoToThirtyFiveClasses) {
  struct Case {
    int32_t classes, width, lags;
  };
  // The smallest case has 4 panels and the largest 1225. The widths 1 and above also bring both
  // the singular and the plural into the title.
  for (const Case c : {Case{2, 1, 1}, Case{9, 2, 40}, Case{16, 3, 25}, Case{35, 1, 12}}) {
    SCOPED_TRACE(std::to_string(c.classes) + " classes");
    const TransiogramSet set = setOf(testing::makeSmoothRun(c.classes, c.width, c.lags));
    const std::string svg = renderSvgFigure(set);
    expectFigureShows(svg, set, allClasses(c.classes));
    // The text stops before a plural s, so it matches "1 cell width" as well as "2 cell widths".
    EXPECT_NE(titleOf(svg).find(std::to_string(c.classes) + " classes, tolerance width " +
                                std::to_string(c.width) + " cell width"),
              std::string::npos);
  }
}

TEST(RenderSvgFigure, DrawsOnlyTheChosenClasses) {
  const TransiogramSet set = setOf(testing::makeSmoothRun(9, 2, 10));
  // A run of neighbours and a single class, which the title shortens to "2-4, 7".
  const std::vector<int32_t> chosen = {2, 3, 4, 7};
  const std::string svg = renderSvgFigure(set, chosen);
  expectFigureShows(svg, set, chosen);
  EXPECT_NE(titleOf(svg).find("classes 2-4, 7 of 9, tolerance width 2"), std::string::npos);
  EXPECT_EQ(svg.find("panel-1-"), std::string::npos);
  // Class 10 does not exist in a set of nine, and one such class makes the whole call fail
  // although 3 is valid.
  EXPECT_THROW(renderSvgFigure(set, {3, 10}), PlotError);
}

TEST(RenderSvgFigure, DrawsARunWithoutLagsAsItsLagZeroPoints) {
  const TransiogramSet set = setOf(testing::makeSmoothRun(3, 5, 0));
  const std::string svg = renderSvgFigure(set);
  const auto root = testing::parseXmlDocument(svg);
  const auto curves = testing::elementsWhere(
      *root, [](const XmlElement& e) { return e.name == "polyline" && e.hasClass("transiogram"); });
  // Three classes give nine curves even without lags, each holding just the point at lag 0.
  ASSERT_EQ(curves.size(), 9u);
  for (const XmlElement* curve : curves) EXPECT_EQ(pointsOf(*curve).size(), 1u);
}

TEST(RenderSvgFigure, SpansLagCentresBeyondOneThousand) {
  // Wide lags: the axis reaches the last centre and its labels stay apart.
  const TransiogramSet set = setOf(testing::makeSmoothRun(3, 100, 30));
  expectFigureShows(renderSvgFigure(set), set, allClasses(3));
}

TEST(XmlText, EscapesMarkupAndDropsForbiddenCharacters) {
  EXPECT_EQ(escapeXml("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&apos;d&apos;");
  // The control bytes 0x01 and 0x7f each turn into a question mark, while the tab stays. The
  // length of 6 counts every byte between the quotes.
  EXPECT_EQ(escapeXml(std::string("x\x01y\x7f\tz", 6)), "x?y?\tz");
  const std::string text = "<text>" + escapeXml("p&q < 1") + "</text>";
  // Parsing undoes the escaping, so the reader gets the original text back.
  EXPECT_EQ(testing::parseXmlDocument(text)->text, "p&q < 1");
}

TEST(XmlText, WritesCoordinatesWithTwoDecimalsAtMost) {
  // Trailing zeros and a bare decimal point are dropped, -0.004 becomes "0" without a sign, and
  // 99.999 rounds up to "100".
  const std::pair<double, const char*> cases[] = {
      {12.5, "12.5"}, {7, "7"}, {0.25, "0.25"}, {0.004, "0"}, {-0.004, "0"},
      {1234.567, "1234.57"}, {-3.1, "-3.1"}, {99.999, "100"}};
  for (const auto& [value, text] : cases) {
    // A fresh string for every case, since appendNumber adds to what is there.
    std::string out;
    appendNumber(out, value);
    EXPECT_EQ(out, text) << value;
  }
}

TEST(XmlDocument, RefusesWhatIsNotWellFormed) {
  // The figure tests rely on the parser to refuse broken output. These cases cover crossed tags,
  // unquoted and repeated attributes, a bare ampersand, an undeclared entity, two roots, an
  // unclosed element, a control character and text without a root.
  for (const char* bad : {"<a><b></a></b>", "<a x=1/>", "<a x='1' x='2'/>", "<a>&</a>",
                          "<a>&nbsp;</a>", "<a/><b/>", "<a>", "<a>\x01</a>", "text"}) {
    EXPECT_THROW(testing::parseXmlDocument(bad), std::runtime_error) << bad;
  }
  // The counterpart: a declaration, an escaped ampersand, a comment, an empty element and a final
  // line break are all accepted.
  EXPECT_NO_THROW(testing::parseXmlDocument("<?xml version=\"1.0\"?>\n<a b=\"&amp;\"><!-- c --><d/></a>\n"));
}

}  // namespace
}  // namespace vesculan::plot
