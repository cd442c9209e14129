/*
 * Renders transiogram figures to SVG, parses them back and checks that they show the data they
 * were made from. Most tests turn a fixture run into a set with setOf, draw it with render and
 * read the result with readFigure, which collects sizes, ids and ticks. The expected place of a
 * value is then worked out from the figure's own labelled ticks, through ticksWithin and axisOf,
 * and compared with the points that subpathsOf finds in a curve. The last tests cover the XML
 * escaping, the number format and the parser that the others rely on.
 */
#include "figure/svg_figure.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "figure/figure_samples.hpp"
#include "figure/plot_error.hpp"
#include "figure/result_file_fixture.hpp"
#include "figure/transiogram_figure_data.hpp"
#include "figure/xml_document.hpp"
#include "figure/xml_text.hpp"

namespace vesculan::plot {
namespace {

using testing::XmlElement;
using Point = std::pair<double, double>;

// The set a run's files give back: the run's values as the files write them.
TransiogramSet setOf(const testing::FixtureRun& run) {
  TransiogramSet set(run.classCount, run.lagWidth, run.lagCount);
  for (int32_t k = 1; k <= run.classCount; ++k) {
    set.setClassProportion(k, testing::writtenValue(run.proportions[static_cast<size_t>(k - 1)]));
  }
  for (int32_t i = 1; i <= run.classCount; ++i) {
    for (int32_t j = 1; j <= run.classCount; ++j) {
      // The run stores no lag 0, so it is filled in the way fixtureFileText writes it: 1 from a
      // class to itself, 0 to another.
      set.setProbability(i, j, 0, i == j ? 1.0 : 0.0);
      for (int32_t lag = 1; lag <= run.lagCount; ++lag) {
        set.setProbability(i, j, lag, testing::writtenValue(run.probability(i, j, lag)));
      }
    }
  }
  return set;
}

double attributeNumber(const XmlElement& element, const char* name) {
  const std::string* value = element.attribute(name);
  // Throwing makes a missing attribute fail the test, where a default of 0 could pass for a real
  // coordinate.
  if (!value) throw std::runtime_error("<" + element.name + "> lacks " + name);
  return std::stod(*value);
}

// The subpaths of a curve's "M x,y L x,y ... M ..." path; a point given twice in a row (a
// lone value) counts once.
std::vector<std::vector<Point>> subpathsOf(const XmlElement& path) {
  std::vector<std::vector<Point>> subpaths;
  const std::string d = path.attributeOr("d");
  size_t at = 0;
  // Each pass takes one letter and the text up to the next M or L as its x,y pair. "M0,1 L2,3 M5,6
  // L5,6" gives two subpaths, {(0,1), (2,3)} and {(5,6)}.
  while (at < d.size()) {
    const char command = d[at++];
    const size_t end = d.find_first_of("ML", at);
    const std::string pair = d.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t comma = pair.find(',');
    const Point point{std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))};
    if (command == 'M') {
      subpaths.emplace_back();
    } else if (command != 'L' || subpaths.empty()) {
      throw std::runtime_error("unexpected path command in " + d);
    }
    // A repeated point is printed the same way twice, so exact comparison of doubles works.
    // Neighbouring lags that print alike would merge too, so there is one point per lag only while
    // x or y changes between them.
    if (subpaths.back().empty() || subpaths.back().back() != point) subpaths.back().push_back(point);
    at = end == std::string::npos ? d.size() : end;
  }
  return subpaths;
}

// The 0.01 slack in contains allows for coordinates rounded to two decimals in the SVG.
struct Rectangle {
  double x, y, width, height;
  bool contains(double px, double py) const {
    return px >= x - 0.01 && px <= x + width + 0.01 && py >= y - 0.01 && py <= y + height + 0.01;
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
  // The value below means something only when labelled is true; ticksOf leaves 0 in it otherwise.
  bool labelled;
  double value;
};

// The flag vertical describes the tick's line, which is upright on the x axis. Its position is
// then an x and its panel end the smaller y, since y grows downwards in SVG. On the y axis the
// position is a y and the panel end the larger x. Ticks of the whole figure come back in one list,
// which ticksWithin narrows to a panel.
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
    tick.across = vertical ? std::min(attributeNumber(*line, "y1"), attributeNumber(*line, "y2"))
                           : std::max(attributeNumber(*line, "x1"), attributeNumber(*line, "x2"));
    tick.labelled = label != nullptr;
    tick.value = label ? std::stod(label->text) : 0;
    ticks.push_back(tick);
  });
  return ticks;
}

