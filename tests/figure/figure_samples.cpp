/*
 * Computes figure models from closed formulas, without running an estimator. Each probability
 * decays exponentially from 1 for a class to itself, or from 0 for two different classes, towards
 * a sill of 1 / classCount, so the values of one from-class sum to 1 wherever they exist. Panels
 * are appended with the from-class in the outer loop, and a gap stays in its place as an empty
 * optional.
 */
#include "figure/figure_samples.hpp"

#include <cmath>
#include <string>

namespace vesculan::plot::testing {

namespace {

const char* const kNames[] = {"Rd10A", "Rd90C/VII", "Bkd26/VII with a very long soil unit name",
                              "Sand & <clay>"};

}  // namespace

FigureData makeDirectionalFigure(int32_t classCount, int32_t lagCount) {
  FigureData data;
  data.title = "Directional experimental transiograms";
  data.classSummary = std::to_string(classCount);
  data.classSummary += " classes";
  data.lagWidth = 1;
  data.cellSize = 40;
  data.unit.assign(1, 'm');  // not = "m": GCC 12 warns falsely (-Wrestrict) on that
  for (int32_t k = 1; k <= classCount; ++k) {
    // The modulo repeats the four names from the fifth class on; the codes stay distinct.
    data.classes.push_back({k, kNames[(k - 1) % 4], 1.0 / classCount});
  }
  const char* directions[] = {"E-W", "N-S", "NE-SW"};
  for (int32_t from = 0; from < classCount; ++from) {
    for (int32_t to = 0; to < classCount; ++to) {
      std::vector<FigureSeries> panel;
      for (int32_t d = 0; d < 3; ++d) {
        FigureSeries series{directions[d], {}};
        for (int32_t lag = 0; lag <= lagCount; ++lag) {
          const double sill = 1.0 / classCount;
          const double start = from == to ? 1.0 : 0.0;
          const double value = sill + (start - sill) * std::exp(-lag / (2.0 + 2 * d + from));
          SeriesPoint point{lag, static_cast<double>(lag), value};
          // Here from counts from 0, so from == 1 is class 2. The point keeps its lag and distance
          // and loses only its probability.
          if ((d == 1 && lag == 3) || (from == 1 && (lag == 5 || lag == 6))) {
            point.probability.reset();
          }
          series.points.push_back(point);
        }
        panel.push_back(series);
      }
      data.series.push_back(panel);
    }
  }
  return data;
}

LagMapData makeLagMaps(int32_t classCount, int32_t maxOffset) {
  LagMapData data;
  data.maxOffset = maxOffset;
  data.cellSize = 25;
  data.unit.assign(1, 'm');  // not = "m": GCC 12 warns falsely (-Wrestrict) on that
  for (int32_t k = 1; k <= classCount; ++k) {
    data.classes.push_back({k, kNames[(k - 1) % 4], 1.0 / classCount});
  }
  for (int32_t from = 1; from <= classCount; ++from) {
    for (int32_t to = 1; to <= classCount; ++to) {
      LagMapPanel panel{from, to, {}};
      const double sill = 1.0 / classCount;
      const double start = from == to ? 1.0 : 0.0;
      for (int32_t dr = -maxOffset; dr <= maxOffset; ++dr) {
        for (int32_t dc = -maxOffset; dc <= maxOffset; ++dc) {
          std::optional<double> value;
          // With maxOffset 8 the corner is dr < -4 and dc > 4.
          const bool withoutPairs = (dr == 0 && dc == 0) || dr == -maxOffset ||
                                    (dr < -maxOffset / 2 && dc > maxOffset / 2);
          if (!withoutPairs) {
            // Two rows north count as far as five columns east: both give distance 1.
            const double distance = std::sqrt(dr * dr / 4.0 + dc * dc / 25.0);
            value = sill + (start - sill) * std::exp(-distance / (0.6 + 0.3 * from));
          }
          // Gaps are pushed too, since a value's index encodes its offset.
          panel.probabilities.push_back(value);
        }
      }
      data.panels.push_back(std::move(panel));
    }
  }
  return data;
}

}  // namespace vesculan::plot::testing
