#pragma once
// What a transiogram figure shows, independent of where the numbers came from: the classes
// (with names where they have them) and their proportions, and for every class pair one or
// more series of transition probabilities against the lag, one series per direction. The
// renderer (svg_figure.hpp) draws this and nothing else; adapters turn result files or the
// library's own results into it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesculan::plot {

struct FigureClass {
  int32_t code = 0;         // the class number
  std::string name;         // "" when the class has none; labels then show the code
  double proportion = 0;    // the sill of the transiograms into this class
};

// One point of a series: the lag, its centre in cell widths, and the probability, absent
// when no pair of cells was found at that lag.
struct SeriesPoint {
  int32_t lag = 0;
  double lagCentre = 0;
  std::optional<double> probability;
};

struct FigureSeries {
  std::string direction;            // the legend's name of the series ("omnidirectional", "E-W")
  std::vector<SeriesPoint> points;  // rising lags
};

struct FigureData {
  std::string title;
  std::string classSummary;         // "9 classes", "classes 2-4, 7 of 9"
  int32_t lagWidth = 1;             // the tolerance width, in cell widths
  std::optional<double> cellSize;   // map units per cell width, when known
  std::string unit;                 // the name of those units ("m", "metre")
  std::vector<FigureClass> classes; // the rows and columns, in order
  // series[row * classes.size() + column]: the curves of the panel from classes[row] to
  // classes[column]; every panel holds the same directions in the same order.
  std::vector<std::vector<FigureSeries>> series;

  const std::vector<FigureSeries>& seriesOf(size_t row, size_t column) const {
    return series[row * classes.size() + column];
  }
};

}  // namespace vesculan::plot
