// The figure model of a result: its classes, series, titles, direction names and fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/models.hpp"
#include "vesculan/points.hpp"

namespace vesculan {
namespace {

// A 4 by 4 grid of three classes, with 7, 5 and 4 cells of classes 1, 2 and 3. With no directions
// given, the result has one omnidirectional series. It is small enough to estimate afresh in each
// test.
Transiograms smallResult(std::vector<Direction> directions = {}) {
  const std::vector<int32_t> cells = {1, 2, 1, 3, 2, 1, 1, 1, 2, 3, 2, 2, 1, 3, 3, 1};
  return estimate(Grid::fromCells(4, 4, 3, cells),
                  {.width = 1, .maxLag = 3, .directions = std::move(directions)});
}

TEST(FigureOfResult, HoldsEveryLagOfEveryClassPair) {
  const Transiograms result = smallResult();
  const FigureData data = figureOf(result, {.cellSize = 2.5, .unit = "m"});
  EXPECT_EQ(data.title, "Omnidirectional experimental transiograms");
  EXPECT_EQ(data.classSummary, "3 classes");
  EXPECT_EQ(data.cellSize, 2.5);
  EXPECT_EQ(data.unit, "m");
  EXPECT_TRUE(data.atMeanDistances);
  EXPECT_TRUE(data.models.empty());
  ASSERT_EQ(data.classes.size(), 3u);
  // One panel for each ordered pair of classes, 3 * 3 = 9.
  ASSERT_EQ(data.series.size(), 9u);
  for (int from = 1; from <= 3; ++from) {
    // Class codes count from 1 and positions in the model from 0, hence the shift by one here and
    // in seriesOf.
    EXPECT_EQ(data.classes[static_cast<size_t>(from - 1)].proportion, result.proportion(from));
    for (int to = 1; to <= 3; ++to) {
      const auto& panel = data.seriesOf(static_cast<size_t>(from - 1), static_cast<size_t>(to - 1));
      ASSERT_EQ(panel.size(), 1u);
      EXPECT_EQ(panel[0].direction, "omnidirectional");
      // Lags 1 to 3 and the point at lag 0, which is the identity: a class is certain to meet
      // itself at distance 0 and no other class.
      ASSERT_EQ(panel[0].points.size(), 4u);
      EXPECT_EQ(panel[0].points[0].probability, from == to ? 1.0 : 0.0);
      EXPECT_EQ(panel[0].points[0].distance, 0.0);
      for (int lag = 1; lag <= 3; ++lag) {
        const SeriesPoint& point = panel[0].points[static_cast<size_t>(lag)];
        EXPECT_EQ(point.lag, lag);
        // Exact equality is meant: the model carries over the result's own number. The cell size
        // of 2.5 is not multiplied in, so whoever reads the distances must scale them.
        EXPECT_EQ(point.distance, result.meanDistance(lag));
        EXPECT_EQ(point.probability, result.probability(from, to, lag));
        EXPECT_EQ(point.fromPairs, result.fromPairs(from, lag));
      }
    }
  }
}

TEST(FigureOfResult, DrawsTheClassesNamedWithTheirNames) {
  // The classes are asked for in the order 3, 1, and the model keeps that order. Names are looked
  // up by code, not by position in the selection: class 3 takes the third name, "sand". The empty
  // second name belongs to class 2, which is not drawn.
  const FigureData data =
      figureOf(smallResult(), {.title = "Soil", .classes = {3, 1}, .classNames = {"clay", "", "sand"}});
  EXPECT_EQ(data.title, "Soil");
  EXPECT_EQ(data.classSummary, "classes 3, 1 of 3");
  ASSERT_EQ(data.classes.size(), 2u);
  EXPECT_EQ(data.classes[0].code, 3);
  EXPECT_EQ(data.classes[0].name, "sand");
  EXPECT_EQ(data.classes[1].name, "clay");
  // Only pairs within the selection get a panel, 2 * 2 = 4.
  EXPECT_EQ(data.series.size(), 4u);
  // The codes just outside the valid range 1 to 3, one on each side.
  for (const int code : {0, 4}) {
    EXPECT_THROW(figureOf(smallResult(), {.classes = {code}}), Error) << code;
  }
}

TEST(FigureOfResult, NamesEachDirectionOnce) {
  // A tolerance of 180 degrees either way takes in every azimuth, so the first direction is named
  // omnidirectional. With a second direction beside it, the title no longer says so.
  const FigureData data = figureOf(smallResult({{0, 180}, {45, 22.5}}));
  EXPECT_EQ(data.title, "Experimental transiograms");
  const auto& panel = data.seriesOf(0, 1);
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_EQ(panel[0].direction, "omnidirectional");
  EXPECT_EQ(panel[1].direction, "azimuth 45\u00b0 \u00b1 22.5\u00b0");
  // A whole number of degrees is written without decimals.
  EXPECT_EQ(directionName({90, 10}), "azimuth 90\u00b0 \u00b1 10\u00b0");
}

// The largest abscissa of a panel's series: the end of the distance axis.
double axisEndOf(const FigureData& data) {
  double end = 0;
  // The first panel is enough, because the distance of a point depends on its lag and not on the
  // pair of classes.
  for (const FigureSeries& series : data.seriesOf(0, 0)) {
    for (const SeriesPoint& point : series.points) end = std::max(end, point.distance);
  }
  return end;
}

TEST(FigureOfResult, DrawsEachFitAsACurveFromTheOriginToTheAxisEnd) {
  const Transiograms result = smallResult();
  const MarkovChainModel markov = fitMarkovChain(result, {});
  const BasicModels spherical = fitBasicModels(result, BasicModelKind::spherical, {});
  FigureFit markovFit = figureFitOf(markov);
  // Ties this fit to the first direction: its curves then point at series 0 and carry that
  // direction's name after their own. The spherical fit stays untied, so its curves have no series
  // and a plain name.
  markovFit.direction = 0;
  const FigureData data = figureOf(result, {.fits = {markovFit, figureFitOf(spherical)}});
  // The curves are stored panel by panel, in step with the series.
  ASSERT_EQ(data.models.size(), data.series.size());
  const double end = axisEndOf(data);
  EXPECT_GT(end, 2.0);  // the mean distance of lag 3
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      const auto models = data.modelsOf(row, column);
      ASSERT_EQ(models.size(), 2u);
      EXPECT_EQ(models[0].name, "Markov chain model (fitted), omnidirectional");
      EXPECT_EQ(models[0].series, 0u);
      EXPECT_EQ(models[1].name, "spherical models (fitted)");
      EXPECT_EQ(models[1].series, std::nullopt);
      for (size_t model = 0; model < 2; ++model) {
        const auto& points = models[model].points;
        // Enough points for the polyline to look like a smooth curve.
        ASSERT_GE(points.size(), 100u);
        EXPECT_EQ(points.front().distance, 0.0);
        // Compared within a few units in the last place, as the last abscissa may be the result of
        // arithmetic; the first must be exactly 0.
        EXPECT_DOUBLE_EQ(points.back().distance, end);
        for (size_t k = 1; k < points.size(); ++k) {
          // Strictly growing distances rule out repeated points and a curve that runs backwards.
          EXPECT_GT(points[k].distance, points[k - 1].distance);
        }
        for (const CurvePoint& point : points) {
          const int from = static_cast<int>(row) + 1;
          const int to = static_cast<int>(column) + 1;
          const double expected = model == 0 ? markov.probability(from, to, point.distance)
                                             : spherical.probability(from, to, point.distance);
          // Exact again: each point must hold what the fitted model itself returns at that very
          // distance, not an interpolated value.
          EXPECT_EQ(point.probability, expected);
        }
      }
    }
  }
}

