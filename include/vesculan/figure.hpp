#pragma once
// Figures of transiograms and lag maps as SVG documents.
//
// A transiogram figure is a matrix of panels, row i for from-class i, column j for to-class
// j, each showing p(i, j) against the lag distance: the estimates of each direction as
// markers joined by a light line (a gap where the from-class has no pairs; no markers past
// 40 lags; hollow ones where fewer than 30 pairs start in the from-class), each fitted model
// as a smooth solid curve from h = 0, the proportion of class j as a dashed level line.
// figureOf makes the figure model of a result; renderTransiogramFigure draws any model,
// whatever its numbers came from.
//
// Both documents are SVG 1.1, sized by their viewBox with width 100% so that a browser fits
// them to its window; every text they hold is escaped. Elements carry classes and ids that
// say what they show: rect.panel#panel-I-J (class "auto" on the diagonal),
// path.transiogram#curve-I-J-S (series S from 1), path.lag-markers (class "hollow" for lags
// with few pairs), path.model-curve#model-I-J-M (model M from 1), text.leaves-unit-interval
// on a panel whose model leaves [0, 1], line.proportion#proportion-I-J, g.x-tick,
// g.y-tick, text.column-label, text.row-label, g.legend-entry; for lag maps
// g.lag-map#lag-map-I-J with rect.lag-cell, g.colour-scale and g.no-data-key.
//
// A figure that cannot be drawn throws Error 6615 (figure failed).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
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

// One point of a series: the lag, its abscissa in cell widths (the mean distance of the
// lag's pairs, or the lag centre where the figure stands on lag centres or the lag has no
// pairs), the probability, absent where no pair of cells was found at that lag, and the
// pairs that start in the from-class at that lag, where known.
struct SeriesPoint {
  int32_t lag = 0;
  double distance = 0;
  std::optional<double> probability;
  std::optional<int64_t> fromPairs;
};

struct FigureSeries {
  std::string direction;            // the legend's name of the series
  std::vector<SeriesPoint> points;  // rising lags
};

// One point of a model curve: a distance in cell widths and the model's value there.
struct CurvePoint {
  double distance = 0;
  double probability = 0;
};

// A fitted model's curve in one panel, from distance 0 to the end of the distance axis.
struct FigureModelCurve {
  // The legend's name: the model and the direction it was fitted to ("Markov chain model
  // (fitted), azimuth 0° ± 22.5°").
  std::string name;
  // The panel series (direction) whose colour the curve takes; empty for a model of no
  // single direction, drawn in the models' own colour.
  std::optional<std::size_t> series;
  std::vector<CurvePoint> points;  // rising distances
  // Whether the curve leaves [0, 1] (a basic model's closing entry can): it is drawn where
  // it runs within the panel and the panel is marked.
  bool leavesUnitInterval = false;
};

struct FigureData {
  std::string title;
  std::string classSummary;          // "9 classes", "classes 2, 4 of 9"
  int32_t lagWidth = 1;              // the lag width, in cell widths
  // For results counted in map units (points, cells that differ between axes): their lag
  // width in those units; the distances are then in map units without a cell size.
  std::optional<double> lagWidthInUnits;
  std::optional<double> cellSize;    // map units per cell width, when known
  std::string unit;                  // the name of those units ("m", "metre")
  // Whether the points stand at their lags' mean pair distances; else at the lag centres.
  bool atMeanDistances = false;
  std::vector<FigureClass> classes;  // the rows and columns, in order
  // series[row * classes.size() + column]: the estimates of the panel from classes[row] to
  // classes[column]; every panel holds the same series in the same order.
  std::vector<std::vector<FigureSeries>> series;
  // models[row * classes.size() + column]: the fitted curves of that panel, the same models
  // in the same order in every panel; empty when no model is drawn.
  std::vector<std::vector<FigureModelCurve>> models;

  const std::vector<FigureSeries>& seriesOf(size_t row, size_t column) const {
    return series[row * classes.size() + column];
  }
  // The curves of a panel; none when the figure draws no model.
  std::span<const FigureModelCurve> modelsOf(size_t row, size_t column) const;
};

// The points at which figureOf evaluates a fitted model in each panel, evenly spaced from 0
// to the end of the distance axis.
inline constexpr std::size_t kModelCurvePoints = 241;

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