// The linear map from value to position that the labelled ticks show.
struct ShownAxis {
  double origin = 0, scale = 0;
  double at(double value) const { return origin + scale * value; }
};

// Reads the axis off the first and last labelled ticks, whose wide span keeps the effect of
// rounded positions small. Ticks labelled 0 at 10 and 20 at 110 give scale 5 and origin 10, so 4
// lies at 30. The ticks must belong to one axis: with those of several panels, the first and last
// label could read the same value and the division would be by zero.
ShownAxis axisOf(const std::vector<ShownTick>& ticks) {
  std::vector<ShownTick> labelled;
  for (const ShownTick& tick : ticks) {
    if (tick.labelled) labelled.push_back(tick);
  }
  if (labelled.size() < 2) throw std::runtime_error("fewer than two labelled ticks on an axis");
  const ShownTick& a = labelled.front();
  const ShownTick& b = labelled.back();
  ShownAxis axis;
  axis.scale = (b.position - a.position) / (b.value - a.value);
  axis.origin = a.position - axis.scale * a.value;
  for (const ShownTick& tick : labelled) {
    // Labels between the two ends did not shape the line, so this shows whether they agree with
    // it. The check is non-fatal and counts against the test that is running.
    EXPECT_NEAR(tick.position, axis.at(tick.value), 0.02) << "a tick off its axis";
  }
  return axis;
}

// The ticks whose position lies in [low, high] and whose line ends near `across` (any
// when across is NaN).
std::vector<ShownTick> ticksWithin(const std::vector<ShownTick>& ticks, double low, double high,
                                   double across = NAN) {
  // A panel's ticks are picked by where they stand. across is needed when panels side by side have
  // ticks of their own at the same heights, which the position alone cannot tell apart.
  std::vector<ShownTick> inside;
  for (const ShownTick& tick : ticks) {
    if (tick.position < low - 0.01 || tick.position > high + 0.01) continue;
    if (!std::isnan(across) && std::fabs(tick.across - across) > 0.02) continue;
    inside.push_back(tick);
  }
  return inside;
}

// ids holds pointers into the tree that root owns, so they are good only while that tree lives.
// Moving a ShownFigure keeps them good, since the elements stay where they are on the heap.
struct ShownFigure {
  std::unique_ptr<XmlElement> root;
  double width = 0, height = 0;
  std::map<std::string, const XmlElement*> ids;
  std::vector<ShownTick> xTicks, yTicks;

  const XmlElement& byId(const std::string& id) const {
    const auto found = ids.find(id);
    if (found == ids.end()) throw std::runtime_error("no element " + id);
    return *found->second;
  }
  bool has(const std::string& id) const { return ids.count(id) != 0; }
  std::vector<const XmlElement*> all(const std::string& name, const std::string& cssClass) const {
    return testing::elementsWhere(*root, [&](const XmlElement& e) {
      return e.name == name && (cssClass.empty() || e.hasClass(cssClass));
    });
  }
};