TEST(FigureOfResult, GivesEachDirectionsFitItsSeriesAndDrawsOneDirectionOnRequest) {
  const Transiograms result = smallResult({{0, 22.5}, {45, 22.5}, {90, 22.5}});
  std::vector<FigureFit> fits;
  // The fits are made for direction 2 first, then 0, and none for direction 1. Their order thus
  // differs from that of the series, which shows whether a curve finds its series by direction or
  // merely by position.
  for (const std::size_t direction : {2u, 0u}) {
    FigureFit fit = figureFitOf(fitMarkovChain(result, {.direction = static_cast<int>(direction)}));
    fit.direction = direction;
    fits.push_back(std::move(fit));
  }
  // One request and what each panel should then hold. modelSeries gives, for each curve, the index
  // of its series within the panel, not the number of its direction in the result.
  struct Case {
    std::optional<std::size_t> direction;
    std::vector<std::string> series;
    std::vector<std::string> models;
    std::vector<std::optional<std::size_t>> modelSeries;
  };
  const std::string a0 = "azimuth 0\u00b0 \u00b1 22.5\u00b0";
  const std::string a45 = "azimuth 45\u00b0 \u00b1 22.5\u00b0";
  const std::string a90 = "azimuth 90\u00b0 \u00b1 22.5\u00b0";
  const std::string markov = "Markov chain model (fitted), ";
  const Case cases[] = {
      {std::nullopt, {a0, a45, a90}, {markov + a90, markov + a0}, {2u, 0u}},
      {2u, {a90}, {markov + a90}, {0u}},
      {1u, {a45}, {}, {}},
  };
  // Without a chosen direction the curves follow the order of the fits and point at series 2 and
  // 0. Choosing direction 2 leaves a single series, so the same fit now points at series 0.
  // Direction 1 has points but no fit, and so no curve.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction ? std::to_string(*c.direction) : "all");
    const FigureData data = figureOf(result, {.fits = fits, .direction = c.direction});
    const auto& panel = data.seriesOf(1, 0);
    ASSERT_EQ(panel.size(), c.series.size());
    for (size_t k = 0; k < panel.size(); ++k) EXPECT_EQ(panel[k].direction, c.series[k]);
    const auto models = data.modelsOf(1, 0);
    ASSERT_EQ(models.size(), c.models.size());
    for (size_t k = 0; k < models.size(); ++k) {
      EXPECT_EQ(models[k].name, c.models[k]);
      EXPECT_EQ(models[k].series, c.modelSeries[k]);
    }
    // A single direction's points stand at that direction's mean distances.
    if (c.direction) {
      const int direction = static_cast<int>(*c.direction);
      for (int lag = 1; lag <= 3; ++lag) {
        const double mean = result.meanDistance(lag, direction);
        // A mean distance that is NaN equals nothing, itself included, so comparing it would fail
        // even for a correct point.
        if (!std::isfinite(mean)) continue;
        EXPECT_EQ(panel[0].points[static_cast<size_t>(lag)].distance, mean);
      }
    }
  }
  // The result holds directions 0 to 2, so 3 is the first index out of range.
  EXPECT_THROW(figureOf(result, {.direction = 3u}), Error);
}

