// vesculan.SpatialMarkovModel and _core.simulate / _core.class_frequencies. Arguments are
// checked in the package's Python layer; the drawing runs without the GIL.

#include "simulation_binding.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gil_free_call.hpp"
#include "vesculan/simulation.hpp"
#include "vesculan/spatial_markov_model.hpp"

namespace py = pybind11;

namespace vesculan::python {
namespace {

using CodeArray = py::array_t<int32_t, py::array::c_style | py::array::forcecast>;
using FlagArray = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>;

// entries must hold classCount * classCount numbers, row after row. With 3 classes, entry 5 lands
// in row 1, column 2, counted from 0.
py::array_t<double> squareArray(std::span<const double> entries, int classCount) {
  py::array_t<double> array({classCount, classCount});
  std::copy(entries.begin(), entries.end(), array.mutable_data());
  return array;
}

// Only the exact text "map_unit" selects map units; any other text selects cells, so the spelling
// has to be checked before this call.
SpatialMarkovModel makeModel(const std::vector<std::vector<double>>& axisRates,
                             const std::vector<double>& proportions, const std::string& unit) {
  return SpatialMarkovModel(axisRates, proportions,
                            unit == "map_unit" ? RateUnit::mapUnit : RateUnit::cell);
}

// shape: (rows, columns) or (layers, rows, columns); spacing: (dz, dy, dx). The codes come
// back of shape (realizations, *shape).
py::array_t<int32_t> simulateCells(const SpatialMarkovModel& model, const std::vector<int>& shape,
                                   const std::vector<double>& spacing,
                                   const std::optional<CodeArray>& conditioning,
                                   const std::optional<FlagArray>& mask, int realizations,
                                   uint64_t seed, double proportionCorrection, int threads,
                                   const py::object& progress) {
  // The indexing below relies on this check: it reads the last two sides of shape and three
  // entries of spacing.
  if ((shape.size() != 2 && shape.size() != 3) || spacing.size() != 3)
    throw py::value_error("a shape of 2 or 3 sides and a spacing of 3 are expected");
  const bool layered = shape.size() == 3;
  // A 2-D shape becomes a single layer: (50, 80) gives {1, 50, 80}, while (4, 50, 80) is kept as
  // it is. Rows and columns are taken from the end, so they are found the same way in both cases.
  const SimulationShape sides{layered ? shape[0] : 1, shape[shape.size() - 2], shape.back()};
  SimulationOptions options;
  // The spacing has three entries even for a 2-D shape, so the layer thickness is set there too.
  options.layerThickness = spacing[0];
  options.cellHeight = spacing[1];
  options.cellWidth = spacing[2];
  // The option views the numpy memory without a copy. If the caller's array had another type or
  // layout, pybind11 has made a converted one, which the argument keeps alive until this function
  // returns. None leaves the option at its default.
  if (conditioning)
    options.conditioning = {conditioning->data(), static_cast<size_t>(conditioning->size())};
  if (mask) options.mask = {mask->data(), static_cast<size_t>(mask->size())};
  options.realizations = realizations;
  options.seed = seed;
  options.proportionCorrection = proportionCorrection;
  options.threads = threads;
  // The realization axis comes first: 10 realizations of (50, 80) give (10, 50, 80), or 40000
  // codes.
  std::vector<py::ssize_t> outShape = {realizations};
  outShape.insert(outShape.end(), shape.begin(), shape.end());
  py::array_t<int32_t> array(outShape);
  // The array is made while the GIL is held, and the simulation then writes its codes directly
  // into that memory through this span. The array must therefore stay alive and unresized until
  // the call below is over.
  const std::span<int32_t> out(array.mutable_data(), static_cast<size_t>(array.size()));
  // The lambda must touch no Python object itself. It stores the callback in the options before
  // simulate reads them. The codes leave through out, so the returned true only fills the helper's
  // result type.
  countWithoutGil<bool>(progress, [&](const std::function<bool(double)>& callback) {
    options.progress = callback;
    simulate(model, sides, options, out);
    return true;
  });
  return array;
}

// The axes a model has rates of, by name: east and north, and vertical where it has them.
std::vector<std::pair<const char*, PrincipalAxis>> namedAxes(const SpatialMarkovModel& m) {
  // The rates and mean_lengths properties both take their keys from this list, so their dicts have
  // the same axes. Vertical is added only for three axes, which keeps callers from asking a
  // two-axis model for vertical rates.
  std::vector<std::pair<const char*, PrincipalAxis>> axes = {{"east", PrincipalAxis::east},
                                                             {"north", PrincipalAxis::north}};
  if (m.axisCount() == 3) axes.emplace_back("vertical", PrincipalAxis::vertical);
  return axes;
}

// Takes realizations of shape (realizations, *shape) and gives a pair: the frequencies of shape
// (classes, *shape) and the most frequent class of shape (*shape).
py::tuple frequenciesOf(const CodeArray& realizations, int classCount) {
  if (realizations.ndim() < 2) throw py::value_error("realizations need a realization axis");
  // Drops the realization axis and keeps the sides of one realization. The check above ensures
  // that at least one side remains.
  std::vector<py::ssize_t> shape(realizations.shape() + 1,
                                 realizations.shape() + realizations.ndim());
  int64_t cellCount = 1;
  // Counts the cells of one realization, not of the whole array: (10, 50, 80) gives 4000, while
  // the span passed below holds 40000 codes.
  for (const py::ssize_t side : shape) cellCount *= side;
  ClassFrequencies result;
  {
    // The input is read through a raw pointer and the result is a plain C++ object, so no Python
    // object is needed until the GIL is back.
    py::gil_scoped_release withoutGil;
    result = classFrequencies({realizations.data(), static_cast<size_t>(realizations.size())},
                              cellCount, classCount);
  }
  std::vector<py::ssize_t> frequencyShape = {classCount};
  // The class axis leads, so the copy below relies on the library giving all cells of one class
  // before those of the next.
  frequencyShape.insert(frequencyShape.end(), shape.begin(), shape.end());
  py::array_t<float> frequencies(frequencyShape);
  std::copy(result.frequencies.begin(), result.frequencies.end(), frequencies.mutable_data());
  py::array_t<int32_t> mostFrequent(shape);
  std::copy(result.mostFrequent.begin(), result.mostFrequent.end(), mostFrequent.mutable_data());
  return py::make_tuple(frequencies, mostFrequent);
}

}  // namespace

// The class is registered before the functions that take or return it, so pybind11 can show its
// Python name in their signatures.
void bindSimulation(py::module_& module) {
  py::class_<SpatialMarkovModel>(module, "SpatialMarkovModel",
                                 "A spatial Markov chain model: class proportions and one rate "
                                 "matrix per principal axis (east, north and, for 3-D grids, "
                                 "vertical: downwards), or one for all.")
      .def(py::init(&makeModel), py::arg("axis_rates"), py::arg("proportions"), py::arg("unit"))
      .def_property_readonly("class_count", &SpatialMarkovModel::classCount)
      .def_property_readonly("isotropic", &SpatialMarkovModel::isotropic)
      .def_property_readonly(
          "unit", [](const SpatialMarkovModel& m) { return std::string(rateUnitName(m.unit())); },
          "\"cell\" (rates per cell width) or \"map_unit\" (per unit of the map).")
      .def_property_readonly("proportions",
                             [](const SpatialMarkovModel& m) {
                               const auto p = m.proportions();
                               // Without a base object pybind11 copies the numbers, so the array
                               // stays valid after the model is gone and writing to it leaves the
                               // model unchanged.
                               return py::array_t<double>(static_cast<py::ssize_t>(p.size()),
                                                          p.data());
                             })
      .def_property_readonly(
          "rates",
          [](const SpatialMarkovModel& m) {
            py::dict rates;
            for (const auto& [name, axis] : namedAxes(m))
              rates[name] = squareArray(m.axisRates(axis), m.classCount());
            return rates;
          },
          "The rate matrices of the axes, {\"east\": (K, K), \"north\": (K, K)} and "
          "\"vertical\" (downwards) where the model has vertical rates.")
      .def_property_readonly(
          "mean_lengths",
          [](const SpatialMarkovModel& m) {
            py::dict lengths;
            for (const auto& [name, axis] : namedAxes(m)) {
              py::array_t<double> values(m.classCount());
              // The model numbers classes from 1, so class k goes to index k - 1.
              for (int k = 1; k <= m.classCount(); ++k)
                values.mutable_data()[k - 1] = m.meanLength(axis, k);
              lengths[name] = values;
            }
            return lengths;
          },
          "The mean lengths per class along each axis, -1 / r_kk.")
      .def(
          "rates_along",
          [](const SpatialMarkovModel& m, double east, double north, double vertical) {
            // The library expects the cosines in the order east, north, vertical. The default of 0
            // for vertical lets a horizontal direction be given by two numbers.
            return squareArray(m.ratesAlong(std::vector<double>{east, north, vertical}),
                               m.classCount());
          },
          py::arg("east"), py::arg("north"), py::arg("vertical") = 0.0,
          "The interpolated rates along the direction of cosines (east, north, vertical), "
          "vertical positive downwards.")
      .def(
          "transition_probabilities",
          [](const SpatialMarkovModel& m, double east, double north, double h, double vertical) {
            // In Python h comes before vertical, because an argument with a default has to follow
            // those without; the library takes the direction first and then h. For example, (1, 0,
            // 5) asks for a distance of 5 due east. At h = 0 the formula gives the identity
            // matrix.
            return squareArray(
                m.transitionProbabilities(std::vector<double>{east, north, vertical}, h),
                m.classCount());
          },
          py::arg("east"), py::arg("north"), py::arg("h"), py::arg("vertical") = 0.0,
          "T(h) = expm(R h) along the direction of cosines (east, north, vertical), vertical "
          "positive downwards, h in the model's unit.")
      .def("to_json", &SpatialMarkovModel::writeJson, py::arg("path"),
           "Writes the model as JSON (read back by vesculan.read_markov_model).")
      .def("json_text", &SpatialMarkovModel::toJson, "The model as JSON text.")
      .def("__repr__", [](const SpatialMarkovModel& m) {
        // A model of 3 classes may read "SpatialMarkovModel(classes=3, isotropic, unit=cell)".
        // isotropic() is asked first, so axis names appear only for a model that is not isotropic.
        return "SpatialMarkovModel(classes=" + std::to_string(m.classCount()) +
               (m.isotropic()            ? ", isotropic"
                : m.axisCount() == 3 ? ", east, north and vertical"
                                     : ", east and north") +
               ", unit=" + rateUnitName(m.unit()) + ")";
      });
  module.def("read_markov_model", &SpatialMarkovModel::readJson, py::arg("path"));
  module.def(
      "markov_model_from_json",
      [](const std::string& text, const std::string& name) {
        return SpatialMarkovModel::fromJson(text, name);
      },
      py::arg("text"), py::arg("name"));
  // No argument has a default here, so a caller passes each one; None for conditioning or mask
  // arrives as an empty optional.
  module.def("simulate", &simulateCells, py::arg("model"), py::arg("shape"), py::arg("spacing"),
             py::arg("conditioning"),
             py::arg("mask"), py::arg("realizations"), py::arg("seed"),
             py::arg("proportion_correction"), py::arg("threads"),
             py::arg("progress"));
  // Python sees the library's own limits through these attributes, so its checks need no second
  // copy of the numbers.
  module.attr("DEFAULT_PROPORTION_CORRECTION") = kDefaultProportionCorrection;
  module.attr("LARGEST_PROPORTION_CORRECTION") = kLargestProportionCorrection;
  module.def("class_frequencies", &frequenciesOf, py::arg("realizations"), py::arg("class_count"));
}

}  // namespace vesculan::python
