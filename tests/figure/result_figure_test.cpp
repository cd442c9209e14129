// The figure model of a result: its classes, series, titles, direction names and fits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/models.hpp"

namespace vesculan {
namespace {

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
  ASSERT_EQ(data.classes.size(), 3u);
  ASSERT_EQ(data.series.size(), 9u);
  for (int from = 1; from <= 3; ++from) {
    EXPECT_EQ(data.classes[static_cast<size_t>(from - 1)].proportion, result.proportion(from));
    for (int to = 1; to <= 3; ++to) {
      const auto& panel = data.seriesOf(static_cast<size_t>(from - 1), static_cast<size_t>(to - 1));
      ASSERT_EQ(panel.size(), 1u);
      EXPECT_EQ(panel[0].direction, "omnidirectional");
      ASSERT_EQ(panel[0].points.size(), 4u);
      EXPECT_EQ(panel[0].points[0].probability, from == to ? 1.0 : 0.0);
      for (int lag = 1; lag <= 3; ++lag) {
        const SeriesPoint& point = panel[0].points[static_cast<size_t>(lag)];
        EXPECT_EQ(point.lag, lag);
        EXPECT_EQ(point.lagCentre, result.lagCentre(lag));
        EXPECT_EQ(point.probability, result.probability(from, to, lag));
      }
    }
  }
}

TEST(FigureOfResult, DrawsTheClassesNamedWithTheirNames) {
  const FigureData data =
      figureOf(smallResult(), {.title = "Soil", .classes = {3, 1}, .classNames = {"clay", "", "sand"}});
  EXPECT_EQ(data.title, "Soil");
  EXPECT_EQ(data.classSummary, "classes 3, 1 of 3");
  ASSERT_EQ(data.classes.size(), 2u);
  EXPECT_EQ(data.classes[0].code, 3);
  EXPECT_EQ(data.classes[0].name, "sand");
  EXPECT_EQ(data.classes[1].name, "clay");
  EXPECT_EQ(data.series.size(), 4u);
  for (const int code : {0, 4}) {
    EXPECT_THROW(figureOf(smallResult(), {.classes = {code}}), Error) << code;
  }
}

TEST(FigureOfResult, NamesEachDirectionOnce) {
  const FigureData data = figureOf(smallResult({{0, 180}, {45, 22.5}}));
  EXPECT_EQ(data.title, "Experimental transiograms");
  const auto& panel = data.seriesOf(0, 1);
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_EQ(panel[0].direction, "omnidirectional");
  EXPECT_EQ(panel[1].direction, "azimuth 45\u00b0 \u00b1 22.5\u00b0");
  EXPECT_EQ(directionName({90, 10}), "azimuth 90\u00b0 \u00b1 10\u00b0");
}

TEST(FigureOfResult, AddsEachFitAtTheLagsOfTheDirections) {
  const Transiograms result = smallResult();
  const MarkovChainModel markov = fitMarkovChain(result, {});
  const BasicModels spherical = fitBasicModels(result, BasicModelKind::spherical, {});
  const FigureData data =
      figureOf(result, {.fits = {figureFitOf(markov), figureFitOf(spherical)}});
  const auto& panel = data.seriesOf(1, 2);
  ASSERT_EQ(panel.size(), 3u);
  EXPECT_EQ(panel[1].direction, "Markov chain model (fitted)");
  EXPECT_EQ(panel[2].direction, "spherical models (fitted)");
  ASSERT_EQ(panel[1].points.size(), panel[0].points.size());
  for (size_t index = 0; index < panel[0].points.size(); ++index) {
    const double h = panel[0].points[index].lagCentre;
    EXPECT_EQ(panel[1].points[index].lagCentre, h);
    EXPECT_EQ(panel[1].points[index].probability, markov.probability(2, 3, h));
    EXPECT_EQ(panel[2].points[index].probability, spherical.probability(2, 3, h));
  }
  const std::string svg = renderTransiogramFigure(data);
  EXPECT_NE(svg.find("Markov chain model (fitted)"), std::string::npos);
}

}  // namespace
}  // namespace vesculan
