/*
 * Turns a figure request from Python into either SVG text or a dict of labels, colours and numpy
 * arrays. contentOf and optionsOf first translate the request into the library's own types,
 * figureOf combines that content with the result, and the outcome is then rendered or copied out
 * value by value. The n x n panels arrive as one flat list, and the dict's arrays keep that order
 * with their first two axes as the panel's row and column. Nothing is kept between calls;
 * bindFigure attaches both outputs as methods to the result class it is given.
 */
#include "figure_model.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vesculan/models.hpp"

namespace py = pybind11;

namespace vesculan::python {
namespace {

// Reads Python objects, so the GIL must be held. A title or class list of None leaves the default
// of FigureContent in place.
FigureContent contentOf(const FigureRequest& request) {
  FigureContent content;
  if (request.title) content.title = *request.title;
  if (!request.classes.is_none()) content.classes = request.classes.cast<std::vector<int>>();
  content.cellSize = request.cellSize;
  content.direction = request.direction;
  for (const py::handle entry : request.fits) {
    const auto pair = entry.cast<py::tuple>();
    const py::object model = pair[0];
    // Whatever is not a MarkovChainModel is taken for BasicModels, so an object of a third type
    // fails in the cast.
    FigureFit fit = py::isinstance<MarkovChainModel>(model)
                        ? figureFitOf(model.cast<const MarkovChainModel&>())
                        : figureFitOf(model.cast<const BasicModels&>());
    // None keeps the direction figureFitOf gave the fit.
    if (!pair[1].is_none()) fit.direction = pair[1].cast<std::size_t>();
    content.fits.push_back(std::move(fit));
  }
  return content;
}

// Only the exact text "column" selects the column range; every other text, misspelt ones included,
// gives the unit range.
TransiogramFigureOptions optionsOf(const FigureRequest& request) {
  TransiogramFigureOptions options;
  options.range = request.yRange == "column" ? ProbabilityRange::column : ProbabilityRange::unit;
  return options;
}

// The new array's memory is not initialised, so a caller has to write every element before Python
// sees it.
py::array_t<double> doubles(std::vector<py::ssize_t> shape) { return py::array_t<double>(shape); }

}  // namespace

std::string renderFigureOf(const Transiograms& result, const FigureRequest& request) {
  const FigureContent content = contentOf(request);
  const TransiogramFigureOptions options = optionsOf(request);
  // The request has been translated by now, so the drawing needs no interpreter and other Python
  // threads can run. The GIL is taken back when this object is destroyed, also when the drawing
  // throws.
  py::gil_scoped_release withoutGil;
  return renderTransiogramFigure(figureOf(result, content), options);
}

py::dict figureModelOf(const Transiograms& result, const FigureRequest& request) {
  const FigureData data = figureOf(result, contentOf(request));
  const FigureLook look = figureLookOf(data, optionsOf(request));
  const auto n = static_cast<py::ssize_t>(data.classes.size());
  const double scale = look.distanceScale;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

  py::dict model;
  model["title"] = look.title;
  model["subtitle"] = look.subtitle;
  model["distance_title"] = look.distanceTitle;
  model["distance_maximum"] = look.distanceMaximum;
  model["series_labels"] = look.seriesLabels;
  model["fixed_labels"] = look.fixedLabels;
  model["few_pairs_label"] = look.fewPairsLabel;
  model["leaves_label"] = look.leavesLabel;
  model["markers"] = look.markers;
  model["series_colours"] = look.seriesColours;
  model["model_colours"] = look.modelColours;
  model["proportion_colour"] = look.proportionColour;
  model["auto_panel_colour"] = look.autoPanelColour;
  model["alert_colour"] = look.alertColour;
  model["probability_tops"] = look.probabilityTops;
  // Three parallel lists: index i is the same class in each, and a class without a name is
  // labelled with its code.
  std::vector<int> codes;
  std::vector<std::string> labels;
  std::vector<double> proportions;
  for (const FigureClass& figureClass : data.classes) {
    codes.push_back(figureClass.code);
    labels.push_back(figureClass.name.empty() ? std::to_string(figureClass.code)
                                              : figureClass.name);
    proportions.push_back(figureClass.proportion);
  }
  model["classes"] = codes;
  model["class_labels"] = labels;
  model["proportions"] = proportions;

  py::list seriesList;
  // The first panel gives the number of series for all panels, so there must be at least one panel
  // and each must list the same series in the same order.
  const size_t seriesCount = data.series.front().size();
  for (size_t series = 0; series < seriesCount; ++series) {
    // The length also comes from the first panel: the other panels need as many points of this
    // series, since the loop below reads that many from each.
    const auto points = static_cast<py::ssize_t>(data.series.front()[series].points.size());
    auto distance = doubles({n, n, points});
    auto probability = doubles({n, n, points});
    py::array_t<bool> hollow({n, n, points});
    double* x = distance.mutable_data();
    double* y = probability.mutable_data();
    bool* few = hollow.mutable_data();
    for (py::ssize_t panel = 0; panel < n * n; ++panel) {
      const FigureSeries& shown = data.series[static_cast<size_t>(panel)][series];
      for (py::ssize_t k = 0; k < points; ++k) {
        const SeriesPoint& point = shown.points[static_cast<size_t>(k)];
        // Position in the flat row-by-row array. With n = 3 and 5 points, panel 4 is row 1, column
        // 1, and its point k = 2 lands at 4 * 5 + 2 = 22, which is element [1, 1, 2].
        const py::ssize_t at = panel * points + k;
        x[at] = point.distance * scale;
        // An absent probability becomes NaN, so the point keeps its place and the arrays stay
        // rectangular.
        y[at] = point.probability.value_or(kNaN);
        // A point without a row total is not hollow; only a known total below kFewFromPairs makes
        // it so.
        few[at] = point.fromPairs && *point.fromPairs < kFewFromPairs;
      }
    }
    py::dict entry;
    entry["label"] = look.seriesLabels[series];
    entry["distance"] = std::move(distance);
    entry["probability"] = std::move(probability);
    entry["hollow"] = std::move(hollow);
    seriesList.append(std::move(entry));
  }
  model["series"] = std::move(seriesList);

  py::list modelList;
  // Without fits the models may be empty, and front() must then not be called.
  const size_t modelCount = data.models.empty() ? 0 : data.models.front().size();
  for (size_t index = 0; index < modelCount; ++index) {
    const FigureModelCurve& first = data.models.front()[index];
    // Each curve has its own arrays, so two models may differ in their number of points, but one
    // model must have the same number in every panel.
    const auto points = static_cast<py::ssize_t>(first.points.size());
    auto distance = doubles({n, n, points});
    auto probability = doubles({n, n, points});
    // One flag for each panel, not for each point.
    py::array_t<bool> leaves({n, n});
    for (py::ssize_t panel = 0; panel < n * n; ++panel) {
      const FigureModelCurve& curve = data.models[static_cast<size_t>(panel)][index];
      leaves.mutable_data()[panel] = curve.leavesUnitInterval;
      for (py::ssize_t k = 0; k < points; ++k) {
        const CurvePoint& point = curve.points[static_cast<size_t>(k)];
        distance.mutable_data()[panel * points + k] = point.distance * scale;
        probability.mutable_data()[panel * points + k] = point.probability;
      }
    }
    py::dict entry;
    entry["name"] = first.name;
    entry["series"] = first.series ? py::cast(*first.series) : py::none();
    entry["distance"] = std::move(distance);
    entry["probability"] = std::move(probability);
    entry["leaves"] = std::move(leaves);
    modelList.append(std::move(entry));
  }
  model["models"] = std::move(modelList);
  return model;
}

// FigureRequest is registered before the methods that take it, so that their generated signatures
// show its Python name.
void bindFigure(py::module_& module, py::class_<Transiograms>& estimate) {
  py::class_<FigureRequest>(module, "FigureRequest", "What a figure of a result shows.")
      .def(py::init<>())
      .def_readwrite("classes", &FigureRequest::classes)
      .def_readwrite("fits", &FigureRequest::fits)
      .def_readwrite("y_range", &FigureRequest::yRange)
      .def_readwrite("title", &FigureRequest::title)
      .def_readwrite("cell_size", &FigureRequest::cellSize)
      .def_readwrite("direction", &FigureRequest::direction);
  estimate
      .def("render_figure", &renderFigureOf, py::arg("request"), "The figure as an SVG document.")
      .def("figure_model", &figureModelOf, py::arg("request"),
           "The figure model: texts, series and model curves (a dict).");
}

}  // namespace vesculan::python
