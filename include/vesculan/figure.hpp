#pragma once
// Figures of transiograms and lag maps as SVG documents.
//
// A transiogram figure is a matrix of panels, row i for from-class i, column j for to-class
// j, each showing p_ij against the lag distance: one curve per direction (and per fitted
// model) with a marker at every lag that has a value, the proportion of class j as a dashed
// level line, a gap where the from-class has no pairs. figureOf makes the figure model of a
// result; renderTransiogramFigure draws any model, whatever its numbers came from.
//
// Both documents are SVG 1.1, sized by their viewBox with width 100% so that a browser fits
// them to its window; every text they hold is escaped. Elements carry classes and ids that
// say what they show: rect.panel#panel-I-J (class "auto" on the diagonal),
// path.transiogram#curve-I-J-S (series S from 1), line.proportion#proportion-I-J, g.x-tick,
// g.y-tick, text.column-label, text.row-label, g.legend-entry; for lag maps
// g.lag-map#lag-map-I-J with rect.lag-cell, g.colour-scale and g.no-data-key.
//
// A figure that cannot be drawn throws Error 6615 (figure failed).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesculan/models.hpp"
#include "vesculan/result_files.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

// --- the figure model ------------------------------------------------------------------------

struct FigureClass {
  int32_t code = 0;       // the class number
  std::string name;       // "" when the class has none; labels then show the code
  double proportion = 0;  // the sill of the transiograms into this class
};

// One point of a series: the lag, its centre in cell widths, and the probability, absent
// where no pair of cells was found at that lag.
struct SeriesPoint {
  int32_t lag = 0;
  double lagCentre = 0;
  std::optional<double> probability;
};

struct FigureSeries {
  std::string direction;            // the legend's name of the series
  std::vector<SeriesPoint> points;  // rising lags
};

struct FigureData {
  std::string title;
  std::string classSummary;          // "9 classes", "classes 2, 4 of 9"
  int32_t lagWidth = 1;              // the tolerance width, in cell widths
  std::optional<double> cellSize;    // map units per cell width, when known
  std::string unit;                  // the name of those units ("m", "metre")
  std::vector<FigureClass> classes;  // the rows and columns, in order
  // series[row * classes.size() + column]: the curves of the panel from classes[row] to
  // classes[column]; every panel holds the same series in the same order.
  std::vector<std::vector<FigureSeries>> series;

  const std::vector<FigureSeries>& seriesOf(size_t row, size_t column) const {
    return series[row * classes.size() + column];
  }
};

// --- the figure of a result ----------------------------------------------------------------

// The curves of a fitted model: its legend name and its probability from one class to
// another at a lag distance h in cell widths.
struct FigureFit {
  std::string name;
  std::function<double(int from, int to, double h)> probability;
  // The index of the result's direction the model was fitted to; empty for a model that
  // belongs to no single direction.
  std::optional<std::size_t> direction;
};

// "Markov chain model", "exponential models", "spherical models", "gaussian models": the
// legend names of the fits; the curves hold a copy of the model.
FigureFit figureFitOf(const MarkovChainModel& model);
FigureFit figureFitOf(const BasicModels& models);

// The name of a direction in the legend: "omnidirectional" for the whole circle, else
// "azimuth A° ± T°", for 3-D input "azimuth A° dip D° ± T°", "vertical ± T°" and
// "horizontal ± T°" (the numbers in %g form).
std::string directionName(const Direction& direction);

struct FigureContent {
  // Empty: "Omnidirectional experimental transiograms" when every direction is the whole
  // circle, else "Experimental transiograms".
  std::string title;
  std::vector<int> classes;             // the classes to draw, in order; empty: all
  std::vector<std::string> classNames;  // [code - 1]; missing or "": labelled by the code
  std::optional<double> cellSize;       // map units per cell width: distances in units
  std::string unit;                     // the name of those units
  std::vector<FigureFit> fits;          // curves added to every panel, after the directions
};

// One series per direction in each panel (lag 0 at 1 on the diagonal and 0 elsewhere, then
// every lag of the result at its centre, lags without pairs left without a value), then one
// per fit at the same lags. Throws Error (argument out of range) for a class the result does
// not hold.
FigureData figureOf(const Transiograms& result, const FigureContent& content = {});

// The figure of the result files of a run: one omnidirectional series per class pair, lags
// without pairs left without a value, the classes numbered as in the files. classes: the
// classes to show, rising; empty shows every class. Throws Error 6615 for a class the files do
// not hold.
FigureData figureOf(const ResultFileSet& files, const std::vector<int32_t>& classes = {});

// --- drawing --------------------------------------------------------------------------------

// The probability axis: 0 to 1 in every panel, or one range per column fitted to the
// column's cross-transiograms and its proportion, so that the transiograms into a rare
// class can be read. The auto-transiogram keeps 0 to 1 in either case: it starts at 1.
enum class ProbabilityRange { unit, column };

struct TransiogramFigureOptions {
  int32_t maxLag = 0;  // draw lags up to this one (lag 0, the origin, always); 0 draws all
  ProbabilityRange range = ProbabilityRange::unit;
};

std::string renderTransiogramFigure(const FigureData& data,
                                    const TransiogramFigureOptions& options = {});

// A lag map figure: for each class pair a heatmap of p_ij at every offset (dr, dc) up to a
// largest offset M, offset (0, 0) at the centre and north up (dr counts rows southward, dc
// columns eastward). One colour scale from 0 to 1 serves every heatmap; offsets without
// pairs take a "no data" colour that is not on the scale.
struct LagMapPanel {
  int32_t fromClass = 0;  // class codes, as in LagMapData::classes
  int32_t toClass = 0;
  // (2M + 1) x (2M + 1) values, [(dr + M) * (2M + 1) + (dc + M)]; absent where no pair of
  // cells lies at that offset.
  std::vector<std::optional<double>> probabilities;
};

struct LagMapData {
  std::string title;
  std::string subtitle;
  int32_t maxOffset = 0;             // M, in cells
  std::optional<double> cellSize;    // map units per cell, when known
  std::string unit;
  std::vector<FigureClass> classes;  // codes and names; proportions are not used
  std::vector<LagMapPanel> panels;
};

struct ClassPair {
  int32_t fromClass = 0;
  int32_t toClass = 0;
  bool operator==(const ClassPair&) const = default;
};

// pairs: the heatmaps to draw, in this order; empty draws the auto-transiograms (i, i) the
// data holds, in the order of its classes. Throws Error for a pair the data does not hold, a
// grid of the wrong size, or nothing to draw.
std::string renderLagMapFigure(const LagMapData& data, const std::vector<ClassPair>& pairs = {});

// The colour of a probability on the lag maps' scale ("#rrggbb"), or the "no data" colour.
std::string lagMapColour(std::optional<double> probability);

// Writes a figure to a temporary file beside path and renames it over path, so that a
// failure never leaves a partial figure (path is then as it was). Throws Error 6615 naming
// path.
void writeFigureFile(const std::filesystem::path& path, std::string_view document);

}  // namespace vesculan