TEST(FigureOfResult, FlagsTheCurvesThatLeaveTheUnitInterval) {
  const Transiograms result = smallResult();
  // A fit can be built by hand from a name, a function of the two class codes and the distance,
  // and an optional direction.
  FigureFit leaving{"made-up models",
                    [](int from, int to, double h) {
                      // At h = 1 this gives 0.1 - 0.2 = -0.1. The distance axis reaches well past
                      // 0.5, so the drawn curve does go below 0.
                      if (from == 2 && to == 3) return 0.1 - 0.2 * h;  // below 0 past h = 0.5
                      // An excess this small comes from floating-point arithmetic and must not
                      // raise the flag.
                      if (from == 3 && to == 1) return 1.0 + 1e-12;     // 1 within rounding
                      return from == to ? 1.0 : 0.0;
                    },
                    std::nullopt};
  const FigureData data = figureOf(result, {.fits = {leaving}});
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      // Only the panel 2 -> 3, at row 1 and column 2, may be flagged; the flag belongs to one
      // curve and not to the whole fit.
      EXPECT_EQ(data.modelsOf(row, column)[0].leavesUnitInterval, row == 1 && column == 2)
          << row << ", " << column;
    }
  }
}

TEST(UnitSymbol, AbbreviatesTheUnitsOfLength) {
  // Spelling, plural and a capital letter make no difference for the metre. A unit without a known
  // symbol, one already abbreviated and an empty one come back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"metre", "m"},   {"Meter", "m"},     {"metres", "m"}, {"kilometre", "km"},
      {"foot", "ft"},   {"US survey foot", "US ft"},        {"degree", "\u00b0"},
      {"m", "m"},       {"furlong", "furlong"},              {"", ""},
  };
  for (const auto& [unit, symbol] : cases) EXPECT_EQ(unitSymbol(unit), symbol) << unit;
}

// Points are counted in map units: the figure says so in its subtitle and axis, without a
// cell size to scale by.
TEST(FigureOfResult, NamesTheMapUnitsOfAResultCountedInThem) {
  // Five points as x, y pairs: (0, 0), (0.1, 0), (0.25, 0), (0.3, 0.1) and (0.05, 0.2), with one
  // code each.
  const std::vector<double> coordinates = {0, 0, 0.1, 0, 0.25, 0, 0.3, 0.1, 0.05, 0.2};
  const std::vector<int32_t> codes = {1, 2, 1, 2, 2};
  const Transiograms result =
      estimatePoints({.dimensions = 2, .coordinates = coordinates, .codes = codes},
                     {.width = 0.1, .maxLag = 3, .classCount = 2});
  const FigureData data = figureOf(result);
  // Must be an ASSERT: the next line dereferences the optional.
  ASSERT_TRUE(data.lagWidthInUnits);
  EXPECT_DOUBLE_EQ(*data.lagWidthInUnits, 0.1);
  const FigureLook look = figureLookOf(data);
  EXPECT_NE(look.subtitle.find("lag width 0.1 map units"), std::string::npos) << look.subtitle;
  EXPECT_EQ(look.distanceTitle, "mean lag distance h (map units)");
  // The counterpart: a result from a grid, drawn without a cell size, gives its lag width in cell
  // widths.
  const FigureLook inCells = figureLookOf(figureOf(smallResult()));
  EXPECT_NE(inCells.subtitle.find("lag width 1 cell width"), std::string::npos) << inCells.subtitle;
}

}  // namespace
}  // namespace vesculan