// The short form of a unit of length as labels print it: "m" for metre (meter, metres),
// "km", "cm", "mm", "ft" for foot (feet), "US ft" for US survey foot, "mi", "yd", "°" for
// degree; any other name as it is.
std::string unitSymbol(std::string_view unit);

struct FigureContent {
  // Empty: "Omnidirectional experimental transiograms" when every direction is the whole
  // circle, else "Experimental transiograms".
  std::string title;
  std::vector<int> classes;             // the classes to draw, in order; empty: all
  std::vector<std::string> classNames;  // [code - 1]; missing or "": labelled by the code
  std::optional<double> cellSize;       // map units per cell width: distances in units
  std::string unit;                     // the name of those units
  std::vector<FigureFit> fits;          // curves added to every panel
  // The index of the one direction to draw, with the fits made for it or for no single
  // direction; empty draws every direction.
  std::optional<std::size_t> direction;
};

// One series per direction in each panel (lag 0 at distance 0, at 1 on the diagonal and 0
// elsewhere, then every lag of the result at the mean distance of its pairs, lags without
// pairs left without a value at their centres), and one curve per fit, evaluated at
// kModelCurvePoints distances from 0 to the farthest point, in the colour of the direction
// it was fitted to when the figure draws several. Throws Error (argument out of range) for a
// class or a direction the result does not hold.
FigureData figureOf(const Transiograms& result, const FigureContent& content = {});

// The figure of the result files of a run: one omnidirectional series per class pair at the
// lag centres the files hold, lags without pairs left without a value, the classes numbered
// as in the files. classes: the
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

// Lags are drawn with markers up to this many lags shown; past it by their line alone.
inline constexpr int32_t kMostLagsWithMarkers = 40;
// A lag's marker is hollow where fewer pairs than this start in its from-class.
inline constexpr int64_t kFewFromPairs = 30;

// What the SVG figure makes of a figure model besides its numbers, for other renderings of
// the same figure: its texts, whether it draws markers, its scales.
struct FigureLook {
  std::string title;
  std::string subtitle;       // classes, lag width, lags, cell size
  std::string distanceTitle;  // below the distance axis
  std::vector<std::string> seriesLabels;  // the legend's name of each series
  std::vector<std::string> fixedLabels;   // the proportion line's, the auto panels'
  std::string fewPairsLabel;  // the legend's name of the hollow markers
  std::string leavesLabel;    // of the mark of a model leaving [0, 1]
  std::vector<std::string> seriesColours;  // "#rrggbb" of each series
  std::vector<std::string> modelColours;   // of each model curve
  std::string proportionColour;
  std::string autoPanelColour;  // the fill of the auto-transiograms' panels
  std::string alertColour;      // the mark of a panel whose model leaves [0, 1]
  bool markers = true;         // at most kMostLagsWithMarkers lags shown
  double distanceScale = 1;    // map units per cell width, 1 without a cell size
  double distanceMaximum = 1;  // the end of the distance axis, in those units
  // The top of the probability axis of each column's cross panels (1 on the unit range);
  // the auto-transiograms keep 0 to 1.
  std::vector<double> probabilityTops;
};

FigureLook figureLookOf(const FigureData& data, const TransiogramFigureOptions& options = {});

// A lag map figure: for each class pair a heatmap of p(i, j) at every offset (dr, dc) up to a
// largest offset M, offset (0, 0) at the centre and north up (dr counts rows southward, dc
// columns eastward). One colour scale from 0 to 1, titled p(i, j), serves every heatmap,
// each titled p(from, to) with its classes' names; offsets without pairs take a "no data"
// colour that is not on the scale, but for the origin, which is drawn as the identity (1 on
// a class's own map, 0 on the others).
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

// The classes a list names, rising: items separated by commas, each a class or a range
// FIRST-LAST ("1,3,5", "2-4", "1,4-6"), blanks around an item allowed. Throws Error (argument
// out of range) saying what is wrong: an empty list or item, a non-number, a class outside
// 1..largestClass, a backward range, a class named twice.
std::vector<int32_t> parseClassList(std::string_view text, int32_t largestClass);

// Writes a figure to a temporary file beside path and renames it over path, so that a
// failure never leaves a partial figure (path is then as it was). Throws Error 6615 naming
// path.
void writeFigureFile(const std::filesystem::path& path, std::string_view document);

}  // namespace vesculan