// Parses a figure and checks what every figure must be: SVG sized by its viewBox to fit a
// window, ids once each.
ShownFigure readFigure(const std::string& svg) {
  ShownFigure figure;
  figure.root = testing::parseXmlDocument(svg);
  const XmlElement& root = *figure.root;
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(root.attributeOr("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(root.attributeOr("width"), "100%");
  EXPECT_EQ(root.attribute("height"), nullptr);
  std::istringstream viewBox(root.attributeOr("viewBox"));
  // Starting at -1 makes an empty viewBox fail the checks below, which a start at 0 would let
  // pass.
  double x = -1, y = -1;
  viewBox >> x >> y >> figure.width >> figure.height;
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_GT(figure.width, 100);
  EXPECT_GT(figure.height, 100);
  testing::forEachElement(root, [&](const XmlElement& element) {
    if (const std::string* id = element.attribute("id")) {
      EXPECT_TRUE(figure.ids.emplace(*id, &element).second) << "id " << *id << " is repeated";
    }
  });
  figure.xTicks = ticksOf(root, "x-tick", true);
  figure.yTicks = ticksOf(root, "y-tick", false);
  return figure;
}

std::string pairText(int32_t from, int32_t to) {
  return std::to_string(from) + "-" + std::to_string(to);
}

std::vector<int32_t> allClasses(int32_t count) {
  std::vector<int32_t> classes;
  for (int32_t k = 1; k <= count; ++k) classes.push_back(k);
  return classes;
}

// Checks that the figure shows the set: the panel matrix, each curve's points where the
// figure's own axes put the lag centres and probabilities, each proportion line at its
// level, ticks and labels on the outer panels only, class labels on both sides.
void expectFigureShows(const std::string& svg, const TransiogramSet& set,
                       const std::vector<int32_t>& classes, int32_t lastLag) {
  // Expected positions come from tick labels and not from layout numbers, so a change of margins
  // or panel size leaves these checks valid. The ASSERT lines return from this function only, and
  // the caller goes on; they guard the indexing of labels and points further down.
  const ShownFigure figure = readFigure(svg);
  const size_t n = classes.size();
  ASSERT_EQ(figure.all("rect", "panel").size(), n * n);
  ASSERT_EQ(figure.all("path", "transiogram").size(), n * n);
  ASSERT_EQ(figure.all("line", "proportion").size(), n * n);

  // The first and last diagonal panels are the top left and bottom right corners of the matrix, so
  // classes must hold at least one entry.
  const Rectangle first = rectangleOf(figure.byId("panel-" + pairText(classes.front(), classes.front())));
  const Rectangle last = rectangleOf(figure.byId("panel-" + pairText(classes.back(), classes.back())));
  const Rectangle matrix{first.x, first.y, last.x + last.width - first.x,
                         last.y + last.height - first.y};
  EXPECT_LE(matrix.x + matrix.width, figure.width);
  EXPECT_LE(matrix.y + matrix.height, figure.height);
  // Ticks stand outside the matrix only: below the bottom row, left of the first column.
  for (const ShownTick& tick : figure.xTicks) EXPECT_GE(tick.across, matrix.y + matrix.height - 0.01);
  for (const ShownTick& tick : figure.yTicks) EXPECT_LE(tick.across, matrix.x + 0.01);
  // No text stands inside the matrix.
  testing::forEachElement(*figure.root, [&](const XmlElement& element) {
    if (element.name != "text") return;
    const double x = attributeNumber(element, "x");
    const double y = attributeNumber(element, "y");
    EXPECT_FALSE(x > matrix.x && x < matrix.x + matrix.width && y > matrix.y &&
                 y < matrix.y + matrix.height)
        << "text \"" << element.text << "\" inside the panels";
    EXPECT_TRUE(x >= 0 && x <= figure.width && y >= 0 && y <= figure.height) << element.text;
  });

  // Both lists are taken to run in the order of classes, as they are matched to columns and rows
  // by index below.
  const auto columnLabels = figure.all("text", "column-label");
  const auto rowLabels = figure.all("text", "row-label");
  ASSERT_EQ(columnLabels.size(), n);
  ASSERT_EQ(rowLabels.size(), n);

  for (size_t row = 0; row < n; ++row) {
    for (size_t column = 0; column < n; ++column) {
      const int32_t from = classes[row];
      const int32_t to = classes[column];
      const std::string pair = pairText(from, to);
      SCOPED_TRACE("panel " + pair);
      const XmlElement& panel = figure.byId("panel-" + pair);
      EXPECT_EQ(panel.hasClass("auto"), from == to);
      const Rectangle box = rectangleOf(panel);

      // Inner panels have no ticks of their own here, so a panel takes the ticks that share its x
      // span or its y span.
      const ShownAxis xAxis = axisOf(ticksWithin(figure.xTicks, box.x, box.x + box.width));
      const ShownAxis yAxis = axisOf(ticksWithin(figure.yTicks, box.y, box.y + box.height));
      EXPECT_GT(xAxis.scale, 0);
      EXPECT_LT(yAxis.scale, 0);  // probability grows upwards

      // The last number of a curve's id is its series, and a plain set has one. Without gaps the
      // curve is a single subpath with a point for each lag from 0 up, which is why the index
      // below is the lag.
      const auto subpaths = subpathsOf(figure.byId("curve-" + pair + "-1"));
      ASSERT_EQ(subpaths.size(), 1u);
      const auto& points = subpaths.front();
      ASSERT_EQ(points.size(), static_cast<size_t>(lastLag) + 1);
      for (int32_t lag = 0; lag <= lastLag; ++lag) {
        const auto [x, y] = points[static_cast<size_t>(lag)];
        // The drawn point and the ticks behind the axis are each rounded to two decimals, up to
        // 0.005 apiece, so the tolerance sits just above their sum of 0.01.
        EXPECT_NEAR(x, xAxis.at(static_cast<double>(set.lagCentre(lag))), 0.012) << "lag " << lag;
        EXPECT_NEAR(y, yAxis.at(set.probability(from, to, lag)), 0.012) << "lag " << lag;
        EXPECT_TRUE(box.contains(x, y)) << "lag " << lag << " outside its panel";
      }

      const XmlElement& level = figure.byId("proportion-" + pair);
      // A transiogram levels off at the proportion of the class it enters, so the line's height
      // depends on the column and not on the row.
      const double expectedY = yAxis.at(set.classProportion(to));
      EXPECT_NEAR(attributeNumber(level, "y1"), expectedY, 0.012);
      EXPECT_NEAR(attributeNumber(level, "y2"), expectedY, 0.012);
      EXPECT_NEAR(attributeNumber(level, "x1"), xAxis.at(0), 0.012);
      EXPECT_NEAR(attributeNumber(level, "x2"), points.back().first, 0.012);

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

std::string titleOf(const std::string& svg) {
  // Only children of the root are looked at, since a cut label has a title of its own. Without a
  // title the result is empty and the caller's comparison fails.
  const auto root = testing::parseXmlDocument(svg);
  for (const auto& child : root->children) {
    if (child->name == "title") return child->text;
  }
  return {};
}

std::string render(const TransiogramSet& set, const std::vector<int32_t>& classes = {},
                   FigureOptions options = {}) {
  return renderSvgFigure(figureDataOf(set, classes), options);
}

TEST(RenderSvgFigure, ShowsTheWorkedExampleWhereItsAxesSay) {
  // The run is rounded before it is drawn: p(1,1) is 1, 0.6, 0.5 and 0.0313 over lags 0 to 3, and
  // its curve must show these four points.
  const TransiogramSet set = setOf(testing::makeWorkedExampleRun());
  const std::string svg = render(set);
  expectFigureShows(svg, set, {1, 2}, 3);
  EXPECT_EQ(titleOf(svg),
            "Omnidirectional experimental transiograms: 2 classes, lag width 2 cell "
            "widths, 3 lags");
}

TEST(RenderSvgFigure, ShowsEveryPanelFromTwoToThirtyFiveClasses) {
  struct Case {
    int32_t classes, width, lags;
  };
  // The cases include a single lag, where a curve has two points, a matrix of 35 by 35 panels, and
  // width 100 with 30 lags, whose last centre by the fixture's formula is 3000 - 50 = 2950.
  for (const Case c : {Case{2, 1, 1}, Case{9, 2, 40}, Case{16, 3, 25}, Case{35, 1, 12},
                       Case{3, 100, 30}}) {
    SCOPED_TRACE(std::to_string(c.classes) + " classes");
    const TransiogramSet set = setOf(testing::makeSmoothRun(c.classes, c.width, c.lags));
    const std::string svg = render(set);
    expectFigureShows(svg, set, allClasses(c.classes), c.lags);
    // The search text ends at "cell width" so that it matches both the singular and the plural.
    EXPECT_NE(titleOf(svg).find(std::to_string(c.classes) + " classes, lag width " +
                                std::to_string(c.width) + " cell width"),
              std::string::npos);
  }
}

TEST(RenderSvgFigure, DrawsOnlyTheChosenClassesAndLags) {
  const TransiogramSet set = setOf(testing::makeSmoothRun(9, 2, 10));
  const std::vector<int32_t> chosen = {2, 3, 4, 7};
  std::string svg = render(set, chosen);
  expectFigureShows(svg, set, chosen, 10);
  // Consecutive classes are joined in the title: 2, 3 and 4 read 2-4, and 7 stands alone.
  EXPECT_NE(titleOf(svg).find("classes 2-4, 7 of 9, lag width 2"), std::string::npos);
  EXPECT_EQ(svg.find("panel-1-"), std::string::npos);
  EXPECT_THROW(render(set, {3, 10}), PlotError);

  // The distance axis ends at the last lag drawn.
  FigureOptions options;
  options.maxLag = 4;
  svg = render(set, chosen, options);
  expectFigureShows(svg, set, chosen, 4);
  EXPECT_NE(titleOf(svg).find(", lags 1 to 4 of 10"), std::string::npos) << titleOf(svg);
  // A limit above the 10 lags of the set is no error and draws all 10.
  options.maxLag = 11;
  expectFigureShows(render(set, {}, options), set, allClasses(9), 10);
}

TEST(RenderSvgFigure, LeavesAGapWhereAFromClassHadNoPairs) {
  TransiogramSet set = setOf(testing::makeSmoothRun(3, 1, 8));
  // Class 2: no pairs at lags 3, 4 and 6, so lag 5 stands alone; class 3 none at lag 8.
  for (const int32_t lag : {3, 4, 6}) set.markWithoutPairs(2, lag);
  set.markWithoutPairs(3, 8);
  set.markWithoutPairs(1, 1);
  const ShownFigure figure = readFigure(render(set));
  // Class 1 lacks lag 1, which leaves lag 0 alone and then 2 to 8. Class 2 has 0 to 2, then 5,
  // then 7 and 8. Class 3 has 0 to 7. A gap belongs to the from class, so the same lengths are
  // expected for each to class.
  const std::map<int32_t, std::vector<size_t>> expectedRuns = {
      {1, {1, 7}}, {2, {3, 1, 2}}, {3, {8}}};  // lengths of the runs of lags with values
  for (int32_t to = 1; to <= 3; ++to) {
    for (const auto& [from, runs] : expectedRuns) {
      SCOPED_TRACE(pairText(from, to));
      const auto subpaths = subpathsOf(figure.byId("curve-" + pairText(from, to) + "-1"));
      std::vector<size_t> lengths;
      for (const auto& subpath : subpaths) lengths.push_back(subpath.size());
      EXPECT_EQ(lengths, runs);
    }
  }
  // Every value has its marker, the lone one too: a disc of two arcs each.
  const std::string d = figure.byId("markers-2-2-1").attributeOr("d");
  EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 6) << d;  // lags 0, 1, 2, 5, 7 and 8
  EXPECT_EQ(std::count(d.begin(), d.end(), 'a'), 12) << d;
}

TEST(RenderSvgFigure, PutsDistanceTicksAtRoundNumbers) {
  struct Case {
    int32_t classes, width, lags;
    std::optional<double> cellSize = std::nullopt;
  };
  // With a cell size the axis is in map units: 7 lags of width 1 at 0.5 end at 3.5. The 3000 lags
  // of width 100 end at 300000 - 50 = 299950, which tests large labels.
  for (const Case c : {Case{2, 1, 1}, Case{3, 2, 64}, Case{9, 2, 40}, Case{35, 1, 12},
                       Case{4, 100, 3000}, Case{3, 1, 7, 0.5}, Case{5, 2, 64, 40},
                       Case{35, 3, 100, 25}}) {
    SCOPED_TRACE(std::to_string(c.classes) + " classes, width " + std::to_string(c.width) +
                 ", " + std::to_string(c.lags) + " lags");
    FigureData data = figureDataOf(setOf(testing::makeSmoothRun(c.classes, c.width, c.lags)));
    data.cellSize = c.cellSize;
    const ShownFigure figure = readFigure(renderSvgFigure(data));
    const Rectangle box = rectangleOf(figure.byId("panel-1-1"));
    const auto ticks = ticksWithin(figure.xTicks, box.x, box.x + box.width);
    const ShownAxis axis = axisOf(ticks);
    std::vector<double> values;
    std::vector<double> labelled;
    for (const ShownTick& tick : ticks) {
      // Turning positions back into values through the axis covers the unlabelled ticks too.
      values.push_back((tick.position - axis.origin) / axis.scale);
      if (tick.labelled) labelled.push_back(tick.value);
    }
    ASSERT_GE(labelled.size(), 2u);
    EXPECT_EQ(labelled.front(), 0);
    const double shownStep = values[1] - values[0];
    // Finds the power of ten at or below the step. The factor 1.001 helps a step that rounding
    // left just short: 9.995 becomes about 10.005, which gives scale 10 and mantissa 0.9995,
    // accepted as 1. Without it the scale would be 1 and the mantissa 9.995. A step of 19.99 gives
    // 10 and 1.999, accepted as 2.
    const double scale = std::pow(10.0, std::floor(std::log10(shownStep * 1.001)));
    const double mantissa = shownStep / scale;
    EXPECT_TRUE(std::fabs(mantissa - 1) < 0.01 || std::fabs(mantissa - 2) < 0.01 ||
                std::fabs(mantissa - 5) < 0.01)
        << "step " << shownStep;
    const double step = std::round(mantissa) * scale;  // the positions hold two decimals
    // Tick k must stand at k steps, so the ticks start at 0 and none is left out.
    for (size_t k = 0; k < values.size(); ++k) {
      EXPECT_NEAR(values[k], static_cast<double>(k) * step, step * 1e-3);
    }
    for (const double value : labelled) {
      EXPECT_NEAR(value / step, std::round(value / step), 1e-6) << value;
    }
    // About five steps, more than the two ends where the panels have room.
    if (c.classes <= 9 && c.lags * c.width > 1) {
      EXPECT_GE(values.size(), 3u);
      EXPECT_GE(labelled.size(), 3u);
    }
    EXPECT_LE(values.size(), 8u);
  }
}

TEST(RenderSvgFigure, FitsOneProbabilityRangePerColumnOnRequest) {
  // Class 3 is rare: with its own range the transiograms into it fill their panels; the
  // auto-transiograms keep 0 to 1.
  testing::FixtureRun run = testing::makeSmoothRun(3, 1, 20);
  run.proportions = {0.6f, 0.36f, 0.04f};
  for (int32_t from = 1; from <= 2; ++from) {
    for (int32_t lag = 1; lag <= 20; ++lag) {
      // The values fall from 0.05 + 0.03 * 19 / 20 = 0.0785 at lag 1 to 0.05 at lag 20, close to
      // the class's proportion of 0.04.
      run.probability(from, 3, lag) = 0.05f + 0.03f * static_cast<float>(20 - lag) / 20;
    }
  }
  const TransiogramSet set = setOf(run);
  FigureOptions options;
  options.range = ProbabilityRange::column;
  const ShownFigure figure = readFigure(render(set, {}, options));
  for (int32_t row = 1; row <= 3; ++row) {
    for (int32_t column = 1; column <= 3; ++column) {
      const std::string pair = pairText(row, column);
      SCOPED_TRACE(pair);
      const Rectangle box = rectangleOf(figure.byId("panel-" + pair));
      // Every panel carries its own labelled ticks, left of it.
      const auto ticks = ticksWithin(figure.yTicks, box.y, box.y + box.height, box.x);
      const ShownAxis axis = axisOf(ticks);
      double top = 0;
      for (const ShownTick& tick : ticks) top = std::max(top, tick.value);
      if (row == column) {
        EXPECT_EQ(top, 1.0);
      } else if (column == 3) {
        // 0.0785 at most, so the axis ends a little above that, not at 1.
        EXPECT_GE(top, 0.0785);
        EXPECT_LE(top, 0.1 + 1e-9);
      }
      EXPECT_NEAR(axis.at(top), box.y + 6, 0.02);  // the top of the plotting area
      const XmlElement& curve = figure.byId("curve-" + pair + "-1");
      // Each curve must be clipped to its own panel, so the clip's id carries the same pair as the
      // curve's.
      EXPECT_EQ(curve.attributeOr("clip-path"), "url(#panel-clip-" + pair + ")");
      const auto subpaths = subpathsOf(curve);
      ASSERT_EQ(subpaths.size(), 1u);
      for (int32_t lag = 0; lag <= 20; ++lag) {
        const auto [x, y] = subpaths.front()[static_cast<size_t>(lag)];
        EXPECT_NEAR(y, axis.at(set.probability(row, column, lag)), 0.02) << lag;
        EXPECT_TRUE(box.contains(x, y)) << lag;
      }
      EXPECT_NEAR(attributeNumber(figure.byId("proportion-" + pair), "y1"),
                  axis.at(set.classProportion(column)), 0.02);
    }
  }
}

TEST(RenderSvgFigure, NamesClassesAndDirectionsAndMeasuresInMapUnits) {
  const FigureData data = testing::makeDirectionalFigure(4, 10);
  const ShownFigure figure = readFigure(renderSvgFigure(data));

  // Labels show the names; one too long for its place is cut and keeps the whole in a title.
  const auto columnLabels = figure.all("text", "column-label");
  const auto rowLabels = figure.all("text", "row-label");
  ASSERT_EQ(columnLabels.size(), 4u);
  EXPECT_EQ(columnLabels[0]->text, "Rd10A");
  EXPECT_EQ(rowLabels[3]->text, "Sand & <clay>");
  bool cut = false;
  for (const XmlElement* label : rowLabels) {
    if (label->text.find("\xE2\x80\xA6") != std::string::npos) {
      cut = true;
      // The parsed text of a cut label is expected to hold its title as well, so the whole name is
      // looked for in the same string.
      EXPECT_NE(label->text.find("class 3: Bkd26/VII with a very long soil unit name"),
                std::string::npos);
    }
  }
  // Without this the loop above would also pass if no label had been cut.
  EXPECT_TRUE(cut);
  const auto axisTitles = figure.all("text", "lag-axis-title");
  ASSERT_EQ(axisTitles.size(), 1u);
  EXPECT_EQ(axisTitles[0]->text, "lag centre h (m)");

  // Three curves in every panel, told apart by colour and dashes, at lag x 40 m.
  std::set<std::pair<std::string, std::string>> looks;
  testing::forEachElement(*figure.root, [&](const XmlElement& element) {
    if (element.name == "g" && element.hasClass("transiograms")) {
      looks.insert({element.attributeOr("stroke"), element.attributeOr("stroke-dasharray")});
      // One group per direction holds the curves of the whole matrix, 4 * 4 = 16.
      EXPECT_EQ(element.children.size(), 16u);
    }
  });
  EXPECT_EQ(looks.size(), 3u);
  std::set<std::string> colours, dashes;
  for (const auto& [colour, dash] : looks) {
    colours.insert(colour);
    dashes.insert(dash);
  }
  // Colour alone and dashes alone must each tell the three apart, which three distinct pairs would
  // not ensure.
  EXPECT_EQ(colours.size(), 3u);
  EXPECT_EQ(dashes.size(), 3u);
  const Rectangle box = rectangleOf(figure.byId("panel-1-3"));
  const ShownAxis xAxis = axisOf(ticksWithin(figure.xTicks, box.x, box.x + box.width));
  const auto eastWest = subpathsOf(figure.byId("curve-1-3-1"));
  ASSERT_EQ(eastWest.size(), 1u);
  // This curve has no gap, so index 7 is lag 7, at 7 * 40 = 280 on an axis in metres.
  EXPECT_NEAR(eastWest[0][7].first, xAxis.at(7 * 40.0), 0.02);
  EXPECT_EQ(subpathsOf(figure.byId("curve-1-3-2")).size(), 2u);  // the gap at lag 3
  EXPECT_EQ(subpathsOf(figure.byId("curve-2-3-1")).size(), 2u);  // lags 5 and 6

  // The legend names each direction, with the sample in the look of its curves.
  std::vector<std::string> legendTexts;
  std::set<std::pair<std::string, std::string>> legendLooks;
  for (const XmlElement* entry : figure.all("g", "legend-entry")) {
    for (const auto& child : entry->children) {
      if (child->name == "text") legendTexts.push_back(child->text);
      if (child->name == "g" && child->hasClass("legend-sample")) {
        legendLooks.insert({child->attributeOr("stroke"), child->attributeOr("stroke-dasharray")});
      }
    }
  }
  EXPECT_EQ(legendTexts, (std::vector<std::string>{"E-W", "N-S", "NE-SW", "proportion of class j",
                                                   "auto-transiogram (i = j)"}));
  // Only the directions are expected to have a legend-sample group; one with another look would
  // make the sets differ.
  EXPECT_EQ(legendLooks, looks);
}

TEST(RenderSvgFigure, RefusesDataWhosePanelsDoNotMatchItsClasses) {
  // The data is built anew for the second check so that one thing is wrong at a time: first the
  // outer list is an entry short, then its second entry is.
  FigureData data = testing::makeDirectionalFigure(2, 3);
  data.series.pop_back();
  EXPECT_THROW(renderSvgFigure(data), PlotError);
  data = testing::makeDirectionalFigure(2, 3);
  data.series[1].pop_back();
  EXPECT_THROW(renderSvgFigure(data), PlotError);
}

TEST(XmlText, EscapesMarkupAndDropsForbiddenCharacters) {
  EXPECT_EQ(escapeXml("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&apos;d&apos;");
  // The bytes 01 and 7f each turn into a question mark, while the tab passes unchanged.
  EXPECT_EQ(escapeXml(std::string("x\x01y\x7f\tz", 6)), "x?y?\tz");
  // UTF-8 passes; a byte that is not (of a file name, say) becomes U+FFFD.
  EXPECT_EQ(escapeXml("Zürich\xff<\xc3"), "Zürich\xEF\xBF\xBD&lt;\xEF\xBF\xBD");
  const std::string text = "<text>" + escapeXml("p&q < 1") + "</text>";
  EXPECT_EQ(testing::parseXmlDocument(text)->text, "p&q < 1");
}

TEST(XmlText, WritesCoordinatesWithTwoDecimalsAtMost) {
  // Zeros after the point are dropped but those before it stay: 12.5 is not padded, and 99.999
  // rounds up to 100. A small negative such as -0.004 gives 0 without a sign.
  const std::pair<double, const char*> cases[] = {
      {12.5, "12.5"}, {7, "7"}, {0.25, "0.25"}, {0.004, "0"}, {-0.004, "0"},
      {1234.567, "1234.57"}, {-3.1, "-3.1"}, {99.999, "100"}};
  for (const auto& [value, text] : cases) {
    std::string out;
    appendNumber(out, value);
    EXPECT_EQ(out, text) << value;
  }
}

TEST(XmlDocument, RefusesWhatIsNotWellFormed) {
  // In order: crossed tags, an unquoted value, a repeated attribute, a bare ampersand, an entity
  // XML does not predefine, a second root, a missing end tag, a control character, and text with
  // no element.
  for (const char* bad : {"<a><b></a></b>", "<a x=1/>", "<a x='1' x='2'/>", "<a>&</a>",
                          "<a>&nbsp;</a>", "<a/><b/>", "<a>", "<a>\x01</a>", "text"}) {
    EXPECT_THROW(testing::parseXmlDocument(bad), std::runtime_error) << bad;
  }
  // A declaration, a comment, an entity in an attribute and a newline after the root must all be
  // accepted.
  EXPECT_NO_THROW(testing::parseXmlDocument("<?xml version=\"1.0\"?>\n<a b=\"&amp;\"><!-- c --><d/></a>\n"));
}

}  // namespace
}  // namespace vesculan::plot
