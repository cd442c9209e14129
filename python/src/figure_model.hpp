#pragma once
// The figure of a result for Python: its SVG document and its figure model as plain Python
// data and numpy arrays, both made from the same FigureData, so that a figure drawn by
// another renderer (matplotlib) stands where the SVG figure's does.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "vesculan/figure.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::python {

// What the package's layer gives a figure: classes (a list of codes or None), fits (a list
// of (MarkovChainModel | BasicModels, direction index) tuples), y_range ("unit" or
// "column"), title (or None for the default), cell_size (or None), direction (an index or
// None for every direction).
struct FigureRequest {
  pybind11::object classes = pybind11::none();
  pybind11::list fits;
  std::string yRange = "unit";
  std::optional<std::string> title;
  std::optional<double> cellSize;
  std::optional<std::size_t> direction;
};

std::string renderFigureOf(const Transiograms& result, const FigureRequest& request);

// A dict: title, subtitle, distance_title, series_labels, fixed_labels, markers,
// probability_tops (per column), classes (codes), class_labels, proportions; series
// (a list per series of dicts of (n, n, L + 1) arrays: distance in axis units, probability
// with NaN where absent, hollow); models (a list of dicts: name, series or None, distance
// (n, n, M) in axis units, probability (n, n, M), leaves (n, n)).
pybind11::dict figureModelOf(const Transiograms& result, const FigureRequest& request);

void bindFigure(pybind11::module_& module, pybind11::class_<Transiograms>& estimate);

}  // namespace vesculan::python
